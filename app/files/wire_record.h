// The U and W records of circuit and library files, one line per wire,
// written by the element that holds the wire's end 0:
//
//   U colour element terminal element terminal  dir len dir len ... 0 0
//
// Elements are numbered by their place in the parent's child list (from 0),
// terminals by their id. W is the older form without the colour (the wire
// takes the current new-wire colour). The record reader hands the stream
// here after the letter.
#pragma once
#include <cstdio>

struct Area;
struct Element;
struct WireRec;

// Limits on what a record may hold.
constexpr int WIRE_MAX_SEGMENTS = 4096;
constexpr int WIRE_MAX_LENGTH = 1 << 20;  // units per segment
constexpr int WIRE_NUMBER_MAX_DIGITS = 10;

enum WireReadStatus {
  WRS_OK,
  WRS_MISSING_NUMBER,  // a number is missing (or the input ended before "0 0")
  WRS_NUMBER_TOO_LONG,  // a number with too many digits or outside 32 bits
  WRS_BAD_COLOUR,  // a colour outside 0..15
  WRS_NO_ELEMENT,  // no element at that place
  WRS_SKIPPED_ELEMENT,  // the element's own record was skipped (mapped reading)
  WRS_NO_TERMINAL,  // the element has no terminal with that id
  WRS_TERMINAL_WIRED,  // a terminal that already carries a wire, or both ends alike
  WRS_BAD_SEGMENT,  // a direction that is not 1, 2, 4 or 8, or a bad length
  WRS_TOO_MANY_SEGMENTS,  // more than WIRE_MAX_SEGMENTS
  WRS_NO_MEMORY,
};

// Writes the U records of every wire whose end 0 is one of the element's
// terminals; 1, or 0 when the write failed.
int write_wire_records(Element* element, FILE* stream);
// The record line of one wire (with its line feed) in out; 0 when it does not
// fit in size bytes or the far end does not stand in the same parent.
int format_wire_record(WireRec* wire, char* out, int size);

// Reads the rest of a U (with_colour 1) or W record and makes the wire in
// the workspace: attached as read when the path ends on end 1's connection
// point (or has no segments); attached straight when it does not fit and
// both elements stand in subcircuit definitions; otherwise routed afresh
// between the same terminals. 1, or 0 when the record fails (a partly read
// wire is discarded; wire_read_status says why).
int read_wire_record(Area* workspace, FILE* stream, int with_colour);

// The same with the elements named through a table: entry i is the element
// the file numbers i, NULL where that element's record was skipped, so that
// a skipped record never makes later wires join the wrong parts. A wire to a
// skipped element is read to its end and dropped: 1, with the status
// WRS_SKIPPED_ELEMENT.
struct WireElementMap {
  Element* const* elements;
  int count;
};
int read_wire_record_mapped(Area* workspace, FILE* stream, int with_colour,
                            const WireElementMap* map);

WireReadStatus wire_read_status();
const char* wire_read_status_text(WireReadStatus status);
