// The simulated device of an extension component: every operation goes to
// a callback of the type's definition record, with the device current, so
// that the extension's stamps and reads act on it.
#pragma once
#include "engine/devices/device.h"

struct ExtComp;
struct ExtCompType;
struct DigInput;
struct DigOutput;

constexpr int EXT_DEVICE_MAX_TERMINALS = 128;
constexpr int EXT_MAX_VSOURCES = 32;

class CExtComp : public CDevice {
 public:
  CExtComp(const int* nodes, int count, ExtComp* comp, void* context, int index);
  ~CExtComp() override;

  void load_step(double h, double t, double scale) override;
  double load_nonlinear(double h, double t, int iteration) override;
  void load_ac(int all, double frequency) override;
  int is_converged() override;
  double next_breakpoint(double t) override;
  double next_frequency(double f) override;
  void accept_point(double t, double h) override;
  int is_device_of(Component* component, void* context, int index) override;

  // A local node number (terminal, internal, negative = ground) as a matrix
  // node; an internal index beyond the reserved ones sets error 15.
  int matrix_node(int local) const;
  // The matrix row of voltage source k (no check).
  int source_row(int k) const;

  int node_count;
  ExtComp* comp;
  int node[EXT_DEVICE_MAX_TERMINALS];
  int digital[EXT_DEVICE_MAX_TERMINALS];
  // The digital pins (Part of the pin model): connected pins and records.
  int inputs_connected = 0, outputs_connected = 0;
  DigInput* inputs = nullptr;
  DigOutput* outputs = nullptr;
  int first_branch;
  int vsources = 0;
  int internal_count = 0, first_internal = -1;
  CExtComp* prev = nullptr;  // the live list, newest first
  CExtComp* next = nullptr;
  void* context;
  int index;
  int state = 0, extra = 0, mask = 0;
  ExtCompType* type;
};

// Makes the device of a component and adds it to the running circuit.
void make_ext_device(const int* nodes, int count, Component* component, void* context, int index);
// A component that goes while its device lives: the device stops calling
// back for it.
void forget_ext_component(ExtComp* comp);
// The Reset callback, with the component as the notification component.
void notify_ext_reset(Component* component);

// The current state while a callback runs.
CExtComp* ext_current_device();
// The matrix of the load in progress (NULL outside loads) and whether it
// is an AC load.
Matrix* ext_current_matrix();
int ext_current_is_ac();
double ext_current_time();
// The component being reset (NULL outside a Reset callback).
ExtComp* ext_notify_component();
// Whether a pointer is a device of the running circuit.
int is_live_ext_device(const void* device);
int is_run_device(const void* device);
