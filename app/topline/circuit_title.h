// The circuit's title: the circuit file's name, or message 158 for a
// circuit that has none. It is the circuit window's title, and the main
// window's title shows it after the program's own.
#pragma once

// An empty or NULL name means message 158.
void set_circuit_title(const char* name);
const char* get_circuit_title();
