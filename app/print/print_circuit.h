// Printing a circuit: the Print command runs the print dialog inside a
// print job and prints the chosen sections in order: the circuit picture,
// the description, the parts, labels and models lists, the subcircuit
// definitions, the instrument faces, the analysis options, the logic
// converter and the oscilloscope's data.
#pragma once

// The Print command: 1 when the circuit was printed. A second Print while
// one runs is refused; an empty circuit without a description is shown a
// message instead.
int print_circuit();
// The File menu's Print item (until the menus exist, their entry point).
int print_circuit_command();

// The page-header callback: the circuit's title on the left, the page
// number on the right, a rule, two lines down.
void print_page_header();
// Installs the page header (start-up).
void install_page_header();

// The analysis options section; 0 when output stopped.
int print_analysis_options();

// The date text of the running job (made when it starts).
const char* print_date_text();
