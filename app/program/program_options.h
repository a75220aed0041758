// The program's options: the table g_start reads (options file "wvyr.cfg",
// the environment, the INI file and the command line) and the values it
// sets. Colour options of -1 mean the built-in colour.
#pragma once
#include <cstdint>
#include <cstdio>

struct Font;
struct Option;

// The table, ending with a NULL row.
Option* program_option_table();

// Strings (NULL when not given).
extern char* opt_fg;
extern char* opt_bg;
extern char* opt_pal;
extern char* opt_res_file;  // the toolkit's ResFile value
// Flags and numbers.
extern int32_t opt_go, opt_spin, opt_small_font, opt_din, opt_ansi, opt_black_scope;
// Fonts given as descriptions ("Helv,8,B"); NULL when not given.
extern Font* opt_inst_spin_font;
extern Font* opt_std_font;
extern Font* opt_vyr_font;
extern Font* opt_inst_font;
// The file standard output was reopened on by J (empty: "nul").
extern char opt_stdout_file[260];

// The toolkit-side colours the program sets from its options.
extern int16_t C_MenuGrey, C_MenuBG, C_XBG, C_ClipBG, C_SboxBG, C_SboxInd, C_WSel, C_WTitle,
    C_DboxBG, C_DboxBut, C_DboxTxt, C_DboxHi, C_DboxOK, C_DboxCan, C_DboxInf, C_DboxConf,
    C_DboxWarn, C_DboxErr, C_LBox, C_XEnab, C_XDisab;
extern int32_t C_Spin, C_ProgInd;
extern int32_t C_InstFaceRev, C_InstDark, C_ScopeTrace1, C_LightWinRev, C_DarkWinRev, C_DarkWin,
    C_HelpText, C_InstLight, C_Help, C_PartsBin;
extern int32_t C_ScopeGrid, C_ScopeAxis, C_ScopeXhair1, C_ScopeXhair2;

// A "nul" file name is the null device.
const char* program_file_name(const char* name);
