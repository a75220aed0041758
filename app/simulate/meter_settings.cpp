/*
 * Holds the one set of multimeter settings shared by the whole program and turns each stored value
 * and unit index into a plain SI number through a factor table.
 */
#include "app/simulate/meter_settings.h"

namespace {

constexpr float kFactors[4][5] = {
    {1e-12f, 1e-9f, 1e-6f, 1e-3f, 1.0f},  // ammeter resistance: pOhm .. Ohm
    {1.0f, 1e3f, 1e6f, 1e9f, 1e12f},  // voltmeter resistance: Ohm .. TOhm
    {1e-6f, 1e-3f, 1.0f, 1e3f, 0.0f},  // ohmmeter current: uA .. kA
    {1e-6f, 1e-3f, 1.0f, 1e3f, 0.0f},  // dB reference: uV .. kV
};
// Usable units per row; the last two rows end in a 0.0 filler that these counts keep out of reach.
constexpr int kCounts[4] = {5, 5, 4, 4};

}  // namespace

MeterSettings& meter_settings() {
  static MeterSettings settings;
  return settings;
}

int meter_unit_count(int setting) { return setting >= 0 && setting < 4 ? kCounts[setting] : 0; }

float meter_unit_factor(int setting, int unit) {
  if (unit < 0 || unit >= meter_unit_count(setting)) return 0.0f;
  return kFactors[setting][unit];
}

// With the defaults, the voltmeter resistance is 1.0 times row 1, unit 3, which gives 1e9 ohms.
double meter_setting_si(int setting) {
  if (setting < 0 || setting >= 4) return 0.0;
  const MeterSettings& s = meter_settings();
  return s.values[setting] * double(meter_unit_factor(setting, s.units[setting]));
}

double meter_ammeter_resistance() { return meter_setting_si(METER_AMMETER_R); }
double meter_voltmeter_resistance() { return meter_setting_si(METER_VOLTMETER_R); }
double meter_ohmmeter_current() { return meter_setting_si(METER_OHM_CURRENT); }
double meter_db_reference() { return meter_setting_si(METER_DB_REFERENCE); }
