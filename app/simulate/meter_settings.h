// The multimeter's settings that a run reads: its mode and the internal
// resistances and test current its device is built with. The multimeter
// instrument keeps its settings in this record.
#pragma once

enum MeterMode : int {
  METER_AMMETER = 1,
  METER_VOLTMETER = 2,
  METER_OHMMETER = 3,
  METER_DECIBELS = 4
};
enum MeterCoupling : int { METER_AC = 1, METER_DC = 2 };
// The four settings in their order.
enum MeterSetting : int {
  METER_AMMETER_R = 0,
  METER_VOLTMETER_R = 1,
  METER_OHM_CURRENT = 2,
  METER_DB_REFERENCE = 3
};

struct MeterSettings {
  int mode = METER_VOLTMETER;
  int coupling = METER_DC;
  double values[4] = {1.0, 1.0, 1.0, 1.0};
  int units[4] = {1, 3, 1, 2};  // 1 nOhm, 1 GOhm, 1 mA, 1 V
};

MeterSettings& meter_settings();

// The unit factor of a setting's unit index (single precision as the
// tables hold it); an index outside the setting's table gives 0.
float meter_unit_factor(int setting, int unit);
// The number of units of a setting.
int meter_unit_count(int setting);
// value x unit factor.
double meter_setting_si(int setting);
double meter_ammeter_resistance();
double meter_voltmeter_resistance();
double meter_ohmmeter_current();
double meter_db_reference();
