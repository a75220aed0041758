/*
 * Owns the devices of a run and hands out its branch indices. Devices go on the owning list first,
 * build_cap_lists then sorts them by capability, and fix_dimension turns the branch count into the
 * matrix dimension, so branches must be taken before that.
 */
#include "engine/circuit/circuit.h"

#include "engine/circuit/run_state.h"

circuit* current_circuit = nullptr;

circuit::circuit(int nodes, int ground, int digital, double tolerance_setting,
                 double fgen_frequency, int time_points)
    : node_count(ground ? nodes - 1 : nodes),
      next_row(ground ? nodes - 1 : nodes),
      digital_count(digital),
      ramp_time(fgen_frequency > 0 && time_points > 0 ? 1.0 / (fgen_frequency * time_points) : 0.0),
      tolerance(tolerance_setting != 0.0 ? tolerance_setting : 0.01),
      all(128),
      cap_lists{DevList(128), DevList(16), DevList(16), DevList(16),
                DevList(16),  DevList(16), DevList(16), DevList(16)},
      has_ground(ground)
{}

circuit::~circuit()
{
    // The capability lists only borrow the devices; their arrays are freed by
    // their own destructors.
    all.delete_all();
    mat_free(step);
    mat_free(working);
    vec_free(saved_solution);
    vec_free(previous_iterate);
}

void circuit::add_device(CDevice* device)
{
    if (!device) return;
    const int before = all.count();
    all.append(device);
    // An unchanged count is the sign that append failed.
    if (all.count() == before) delete device;
}

void circuit::build_cap_lists()
{
    for (int i = 0; i < all.count(); i++) {
        CDevice* d = all.at(i);
        for (int bit = 0; bit < DEVICE_CAP_BITS; bit++)
            if (d->caps & (1 << bit)) cap_lists[bit].append(d);
    }
}

// Both fields at 0 mean that no frequency is noted yet. Noting 50 and then 1000 leaves lowest 50
// and highest 1000, and the transient treats unequal values as having no common period.
void circuit::note_ac_frequency(double f)
{
    if (highest_ac_frequency == 0.0 && lowest_ac_frequency == 0.0) {
        highest_ac_frequency = lowest_ac_frequency = f;
        return;
    }
    if (f > highest_ac_frequency) highest_ac_frequency = f;
    if (f < lowest_ac_frequency) lowest_ac_frequency = f;
}

// Takes the bit's mask, not its position: 4 selects list 2. A value that is not exactly one
// capability bit, such as 3, gets list 0.
DevList& circuit::cap_list(int cap_bit)
{
    for (int bit = 0; bit < DEVICE_CAP_BITS; bit++)
        if (cap_bit == (1 << bit)) return cap_lists[bit];
    return cap_lists[0];
}

// Returns the first of the rows taken: with a count of 2, taking 2 rows returns 2 and leaves 4.
int circuit::take_branch(int rows)
{
    int index = branch_count;
    branch_count += rows;
    return index;
}

void delete_circuit()
{
    // The pointer is cleared after the delete, so device destructors still see the circuit as
    // current.
    delete current_circuit;
    current_circuit = nullptr;
}

CDevice* find_device_of_component(Component* component, void* context, int index)
{
    if (!current_circuit) return nullptr;
    for (int i = 0; i < current_circuit->all.count(); i++) {
        CDevice* d = current_circuit->all.at(i);
        if (d->is_device_of(component, context, index)) return d;
    }
    return nullptr;
}
