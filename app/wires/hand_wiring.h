// Drawing wires by hand: a press on a terminal starts a rubber line that
// follows the pointer; releasing it on another terminal, on a wire (a
// junction is made there) or, in a subcircuit definition, outside the
// definition joins the two. A press on a wired terminal picks its wire up.
#pragma once

struct Event;
struct Terminal;

// The terminal's event slot: a left press in a workspace wires.
int terminal_press(Terminal* terminal, Event* ev);
// The terminal's highlight slot (exclusive-or, so a second call removes it).
void terminal_light(Terminal* terminal, int on);
// Follows the mouse from the start terminal until the left button goes up:
// the target terminal, or NULL.
Terminal* wire_from_terminal(Terminal* start, int colour);
// 1 when the element does not load the circuit (wiring to it leaves a run
// alone): none, an oscilloscope, a Bode plotter, a multimeter measuring
// volts, a voltmeter part.
struct Element;
int element_does_not_load(Element* element);
