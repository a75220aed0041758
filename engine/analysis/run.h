// The simulation run: the simulation state, the run loop that the power
// switch starts, the numbering, classification and building of the circuit
// behind the builder interface (the application supplies it), and the
// choice of analysis.
#pragma once

// The simulation state (read and set by the run loop, the event pump, the
// power switch, the instruments and the extension interface).
enum SimStateValue : int {
    SIMSTATE_IDLE = 0,
    SIMSTATE_RUNNING = 1,
    SIMSTATE_SCOPE_REDRAW = 2,  // the oscilloscope redraws its screen
    SIMSTATE_STOP = 3,  // the run ends, results stay
    SIMSTATE_ABORT = 4,  // the run ends, results are discarded
    SIMSTATE_RESTART = 5,  // the run loop starts over (when idle: start a run)
    SIMSTATE_REDRAW_AGAIN = 6,  // a redraw was requested during a redraw
    SIMSTATE_PAUSED = 7,
};
extern int SimState;

// Set from the start of device building to the end of the analysis; the
// editor requests a restart on a change only while it is set.
extern int analysis_active;
// The AC steady state stands for the transient (set by choose_analysis).
extern int phasor_mode;

// What the parts ask of the analysis (classify_circuit).
enum CircuitClass : int {
    CLASS_LINEAR = 0,
    CLASS_NONLINEAR = 1,
    CLASS_TIME_VARYING = 2,
    CLASS_SWITCHING = 3,
    CLASS_TIME_DOMAIN = 4,
};

// Run flags, built by node numbering and classification.
enum RunFlags : int {
    RUN_SCOPE = 0x01,
    RUN_BODE = 0x02,
    RUN_METER = 0x04,
    RUN_LED = 0x08,
    RUN_LOGIC = 0x10,
};

// Node numbering and device building of a run, which the editor's builder
// supplies (tests supply their own).
class CircuitBuilder {
public:
    virtual ~CircuitBuilder() = default;
    struct Setup {
        int flags = 0;  // run flags
        int has_ground = 0;
        int node_count = 0;  // nodes, the ground node included when there is one
        int digital_count = 0;
        // The function generator's frequency in Hz, which sets the source
        // ramp time; the generator's default when none is placed.
        double generator_frequency = 1.0;
    };
    // Numbers the nodes and creates the result store.
    virtual void number_nodes(Setup& setup) = 0;
    // The circuit class (CLASS_...); may add RUN_METER and RUN_LED to run_flags.
    virtual int classify(int* run_flags) = 0;
    // Builds every device into current_circuit, then fixes the dimension and
    // builds the capability lists (sets SimError on a degenerate connection).
    virtual void build_devices() = 0;
    // Gives the components of shown subcircuits their devices.
    virtual void link_components() {}
    // Frees the node lists and clears the terminals' node pointers.
    virtual void release_nodes() {}
};

// The builder run_simulation() uses (the editor installs its own).
void set_circuit_builder(CircuitBuilder* builder);

// The run loop; returns when the run has ended (state 0). Without a builder
// there is nothing to run: the state just returns to 0.
void run_simulation();
void run_simulation(CircuitBuilder& builder);
void build_and_analyse(CircuitBuilder& builder, const CircuitBuilder::Setup& setup);
void choose_analysis(int flags, int cls);

// The message shown for a run's error code, 0 for none.
int sim_error_message(int code);
