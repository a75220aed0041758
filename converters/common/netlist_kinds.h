// The kind numbers (CompNum) that the netlist converters treat specially
// when they number a circuit's nodes and choose what to write.
#pragma once

namespace netlist {

constexpr int kKindAcSource = 0;
constexpr int kKindBattery = 2;
constexpr int kKindGround = 8;
constexpr int kKindConnector = 9;
constexpr int kKindOpAmp3 = 15;
constexpr int kKindOpAmp5 = 50;
constexpr int kKindInstrument = 1000;  // the first instrument
constexpr int kKindInstrumentLast = 1006;
constexpr int kKindSubcircuit = 2000;  // a subcircuit instance
constexpr int kKindContact = 2001;  // a subcircuit's pin inside its definition

}  // namespace netlist
