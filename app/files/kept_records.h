// Records kept as read while their owner is not installed (the driver and
// the tools install only the owners they need), written back unchanged in
// their places:
// - element records (I, M, N) stand in their window as hidden placeholder
//   elements without terminals, so that the place numbers of later elements
//   stay those of the file; an F block (the record and its body up to its
//   "$") goes with the element record before it;
// - wires with an end on a placeholder are kept with weak links to both
//   ends and written with the element that holds end 0, their place numbers
//   brought up to date;
// - records of the circuit workspace's groups (R, S, instruments, L, Z, O)
//   and the circuit's P records that no component writes.
#pragma once
#include <cstdio>
#include <string>

#include "app/circuit/element.h"

// One record line exactly as read: letter, text and line end.
struct KeptData;
struct KeptElement : Element {
  KeptData* kept;
};
extern ElementClass KeptElement_class;
int is_kept_element(Object* obj);

// A hidden placeholder appended last in the window, holding the line.
// NULL when memory runs out.
KeptElement* make_kept_element(Area* window, const std::string& line);
// The letter of its record.
int kept_element_letter(KeptElement* element);
// An F block written after the element's own record.
void kept_element_add_block(KeptElement* element, const std::string& block);

// ---- Per window ----------------------------------------------------------------
// Forgets every kept record of the window (the placeholders are children
// and go with them).
void forget_kept_records(Area* window);
// A kept record of a group, replacing an earlier one of the same key
// ("" keys never replace). An L line of index 0 starts the description
// afresh (clear_first set).
// Within a group, lines stand in the order of their rank (the order the
// owner writes them: VM before Vm, the words before VW), then as read.
void keep_group_record(Area* window, int group, const std::string& key, const std::string& line,
                       int clear_first, int rank = 0);
// The kept lines of a group in order; 0 when a write failed.
int write_kept_group(Area* window, int group, FILE* stream);
int kept_group_count(Area* window, int group);
// An F block that follows no placeholder: written before the elements.
void keep_leading_block(Area* window, const std::string& block);
// Appends the leading blocks of one window to another's (a library read
// into a scratch window and then taken into its bin).
void move_leading_blocks(Area* from, Area* to);
int write_leading_blocks(Area* window, FILE* stream);

// A circuit P line with its reference, written when no component wrote
// that reference and the window holds kept element records.
void keep_model_line(Area* window, const std::string& reference, const std::string& line);
// Writes those whose reference is not in written (the references written
// already, each ending in '\n'). 0 when a write failed.
int write_kept_model_lines(Area* window, const std::string& written, FILE* stream);
// 1 when the window holds a placeholder or a leading block.
int window_has_kept_elements(Area* window);

// A wire of the file with an end on a placeholder. positions are the place
// numbers as read; the line is written unchanged while both ends still stand
// at those places, else with the place numbers brought up to date.
void keep_wire(Area* window, Element* end0, int terminal0, Element* end1, int terminal1, int pos0,
               int pos1, int letter, const std::string& line);
// The element's wires, real and kept, in the order of its terminals (kept
// wires whose terminal id is no terminal of it come last). 0 when a write failed.
int write_element_wires(Area* window, Element* element, FILE* stream);
int kept_wire_count(Area* window);
