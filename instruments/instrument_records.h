// The instruments' circuit records: VM and Vm (multimeter), VF and the old
// T (function generator), VS (oscilloscope), VB and the old VA (Bode
// plotter), Q and VW (word generator), Vl and the old VL (logic
// analyzer), the I record of an icon in a circuit and the O records of the
// faces. Registered as the records' owners by instruments_install.
#pragma once

void install_instrument_records();
