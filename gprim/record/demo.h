// The input recorder and player: while recording, every real input event is
// also written to a recording file (rec_file.h); while playing, the events
// come from such a file, paced to their recorded times, with note windows
// shown where the recording has them. Both work as the reader's raw-event
// hook (i_set_hook).
#pragma once

#include <cstdint>

#include "gprim/area/event.h"

struct Option;

// Option targets ("DE", "DQ", "DL", "DT", "PT", "DW", "DC"); the
// application's option table names them.
extern int32_t demo_edit_mode;  // DE: playback writes a new copy; notes stay until closed
extern int32_t demo_quit_mode;  // DQ: Escape asks to end; the program ends with the playback
extern int32_t demo_loop_mode;  // DL: playback starts again at the end (not in edit mode)
extern int32_t demo_end_minutes;  // DT: the program ends this long after the playback ended
extern int32_t demo_min_minutes;  // PT: a playback ending sooner than this ends the program
extern int32_t demo_note_wait;  // DW: seconds a note waits (0: until a click or key)
extern int16_t demo_note_colour;  // DC: background of notes (-1: the default)

// Parsers of the "Record" and "Play" options: start recording or playing
// the named file (target unused).
int demo_opt_record(void* target, char* value);
int demo_opt_play(void* target, char* value);

// The application's texts: the question whether to end the program
// (Escape in quit mode) and the time-out message (DT).
void demo_set_texts(const char* ask_quit, const char* time_out);

// Stops any recording or playback and starts recording into the file; 0
// (with a message) when it cannot be created.
int demo_record(const char* name);
// Opens, checks and starts playing the file; 0 (with a message saying why)
// when it is missing or refused. In quit mode a refused file ends the
// program.
int demo_play(const char* name);
// demo_play's check and start; with run set, a modal loop runs on the root
// area until the playback ends.
int demo_open(const char* name, int run);
// Ends recording or playback.
void demo_stop();
// The program's synchronisation point.
void demo_sync();

// 0 idle, 1 recording, 2 playing.
int demo_mode();

// Key codes the input translation never makes, free for the recorder's
// own keys.
constexpr int DEMO_KEY_NOTE = 1085;  // open a note
constexpr int DEMO_KEY_PAUSE = 1069;  // pause until the next key
constexpr int DEMO_KEY_ESCAPE = 27;
// The real keys that start them while recording or playing: Ctrl+F11 and
// Ctrl+F12.
constexpr int DEMO_REAL_KEY_NOTE = 0x800 + 0x100 + 0x7A;
constexpr int DEMO_REAL_KEY_PAUSE = 0x800 + 0x100 + 0x7B;
// DEMO_KEY_NOTE or DEMO_KEY_PAUSE for a key event that asks for one, else 0.
int demo_action_key(const Event& ev);

// The real input under the hook (ip_event unless replaced; tests feed their
// own). NULL puts ip_event back.
void demo_set_source(RawEventHook source);
