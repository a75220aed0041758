// Device building: after node numbering, every component of the circuit
// becomes its simulated devices, with its model's values and its faults;
// degenerate connections that would make the matrix singular end the run
// with their error codes. Also the editor's circuit builder, which puts
// numbering and building behind the run loop's builder interface.
#pragma once
#include "engine/analysis/run.h"

struct Area;

// Builds the devices of every component met on the node list (node_count:
// the result store's nodes, the ground node included) into current_circuit.
// Sets SimError on a degenerate connection and stops; at the end fixes the
// circuit's dimension and, without an error, builds its capability lists.
void make_dev(int node_count);

// The circuit class from its parts (may add RUN_METER and RUN_LED).
int classify_circuit(Area* workspace, int* run_flags);
// The raise of a circuit class by one ordinary component of a kind with
// those kind-table flags (KF_...; instruments are classified by their
// builder); may set RUN_METER and RUN_LED in run_flags.
int classify_component(int kind, int kind_flags, int cls, int* run_flags);

// The builder of a workspace's circuit (the main circuit is the workspace's
// child list).
class WorkspaceCircuitBuilder : public CircuitBuilder {
 public:
  explicit WorkspaceCircuitBuilder(Area* workspace) : m_workspace(workspace) {}
  void number_nodes(Setup& setup) override;
  int classify(int* run_flags) override;
  void build_devices() override;
  void release_nodes() override;
  void link_components() override;
  Area* workspace() const { return m_workspace; }

 private:
  Area* m_workspace;
};

// The text of the diagnostic for parts that cannot be simulated yet.
extern const char* const MSG_EXTENSIONS_UNAVAILABLE;
