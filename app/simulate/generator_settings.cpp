#include "app/simulate/generator_settings.h"

namespace {

// The unit factors are single-precision numbers.
constexpr float kFrequencyUnits[] = {1.0f, 1e3f, 1e6f};

int clamped_unit(int unit) { return unit >= 0 && unit <= 2 ? unit : 0; }

}  // namespace

GeneratorSettings& generator_settings()
{
  static GeneratorSettings settings;
  return settings;
}

double generator_frequency()
{
  const GeneratorSettings& s = generator_settings();
  return s.frequency * double(kFrequencyUnits[clamped_unit(s.frequency_unit)]) * 0.1;
}

int generator_model_frequency(double* value, int* prefix)
{
  const GeneratorSettings& s = generator_settings();
  *value = s.frequency * 0.1;
  *prefix = clamped_unit(s.frequency_unit);
  return 1;
}
