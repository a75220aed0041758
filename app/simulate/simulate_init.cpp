/*
 * Sets up live state, then installs generator_model_frequency as the source for generator
 * frequencies.
 */
#include "app/simulate/simulate_init.h"

#include "app/models/model_library.h"
#include "app/simulate/generator_settings.h"
#include "app/simulate/live_state.h"

void simulate_init() {
  live_state_init();
  set_generator_frequency_source(generator_model_frequency);
}
