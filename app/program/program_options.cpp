// The program's option table and the values it sets.
#include "app/program/program_options.h"

#include <strings.h>

#include <cstring>

#include "app/circuit/display_settings.h"
#include "app/program/sim_control.h"
#include "app/topline/progress.h"
#include "app/topline/top_line.h"
#include "app/workspace/grid.h"
#include "engine/analysis/timing_log.h"
#include "gprim/draw/font.h"
#include "gprim/files/resource.h"
#include "gprim/record/demo.h"
#include "gprim/startup/options.h"
#include "gprim/startup/startup_state.h"
#include "gprim/text/xpane.h"
#include "gprim/textwin/frame3d.h"

// Holds the program's option values and the table that ties option names to setters and to the
// variables they fill. A setter receives the row's target and the option's text. Plain numbers and
// strings use shared setters, while fonts, standard output, the timing log and the dump have
// handlers here, which return 1 for an accepted value and 0 for a refused one. Some targets are
// defined in other modules, so the one table also sets workspace colours, demo settings and the
// dialog font.
char* opt_fg = nullptr;
char* opt_bg = nullptr;
char* opt_pal = nullptr;
char* opt_res_file = nullptr;
int32_t opt_go = 0, opt_spin = 0, opt_small_font = 0, opt_din = 0, opt_ansi = 0,
        opt_black_scope = 0;
Font* opt_inst_spin_font = nullptr;
Font* opt_std_font = nullptr;
Font* opt_vyr_font = nullptr;
Font* opt_inst_font = nullptr;
char opt_stdout_file[260] = "";

int16_t C_MenuGrey = -1, C_MenuBG = -1, C_XBG = -1, C_ClipBG = -1, C_SboxBG = -1, C_SboxInd = -1,
        C_WSel = -1, C_WTitle = -1, C_DboxBG = -1, C_DboxBut = -1, C_DboxTxt = -1, C_DboxHi = -1,
        C_DboxOK = -1, C_DboxCan = -1, C_DboxInf = -1, C_DboxConf = -1, C_DboxWarn = -1,
        C_DboxErr = -1, C_LBox = -1, C_XEnab = -1, C_XDisab = -1;
int32_t C_Spin = -1, C_ProgInd = -1;
// These start at 0 rather than -1, so the value alone cannot show whether the option was given.
int32_t C_InstFaceRev = 0, C_InstDark = 0, C_ScopeTrace1 = 0, C_LightWinRev = 0, C_DarkWinRev = 0,
        C_DarkWin = 0, C_HelpText = 0, C_InstLight = 0, C_Help = 0, C_PartsBin = 0;
int32_t C_ScopeGrid = 7, C_ScopeAxis = 8, C_ScopeXhair1 = 9, C_ScopeXhair2 = 11;

// Case is ignored, so "NUL" also gives "/dev/null". Any other name, null included, comes back as
// the same pointer, not a copy.
const char* program_file_name(const char* name) {
  return name && strcasecmp(name, "nul") == 0 ? "/dev/null" : name;
}

namespace {

// A font description; the font it replaces is freed.
int opt_font(void* target, char* value) {
  if (!value || !*value) return 0;
  // Parsed before the old font is freed, so a bad description returns 0 and leaves the slot's font
  // in use.
  Font* f = f_parse(value);
  if (!f) return 0;
  Font** slot = static_cast<Font**>(target);
  // The slot owns its font. A pointer copied from it earlier is no longer valid after this.
  if (*slot) f_free(*slot);
  *slot = f;
  return 1;
}

// The run's timing log and dump, and their labels ("nul" is the null device).
int opt_time(void*, char* value) {
  // Gives 1 only for a non-empty name whose log opened; "nul" reaches timing_log_open as
  // "/dev/null".
  return value && *value && timing_log_open(program_file_name(value));
}
int opt_dump(void*, char* value) { return value && *value && dump_open(program_file_name(value)); }
int opt_time_label(void*, char* value) {
  // A missing value sets an empty label and still counts as accepted.
  timing_set_label(value ? value : "");
  return 1;
}
int opt_dump_title(void*, char* value) {
  dump_set_title(value ? value : "");
  return 1;
}

// Standard output reopened on the named file.
int opt_stdout(void*, char* value) {
  if (!value || !*value) return 0;
  if (!std::freopen(program_file_name(value), "w", stdout)) return 0;
  // The name is kept as given, so "nul" is stored and not "/dev/null"; more than 259 characters
  // are cut to fit.
  std::snprintf(opt_stdout_file, sizeof opt_stdout_file, "%s", value);
  return 1;
}

// The target slot is untyped, so the compiler cannot catch a setter that does not match its
// variable.
#define FLAG(name, var) \
  { name, nullptr, opt_flag, &var }
// The row kind must follow the variable's declared width: C_WSel is int16_t and takes I16, C_Spin
// is int32_t and takes I32.
#define I16(name, var) \
  { name, nullptr, opt_int16, &var }
#define I32(name, var) \
  { name, nullptr, opt_int32, &var }
#define STR(name, var) \
  { name, nullptr, opt_string, &var }
// The target is the address of a Font pointer, which must start null or hold a font that opt_font
// may free.
#define FONT(name, var) \
  { name, nullptr, opt_font, &var }

// Rows with a null target use handlers that keep their result elsewhere. New rows go above the
// closing null row, which ends the table.
Option table[] = {
    STR("Fg", opt_fg),
    STR("Bg", opt_bg),
    STR("Pal", opt_pal),
    {"J", nullptr, opt_stdout, nullptr},
    FLAG("Go", opt_go),
    I32("Spin", opt_spin),
    FLAG("SmallFont", opt_small_font),
    STR("DialogFont", g_opt_dialog_font),
    I32("SmallTitle", g_opt_small_title),
    STR("ResFile", res_file_option),
    FLAG("Concurrent", opt_concurrent),
    FLAG("ParamShowHidden", param_show_hidden),
    {"Play", nullptr, demo_opt_play, nullptr},
    {"Record", nullptr, demo_opt_record, nullptr},
    FLAG("DE", demo_edit_mode),
    FLAG("DQ", demo_quit_mode),
    FLAG("DL", demo_loop_mode),
    I32("DT", demo_end_minutes),
    I32("PT", demo_min_minutes),
    I32("DW", demo_note_wait),
    I16("DC", demo_note_colour),
    I16("C_MenuGrey", C_MenuGrey),
    I16("C_MenuBG", C_MenuBG),
    I16("C_XBG", C_XBG),
    I16("C_ClipBG", C_ClipBG),
    I16("C_SboxBG", C_SboxBG),
    I16("C_SboxInd", C_SboxInd),
    I16("C_XSel", xpane_sel_option),
    I16("C_WSel", C_WSel),
    I16("C_WTitle", C_WTitle),
    I16("C_DboxBG", C_DboxBG),
    I16("C_DboxBut", C_DboxBut),
    I16("C_DboxTxt", C_DboxTxt),
    I16("C_DboxHi", C_DboxHi),
    I16("C_DboxOK", C_DboxOK),
    I16("C_DboxCan", C_DboxCan),
    I16("C_Dbox3D1", frame3d_colour1),
    I16("C_Dbox3D2", frame3d_colour2),
    I16("C_DboxInf", C_DboxInf),
    I16("C_DboxConf", C_DboxConf),
    I16("C_DboxWarn", C_DboxWarn),
    I16("C_DboxErr", C_DboxErr),
    I32("C_Screen", C_Screen),
    I16("C_LBox", C_LBox),
    I16("C_XEnab", C_XEnab),
    I16("C_XDisab", C_XDisab),
    I32("C_TopLine", C_TopLine),
    I32("C_Spin", C_Spin),
    I32("C_ProgBody", C_ProgBody),
    I32("C_ProgInd", C_ProgInd),
    I32("C_CompSelect", C_CompSelect),
    I32("C_CompFault", C_CompFault),
    I32("C_Label", C_Label),
    I32("C_Value", C_Value),
    I32("C_InstSelect", C_InstSelect),
    I32("C_Fg", C_Fg),
    I32("C_Ws", C_Ws),
    I32("C_InstFaceRev", C_InstFaceRev),
    I32("C_InstFace", C_InstFace),
    I32("C_InstDark", C_InstDark),
    I32("C_ScopeTrace1", C_ScopeTrace1),
    I32("C_LightWinRev", C_LightWinRev),
    I32("C_LightWin", C_LightWin),
    I32("C_DarkWinRev", C_DarkWinRev),
    I32("C_DarkWin", C_DarkWin),
    I32("C_WsGrid", C_WsGrid),
    I32("C_HelpText", C_HelpText),
    I32("C_InstLight", C_InstLight),
    I32("C_Help", C_Help),
    I32("C_PartsBin", C_PartsBin),
    I32("C_ScopeGrid", C_ScopeGrid),
    I32("C_ScopeAxis", C_ScopeAxis),
    I32("C_ScopeXhair1", C_ScopeXhair1),
    I32("C_ScopeXhair2", C_ScopeXhair2),
    FONT("InstSpinFont", opt_inst_spin_font),
    FONT("StdFont", opt_std_font),
    FONT("VyrFont", opt_vyr_font),
    FONT("InstFont", opt_inst_font),
    FLAG("Din", opt_din),
    FLAG("Ansi", opt_ansi),
    {"Time", nullptr, opt_time, nullptr},
    {"Timelabel", nullptr, opt_time_label, nullptr},
    {"Dump", nullptr, opt_dump, nullptr},
    {"Dumptitle", nullptr, opt_dump_title, nullptr},
    FLAG("BlackScope", opt_black_scope),
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

Option* program_option_table() { return table; }
