// The program's own start: the main routine the toolkit's entry calls, the
// start-up sequence, the building of the user interface and the end.
#pragma once

struct Area;

// The pieces of the user interface and the program's data that modules
// above the editor (instruments, extensions) or later ones provide. Each
// builder answers 1 on success; a NULL builder is a step with nothing to
// do yet. The program's main fills them before app_main runs.
struct StartupSteps {
  // After the editor filled its services: the layers above fill theirs.
  void (*install_services)();
  int (*build_menus)();
  int (*load_icon_archive)();  // the program's pictures
  int (*load_instrument_icons)();
  int (*create_workspace)();
  int (*create_top_line)();
  int (*build_parts_bins)();
  // After the interface: the extension configuration file.
  void (*read_extension_config)();
  // Opens the named circuit (1) or makes the new one.
  int (*open_circuit)(const char* path);
  void (*new_circuit)();
  // The page header of printed circuits (page 1).
  void (*install_page_header)();
  // Releases what the run left (the oscilloscope's drawing, stored results)
  // before the program ends.
  void (*release_run)();
  // Offers the circuit for saving under the title message: 1 go on, 0 cancel.
  int (*ask_save_circuit)(int title);
  // The circuit was left inconsistent by an exception: repairs it; the
  // number of repairs.
  int (*check_circuit)();
};
extern StartupSteps startup_steps;

// The main routine (called by the toolkit's entry): 0.
int app_main(int argc, char** argv);
// The start-up sequence.
void app_start_up(int argc, char** argv);
// Builds menus, pictures, terminals, instrument faces, workspace, top line
// and parts bins once; a failure stops the program with a fatal message.
void build_user_interface();

// The circuit file named on the command line ("" when none).
const char* startup_circuit_file();
// The program's own fonts: the program font and the standard font.
struct Font;
Font* program_font();
Font* standard_font();
Font* small_font();

// 1 when the program may end (the circuit and model libraries were offered
// for saving and nobody cancelled).
int may_quit();
// The Exit command and the main window's close: ends the program when
// may_quit allows.
void exit_program();
// Ends the event loop after an exception: the run is stopped and the
// circuit's consistency checked before the loop is entered again.
void recover_after_exception();

// Message boxes with the text of program message n: Yes/No, OK/Cancel,
// information. 1 for Yes or OK.
int msg_yes_no(int n);
int msg_ok_cancel(int n);
int msg_info(int n);
