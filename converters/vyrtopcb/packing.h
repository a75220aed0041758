// From the flat part table to the board's netlist: packages from the
// database with gates shared by parts of one kind and model, net names for
// their pins, designators, and the pin list sorted by net.
#pragma once
#include <vector>

#include "converters/vyrtopcb/package_db.h"
#include "converters/vyrtopcb/part_tree.h"

namespace pcb {

struct PinEntry {
  std::string net;  // empty when it continues the previous entry's net
  Package* package = nullptr;
  std::string pad;
};

struct Netlist {
  std::vector<Package> packages;  // in the order they were made
  std::vector<PinEntry> pins;  // sorted by net name
};

// Packages for the flat parts (sorted by kind). *failed is set when a part
// got no package (the messages say which).
std::vector<Package> assign_packages(CircuitView& view, const PackageDb& db, int format,
                                     const std::vector<PartEntry>& parts, Messages& messages,
                                     bool* failed);
void name_nets(std::vector<Package>& packages);
void assign_designators(std::vector<Package>& packages);
std::vector<PinEntry> collect_pins(std::vector<Package>& packages);

}  // namespace pcb
