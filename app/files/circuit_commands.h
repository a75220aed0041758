// The circuit-file commands: New, Open, Save and Save As, the current
// circuit file, and the question whether a modified circuit is to be saved.
#pragma once
#include "gprim/files/filespec.h"

// How an open or a save ended. A cancelled command is neither a success
// nor a failure: callers that must know whether the circuit was written
// (or replaced) test for the DONE value.
enum CommandResult : int {
  COMMAND_FAILED = 0,
  COMMAND_DONE = 1,
  COMMAND_CANCELLED = 2,
};

// ---- The current circuit file ----------------------------------------------------
// An empty name: the circuit has never been saved (Save is then Save As).
const FileSpec* current_circuit_file();
int circuit_has_file();
void set_current_circuit_file(const FileSpec* spec);
void clear_file_name();

// ---- Opening ---------------------------------------------------------------------
// Closes the current circuit (asking about saving it; COMMAND_CANCELLED
// when the user keeps it) and reads the file into the current workspace.
// With a title the file becomes the current circuit file. Circuits of an
// older form are snapped to the grid and their wires routed afresh. On a
// failure (the file's error has been shown) the modified level is 0 and a
// new circuit takes the failed one's place (an empty circuit when the
// title was empty): COMMAND_FAILED.
int open_circuit(FileSpec* spec, const char* title);
// open_circuit of a path, the path its title: 1 done or cancelled, 0
// failed (the failed file's error was shown).
int open_circuit_path(const char* path);
// The full path of the current circuit file into out (FS_PATH_SIZE bytes);
// 0 when the circuit has no file.
int current_circuit_path(char* out);
// "default.ca4" of the program directory, untitled.
int new_circuit();
// The Open command: the common dialog (the first time in the program's
// "samples" directory, else the current directory), then open_circuit
// with the chosen name as the title.
int open_circuit_dialog();

// ---- Saving ----------------------------------------------------------------------
// Writes the circuit to the file (a name with another extension gets
// ".ca4"); on success it becomes the current file, the title is its name
// and the modified level 0. COMMAND_DONE or COMMAND_FAILED.
int save_circuit_to(FileSpec* spec);
// Save As: the common dialog, then save_circuit_to; COMMAND_CANCELLED when
// the dialog was cancelled.
int save_circuit_as();
// Save: Save As without a file, else save_circuit_to the current file.
int save_circuit_command();
// The same for callers that only ask whether the circuit was saved: 1
// saved, 0 failed or cancelled.
int save_circuit();

// Makes the commands' record owners part of the circuit files (the Z
// record). Called once by the program's start-up.
void circuit_commands_install();
