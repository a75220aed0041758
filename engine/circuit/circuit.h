// The simulated circuit of one run: node and branch counts, the two circuit
// matrices, the device lists by capability, the tolerance and the summary
// flags that steer the choice of analysis.
#pragma once
#include "engine/devices/device.h"
#include "engine/solver/matrix.h"
#include "engine/circuit/sim_alloc.h"

// Circuit flags.
enum CircuitFlags : int {
    CIRC_SINE_SOURCE = 0x01,  // AC sources, function generator in sine mode
    CIRC_SWITCHING_SOURCE = 0x02,  // switches, function generator in square mode
    CIRC_PERIODIC_SOURCE = 0x04,  // a periodic source of continuous waveform
    CIRC_FUNCTION_GENERATOR = 0x08,
    CIRC_WORD_GENERATOR = 0x10,
};

class circuit {
public:
    SIM_ALLOCATED_CLASS

    // tolerance_setting: the analysis tolerance setting (0 gives 0.01);
    // fgen_frequency and time_points give the ramp time 1 / (frequency x
    // time points) (0 when either is 0).
    circuit(int node_count, int has_ground, int digital_count, double tolerance_setting = 0.0,
            double fgen_frequency = 0.0, int time_points = 100);
    // Deletes every device, frees the lists and any matrix or vector still held
    // (an analysis that frees one itself sets the field to null).
    ~circuit();
    circuit(const circuit&) = delete;
    circuit& operator=(const circuit&) = delete;

    int node_count;
    int next_row;  // count of node rows once every internal node is made
    int digital_count;  // rows 0 .. digital_count-1 are digital nodes
    int branch_count = 0;  // branch rows taken; then the matrix dimension
    int flags = 0;
    int nonlinear_count = 0;
    int ground_required = 0;
    double ramp_time;
    double* saved_solution = nullptr;
    double* previous_iterate = nullptr;
    double tolerance;
    double highest_ac_frequency = 0.0;
    double lowest_ac_frequency = 0.0;
    Matrix* step = nullptr;  // receives load_step
    Matrix* working = nullptr;  // step copy + load_nonlinear; complex in AC analyses
    DevList all;  // owns every device
    DevList cap_lists[DEVICE_CAP_BITS];
    double largest_step = 0.0;
    int reactive_count = 0;
    int has_ground;
    int internal_ground = 0;
    double last_redraw = 0.0;
    double start_time = 0.0;

    // Puts a built device on the all-devices list. A device that cannot be
    // listed because memory ran out (error 3) is deleted at once, so that
    // nothing owns it unseen. Null is ignored.
    void add_device(CDevice* device);
    // Puts every device, in list order, on the list of each of its capability bits.
    void build_cap_lists();
    void note_ac_frequency(double f);
    // The list of one capability bit (CAP_STEP, ...).
    DevList& cap_list(int cap_bit);

    // A device's branch index: the current branch count, raised by rows.
    int take_branch(int rows = 1);
    // A new internal node row.
    int new_node() { return next_row++; }
    // The matrix row of a branch index.
    int branch_row(int branch_index) const { return next_row + branch_index; }
    // After every device is built: the branch count becomes the dimension.
    void fix_dimension() { branch_count += next_row; }
    int dimension() const { return branch_count; }
};

// The circuit of the run in progress, null when none.
extern circuit* current_circuit;

// The running circuit's matrices and branch rows, for the devices' loads
// (null or -1 when no circuit is current).
inline Matrix* run_step_matrix() { return current_circuit ? current_circuit->step : nullptr; }
inline Matrix* run_working_matrix() { return current_circuit ? current_circuit->working : nullptr; }
inline int branch_row_of(int branch_index)
{
    return current_circuit ? current_circuit->branch_row(branch_index) : -1;
}
// A branch index from the running circuit (0 without one).
inline int take_branch_index(int rows = 1)
{
    return current_circuit ? current_circuit->take_branch(rows) : 0;
}

// Deletes a circuit left over (at program exit) and clears current_circuit.
void delete_circuit();
// The first device of the running circuit that models that component.
CDevice* find_device_of_component(Component* component, void* context, int index);
