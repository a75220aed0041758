// Parts bins and chips bins of the extension types: which bin new types
// go to, the chips bins' packed definitions and chips resolved by name.
#pragma once

struct Area;
struct ExtCompType;

// The parts bin new types go to (NULL: none).
Area* ext_current_parts_bin();
// Puts a sample of a new type into its bin, or an instrument type on the
// instrument shelf (only when the bin is not the first parts bin).
void place_type_sample(ExtCompType* type);
// A chip of that name ("chip:name" or a bare name) defined as a type on
// first use; NULL when no chips bin has it.
ExtCompType* resolve_chip(const char* name);
// After a parts library is read: every type that is not an instrument and
// has no bin gets a sample in the first parts bin. 1 when one was placed.
int bin_unplaced_ext_types();
void ext_forget_bins();
