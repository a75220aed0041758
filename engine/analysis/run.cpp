/*
 * Takes a circuit from node numbering to shown results. The run loop has the builder number the
 * nodes, a build step then creates current_circuit and its devices, and the choice of analysis
 * runs a frequency sweep, a phasor solution, a transient or a DC point. Errors pass between the
 * steps in the shared SimError, while SimState tells the loop whether to discard the results or
 * start over. GbStop leaves the loop after clean-up; other exceptions are reported and go no
 * further.
 */
#include "engine/analysis/run.h"

#include <exception>

#include "engine/analysis/ac_analysis.h"
#include "engine/results/analysis_results.h"
#include "engine/circuit/circuit.h"
#include "engine/analysis/dc_point.h"
#include "engine/circuit/run_state.h"
#include "engine/analysis/sim_host.h"
#include "engine/analysis/timing_log.h"
#include "engine/analysis/transient.h"
#include "gprim/startup/stop.h"
#include "messages/wvyr_msg.h"

int SimState = SIMSTATE_IDLE;
int analysis_active = 0;
int phasor_mode = 0;

namespace {

CircuitBuilder* installed_builder = nullptr;

// The results a failed or aborted run leaves are not shown.
void discard_results()
{
    results_free();
    logic_sink().logic_free_samples();
}

}  // namespace

// A result of 0 suppresses only the message box: after SIM_NO_MEMORY the run loop still puts
// MSG_RUN_FAILED on the status line and discards the results.
int sim_error_message(int code)
{
    switch (code) {
        case SIM_OK:
        case SIM_NO_MEMORY:
        case SIM_STOPPED:
        case SIM_QUIET: return 0;
        case SIM_VSOURCE_LOOP: return MSG_VSOURCE_LOOP;
        case SIM_CURRENT_SOURCE_ALONE: return MSG_CURRENT_SOURCE_ALONE;
        case SIM_INDUCTOR_SHORTED: return MSG_INDUCTOR_SHORTED;
        case SIM_CAPACITOR_ALONE: return MSG_CAPACITOR_ALONE;
        case SIM_STEP_TOO_SMALL: return MSG_STEP_TOO_SMALL;
        case SIM_NO_CONVERGENCE: return MSG_NO_CONVERGENCE;
        case SIM_EXTENSION: return MSG_EXTENSION_ERROR;
        case SIM_NO_GROUND: return MSG_NO_GROUND;
        case SIM_EXT_PIN_RANGE: return MSG_EXT_PIN_RANGE;
        case SIM_EXT_TOO_MANY_VSOURCES: return MSG_EXT_TOO_MANY_VSOURCES;
        default: return MSG_RUN_FAILED_MATRIX;  // empty or singular matrix, and any other code
    }
}

void choose_analysis(int flags, int cls)
{
    circuit* c = current_circuit;
    if (!c) return;
    SimHost& host = sim_host();
    results_set_ac_range(c->lowest_ac_frequency, c->highest_ac_frequency);
    // The caller does not test for errors after device building, so a failed build also ends here.
    if (SimError) return;
    if (c->dimension() == 0) {
        // Nothing to solve.
        results_use_phasors(1);
        results_zero_values();
        refresh_meters();
        scope_sink().scope_redraw();
        return;
    }
    const double delay = request_steady_state_delay(0.0);
    const SimSettings& s = host.settings;
    // For example, CLASS_NONLINEAR gives phasor_mode 1 only with phasor_option set, and
    // CLASS_TIME_VARYING gives 0. Zero initial conditions or a delay force 0 even for a linear
    // circuit.
    if (s.analysis_type == 1 || delay != 0.0) phasor_mode = 0;
    else phasor_mode = cls == CLASS_LINEAR || (cls == CLASS_NONLINEAR && s.phasor_option) ? 1 : 0;
    if ((flags & RUN_BODE) && SimState != SIMSTATE_ABORT) ac_frequency_sweep();
    const int watched = RUN_SCOPE | RUN_METER | RUN_LED | RUN_LOGIC;
    // The sweep above may have set SimError, hence the new test. With RUN_BODE alone, a linear
    // circuit and no delay, nothing more is solved.
    if (((flags & watched) || delay != 0.0 || cls >= CLASS_SWITCHING) && !SimError) {
        if (phasor_mode) {
            ac_steady_state();
            if (!SimError) host.set_status(STATUS_TEXT, MSG_ANALYSIS_DONE);
        } else if ((c->flags &
                    (CIRC_SINE_SOURCE | CIRC_FUNCTION_GENERATOR | CIRC_WORD_GENERATOR)) ||
                   (flags & (RUN_SCOPE | RUN_LOGIC)) || delay != 0.0 || cls >= CLASS_SWITCHING) {
            run_transient(flags);
        } else {
            // This branch remains when nothing asks for a time course, such as a meter-only run of
            // a CLASS_NONLINEAR circuit with phasor_option 0 and none of the sources tested above.
            timing_mark_setup();
            dc_operating_point(nullptr);
            results_use_phasors(1);
            refresh_meters();
            scope_sink().scope_redraw();
            if (!SimError) host.set_status(STATUS_TEXT, MSG_ANALYSIS_DONE);
        }
    }
    analysis_active = 0;
}

// Expects the nodes numbered and the result store created. Whichever way it leaves the try block,
// the circuit is deleted and the drawing context released. Classification comes first because it
// may add run flags, which go into a local copy.
void build_and_analyse(CircuitBuilder& builder, const CircuitBuilder::Setup& setup)
{
    SimHost& host = sim_host();
    int flags = setup.flags;
    try {
        const int cls = builder.classify(&flags);
        // A failure here does not return: the SimError test below skips the analysis, and the
        // common clean-up still runs.
        if (!scope_sink().scope_open_drawing()) sim_set_error(SIM_NO_MEMORY);
        const SimSettings& s = host.settings;
        current_circuit = new circuit(results_node_count(), setup.has_ground, setup.digital_count,
                                      s.tolerance, setup.generator_frequency, s.time_points);
        reset_steady_state_delay();
        if (cls == CLASS_TIME_DOMAIN) request_steady_state_delay(-1.0);
        // Counts the oscilloscope as needing ground, so a run with it fails with SIM_NO_GROUND
        // even if no device asks for one. This must precede the check after building.
        if (current_circuit && (flags & RUN_SCOPE)) current_circuit->ground_required++;
        if (!SimError && current_circuit) {
            analysis_active = 1;
            builder.build_devices();
            builder.link_components();
            if (!SimError && !current_circuit->has_ground && current_circuit->ground_required)
                sim_set_error(SIM_NO_GROUND);
            choose_analysis(flags, cls);
            analysis_active = 0;
        }
    } catch (const GbStop&) {
        // The rethrow bypasses the clean-up at the end of the function, so it is repeated here.
        analysis_active = 0;
        delete_circuit();
        scope_sink().scope_release_drawing();
        throw;
    } catch (...) {
        // Reported, and the run ends in order with what it has.
        host.msg_info(MSG_EXCEPTION);
        analysis_active = 0;
    }
    delete_circuit();
    scope_sink().scope_release_drawing();
}

void set_circuit_builder(CircuitBuilder* builder) { installed_builder = builder; }

void run_simulation()
{
    if (installed_builder) run_simulation(*installed_builder);
    else SimState = SIMSTATE_IDLE;
}

void run_simulation(CircuitBuilder& builder)
{
    SimHost& host = sim_host();
    do {
        try {
            timing_start();
            SimState = SIMSTATE_RUNNING;
            // Cleared in each cycle, since an error left by the cycle before a restart would block
            // this one.
            SimError = 0;
            CircuitBuilder::Setup setup;
            builder.number_nodes(setup);
            if (!SimError && setup.node_count != 0) {
                build_and_analyse(builder, setup);
                // Runs after failed analyses too, and before the results are discarded below.
                refresh_meters();
            }
            // Abort is tested first, so an aborted run shows no error message even when SimError
            // is set. SIM_STOPPED matches neither branch, which keeps the results of a run stopped
            // by the user.
            if (SimState == SIMSTATE_ABORT) {
                discard_results();
            } else if (SimError && SimError != SIM_STOPPED) {
                host.set_status(STATUS_TEXT, MSG_RUN_FAILED);
                const int msg = sim_error_message(SimError);
                if (msg) host.msg_info(msg);
                discard_results();
            }
            builder.release_nodes();
        } catch (const GbStop&) {
            builder.release_nodes();
            SimState = SIMSTATE_IDLE;
            throw;
        } catch (...) {
            // Reached by exceptions from outside the build step, such as from node numbering.
            // SimState stays as it was, so a pending restart is still honoured.
            host.msg_info(MSG_EXCEPTION);
            builder.release_nodes();
        }
    } while (SimState == SIMSTATE_RESTART);
    SimState = SIMSTATE_IDLE;
    // Since timing_start runs in every cycle, a restarted run reports the time of its last cycle
    // only.
    timing_report();
}
