// The program's main routine, its start-up and its end.
#include "app/program/start_up.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/bins/parts_bins.h"
#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/part_kinds.h"
#include "app/circuit/part_pictures.h"
#include "app/files/app_message.h"
#include "app/models/model_library.h"
#include "app/help/context_help.h"
#include "app/program/main_area.h"
#include "app/program/program_boxes.h"
#include "app/program/program_options.h"
#include "app/program/sim_control.h"
#include "app/simulate/simulate_init.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/result_sinks.h"
#include "engine/analysis/run.h"
#include "engine/circuit/circuit.h"
#include "engine/results/results.h"
#include "gprim/area/area.h"
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/core/error.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/core/no_memory.h"
#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/draw/palette.h"
#include "gprim/files/filespec.h"
#include "gprim/files/resource.h"
#include "gprim/misc/strings.h"
#include "gprim/record/demo.h"
#include "gprim/startup/options.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"
#include "gprim/startup/stop.h"

StartupSteps startup_steps = {};

namespace {

constexpr int MSG_EXCEPTION = 318;
constexpr int MSG_NO_FONT = 242;
constexpr int MSG_UI_FAILED = 243;
constexpr int MSG_FILE_ERROR = 0;
constexpr int MSG_PLAYER_ASK_QUIT = 49;
constexpr int MSG_PLAYER_TIME_OUT = 72;
constexpr int MSG_QUIT_TITLE = 216;

void resized(Rect* old_root, Rect* new_root) {
  if (old_root && new_root) main_window_resized(old_root->w, old_root->h, new_root->w, new_root->h);
}

AppDesc app_desc = {
    "VYR",  // short name
    "Corvalin Circuit Desk",  // title
    "vyr4",  // window class
    nullptr,  // menus (the menu module's groups)
    nullptr,
    exit_program,  // Close
    resized,  // size change: the top line and the windows' layout
    400,
    200,
    may_quit,
};

std::string circuit_file;
Font* vyr_font = nullptr;
Font* std_font = nullptr;
Font* vyrd_font = nullptr;
int ui_built = 0;

// A dialog directory left empty by the options is the current directory.
DirSpec word_pattern_dir, bode_data_dir, scope_data_dir;
void fill_dialog_dirs() {
  for (DirSpec* d : {&word_pattern_dir, &bode_data_dir, &scope_data_dir})
    if (!d->path[0]) ds_make(d, ".");
}

// The first non-empty argument after the program's name, given the circuit
// extension when it has none.
void take_circuit_argument(int argc, char** argv) {
  circuit_file.clear();
  for (int i = 1; i < argc; ++i) {
    if (!argv[i] || !*argv[i]) continue;
    circuit_file = argv[i];
    const size_t slash = circuit_file.rfind('/');
    const size_t dot = circuit_file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
      circuit_file += ".ca4";
    break;
  }
}

// The program's message file, from the program's directory (or where its
// data is found): without it nothing can be said, so the program stops.
void free_program_messages() {
  if (program_msg_table) m_free(program_msg_table);
  program_msg_table = nullptr;
}

void load_program_messages() {
  // A table of an earlier start went with that start's memory.
  program_msg_table = nullptr;
  FileSpec spec{};
  fs_make_spec(&spec, &fs_program_dir, "wvyr.msg");
  if (!fs_exists(&spec) && !fs_search(&spec, "wvyr.msg"))
    fatal("Unable to locate file %s", "wvyr.msg");
  program_msg_table = m_load_spec(&spec);
  if (!program_msg_table) fatal("Unable to locate file %s", "wvyr.msg");
  on_exit(free_program_messages);
}

void load_fonts() {
  if (!opt_vyr_font) opt_vyr_font = f_load_named("vyr.fnt");
  if (!opt_vyr_font) fatal("%s", program_msg(MSG_NO_FONT) ? program_msg(MSG_NO_FONT) : "vyr.fnt");
  vyr_font = opt_vyr_font;
  std_font = opt_std_font ? opt_std_font : vyr_font;
  part_font = vyr_font;
}

// The parts' pictures go with the toolkit's memory at the end.
void free_part_pictures() {
  for (PartKind& kind : part_kinds) {
    free_part_icons(&kind);
    mem_free(kind.name);
    kind.name = nullptr;
  }
}

// A step of the interface that must succeed.
int step(int (*builder)()) { return !builder || builder(); }

[[noreturn]] void interface_failed() {
  const char* last = error_text();
  const char* fmt = program_msg(MSG_FILE_ERROR);
  if (last && *last && fmt && m_format_ok(fmt, "s")) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, last);
#pragma GCC diagnostic pop
    fatal("%s", buf);
  }
  const char* text = program_msg(MSG_UI_FAILED);
  fatal("%s", text ? text : "The user interface could not be built.");
}

// An exception out of the program's own code: shown once the standard font
// exists.
void show_exception() {
  if (std_font) msg_info(MSG_EXCEPTION);
}

}  // namespace

const char* startup_circuit_file() { return circuit_file.c_str(); }
Font* program_font() { return vyr_font; }
Font* standard_font() { return std_font; }
Font* small_font() { return vyrd_font; }

void build_user_interface() {
  if (ui_built) return;
  // The small instrument font: the program's own until its file exists.
  vyrd_font = f_load_named("vyrd.fnt");
  // Its absence is no failure of the steps below.
  error_reset();
  if (!opt_inst_font) opt_inst_font = opt_small_font && vyrd_font ? vyrd_font : vyr_font;
  if (!opt_inst_spin_font) opt_inst_spin_font = g_toolkit_font;

  const int parts_ok = load_part_terminals();
  if (parts_ok) on_exit(free_part_pictures);
  if (!step(startup_steps.build_menus) || !step(startup_steps.load_icon_archive) || !parts_ok ||
      !step(startup_steps.load_instrument_icons) || !step(startup_steps.create_workspace) ||
      !step(startup_steps.create_top_line) || !step(startup_steps.build_parts_bins))
    interface_failed();
  ui_built = 1;
}

// What an earlier start in the same process left: the toolkit's end freed
// every font, so none of the old pointers may be used again.
static void forget_earlier_start() {
  ui_built = 0;
  vyr_font = std_font = vyrd_font = nullptr;
  opt_vyr_font = opt_std_font = opt_inst_font = opt_inst_spin_font = nullptr;
  part_font = nullptr;
  opt_fg = opt_bg = opt_pal = nullptr;
}

void app_start_up(int argc, char** argv) {
  forget_earlier_start();
  // The workspace and the parts bins are white under black parts unless an
  // option says otherwise (colour 0 is black in the program's palette).
  C_Ws = 15;
  C_PartsBin = 15;
  g_set_options_file("wvyr.cfg");
  if (!res_file_option) res_file_option = gprim_strdup("wvyr.res+wvyrmsg.res");
  g_start(argc, argv, program_option_table(), &app_desc);
  g_opt_small_title = 100;
  if (!opt_din) opt_ansi = 1;
  res_load(opt_ansi ? "wvyransi.res" : "wvyrdin.res");
  fill_dialog_dirs();
  take_circuit_argument(argc, argv);
  load_program_messages();
  app_services.program_message = program_msg;
  install_program_boxes();
  if (demo_quit_mode && demo_mode() != 2) gb_stop(GB_EXIT_OK);
  demo_set_texts(program_msg(MSG_PLAYER_ASK_QUIT), program_msg(MSG_PLAYER_TIME_OUT));
  load_fonts();
  apply_colour_options(opt_fg, opt_bg, opt_pal);
  app_install_services();
  if (startup_steps.install_services) startup_steps.install_services();
  simulate_init();
  build_user_interface();
  main_area_install(a_root_area());
  install_context_help();
  t_shape_set(T_SHAPE_ARROW);
  a_damage_all(a_root_area());
}

int app_main(int argc, char** argv) {
  t_shape_busy_on();
  try {
    app_start_up(argc, argv);
    if (startup_steps.install_page_header) startup_steps.install_page_header();
    set_circuit_modified(0);
    if (startup_steps.read_extension_config) startup_steps.read_extension_config();
    int opened = 0;
    if (!circuit_file.empty() && startup_steps.open_circuit)
      opened = startup_steps.open_circuit(circuit_file.c_str());
    if (!opened && startup_steps.new_circuit) startup_steps.new_circuit();
  } catch (const GbStop&) {
    throw;
  } catch (const NoMemory&) {
    show_exception();
    return 0;
  } catch (const std::exception&) {
    show_exception();
    return 0;
  }
  t_shape_busy_off();
  for (;;) {
    try {
      e_run(a_root_area());
      return 0;
    } catch (const GbStop&) {
      throw;
    } catch (const NoMemory&) {
      recover_after_exception();
    } catch (const std::exception&) {
      recover_after_exception();
    }
  }
}

void recover_after_exception() {
  // The run the exception left is over: its state goes back to idle, and
  // the circuit's wiring is checked before the user edits it again.
  if (SimState != SIMSTATE_IDLE) SimState = SIMSTATE_IDLE;
  analysis_active = 0;
  if (startup_steps.release_run) startup_steps.release_run();
  if (startup_steps.check_circuit) startup_steps.check_circuit();
  while (t_shape_busy()) t_shape_busy_off();
  show_exception();
}

int may_quit() {
  if (startup_steps.ask_save_circuit && !startup_steps.ask_save_circuit(MSG_QUIT_TITLE)) return 0;
  return save_model_libraries(MSG_QUIT_TITLE, 0) != 0;
}

void exit_program() {
  if (!may_quit()) return;
  scope_sink().scope_release_drawing();
  if (startup_steps.release_run) startup_steps.release_run();
  free_results();
  delete_circuit();
  g_quit();
  gb_stop(GB_EXIT_OK);
}
