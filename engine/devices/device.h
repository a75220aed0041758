// The base of every simulated device, the device lists and the link from a
// device to the schematic part whose state it shows.
//
// Node and row numbers are matrix indexes; -1 is ground and every stamp skips
// it. All stamp helpers do nothing while the run's error code is set.
#pragma once
#include <cstdint>

#include "engine/solver/matrix.h"
#include "engine/circuit/sim_alloc.h"

struct Component;  // the schematic part (editor); the engine never looks inside
class CDevice;

// Capability bits: the circuit keeps one device list per bit.
enum DeviceCaps : int {
    CAP_STEP = 0x01,  // load_step in every Newton pass
    CAP_NONLINEAR = 0x02,  // load_nonlinear in every Newton iteration
    CAP_DISCRETE = 0x04,  // is_converged after a Newton pass
    CAP_INTEGRATES = 0x08,  // save_state / restore_state around a step
    CAP_BREAKPOINT = 0x10,  // next_breakpoint in the breakpoint search
    CAP_AC_SOURCE = 0x20,  // next_frequency in the AC steady state
    CAP_ACCEPT = 0x40,  // accept_point after every accepted time point
    CAP_FIXED_BREAK = 0x80,  // the fixed breakpoint time takes part in the search
};
constexpr int DEVICE_CAP_BITS = 8;

// What the device builder tells a device about the part it stands for. The
// builder fills it from the component and its model (stored values and SI
// values through get_param_value); devices copy what they need, so the arrays
// only have to live through the constructor.
struct PartRef {
    Component* component = nullptr;  // identity of the part (is_device_of)
    int16_t* live_state = nullptr;  // the component's live-state word, or null
    CDevice** device = nullptr;  // the component's device pointer, or null
    const double* si = nullptr;  // parameter values in SI units
    const double* raw = nullptr;  // parameter values as stored in the model
    int count = 0;  // entries in si and raw

    double value(int i) const { return si && i >= 0 && i < count ? si[i] : 0.0; }
    double raw_value(int i) const { return raw && i >= 0 && i < count ? raw[i] : 0.0; }
};

class CDevice {
public:
    SIM_ALLOCATED_CLASS

    CDevice() = default;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // h = step in seconds (-1: DC operating point); t = time at the step's end.
    virtual void load_step(double h, double t, double scale);
    virtual double load_nonlinear(double h, double t, int iteration);
    virtual void load_ac(int all, double frequency) = 0;
    virtual void save_state();
    virtual void restore_state();
    virtual int is_converged();
    virtual double next_breakpoint(double t);
    virtual double next_frequency(double f);
    virtual void accept_point(double t, double h);
    virtual int change_value(double value);
    virtual int is_device_of(Component* component, void* context, int index);
    virtual ~CDevice();

    int caps = 0;
    double break_time = 0.0;  // fixed breakpoint time (capability 0x80)

    void add_caps(int bits) { caps |= bits; }
    void set_break_time(double t) { break_time = t; }

    // Primitive stamps for subclasses (rows are matrix rows, not branch indexes).
    static void stamp_conductance(int na, int nb, double g, Matrix* m);
    static void stamp_transconductance(int c1, int c2, int r1, int r2, double g, Matrix* m);
    static void stamp_cccs(int s1, int s2, int r1, int r2, int branch, double gain, Matrix* m);
    static void stamp_vcvs(int c1, int c2, int o1, int o2, int branch, double gain, Matrix* m);
    static void stamp_ccvs(int s1, int s2, int o1, int o2, int branch, double r, Matrix* m);
    static void add_complex(int row, int col, double re, double im, Matrix* m);
    static void stamp_admittance(int na, int nb, double re, double im, Matrix* m);
    // Right-hand side: amps subtracted at n_from, added at n_to.
    static void stamp_current(int n_from, int n_to, double amps, Matrix* m);
    static void stamp_ac_current(int n_from, int n_to, double magnitude, double phase_degrees,
                                 Matrix* m);
    // Complex forms of the controlled-source stamps (AC loads).
    static void stamp_ac_transconductance(int c1, int c2, int r1, int r2, double g, Matrix* m);
    static void stamp_ac_cccs(int s1, int s2, int r1, int r2, int branch, double gain, Matrix* m);
    static void stamp_ac_vcvs(int c1, int c2, int o1, int o2, int branch, double gain, Matrix* m);
    static void stamp_ac_ccvs(int s1, int s2, int o1, int o2, int branch, double r, Matrix* m);
    // x[na] - x[nb] of the matrix's (real) solution; ground counts 0 V.
    static double voltage_between(int na, int nb, const Matrix* m);
    // x[row] of the matrix's real solution; 0 for -1.
    static double solution_at(int row, const Matrix* m);
    // The Newton step limit of junctions.
    static double limit_junction_voltage(double v_new, double v_old, double v_crit, double vt);
};

// A growable array of device pointers; deletes its devices only when told to.
class DevList {
public:
    explicit DevList(int delta) : m_delta(delta > 0 ? delta : 16) {}
    DevList(const DevList&) = delete;
    DevList& operator=(const DevList&) = delete;
    ~DevList();  // frees the array only

    // Null is ignored. When the array cannot grow the device is not listed
    // (error 3 is set by the allocation).
    void append(CDevice* device);
    int count() const { return m_count; }
    CDevice** items() const { return m_items; }
    CDevice* at(int i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }
    // Deletes every device, frees the array, empties the list.
    void delete_all();

private:
    CDevice** m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_delta;
};

// Walks a DevList from the front.
class DevIter {
public:
    explicit DevIter(const DevList& list) : m_list(list) {}
    CDevice* first();
    CDevice* current() const { return m_current; }
    CDevice* next();

private:
    const DevList& m_list;
    CDevice* m_current = nullptr;
    int m_index = 0;
};

// The link from a device to the component it stands for, for the live display.
class CComp {
public:
    // Takes the component's live-state word and makes the component point to
    // the device.
    CComp(const PartRef& part, CDevice* device, void* context, int index);
    ~CComp();  // the component stops pointing to the device
    CComp(const CComp&) = delete;
    CComp& operator=(const CComp&) = delete;

    bool matches(Component* component, void* context, int index) const;
    bool is_on() const { return (m_state & 1) != 0; }
    int16_t state() const { return m_state; }
    Component* component() const { return m_component; }
    // Stores the state; copies it into the component's live-state word only
    // while the component still points to this device.
    void set_state(int value);
    // Asks the live display to redraw the part (it draws only what changed).
    void redraw() const;

private:
    Component* m_component;
    CDevice* m_device;
    void* m_context;
    int m_index;
    int16_t m_state;
    int16_t* m_live_state;
    CDevice** m_device_slot;
};
