// The recorder and the player as raw-event hooks, their options and their
// stop. A recording's header is rewritten with the true length and checksum
// after every record, so a recording cut off by a crash still plays up to
// its last whole record.
#include "gprim/record/demo.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/messages.h"
#include "gprim/record/demo_note.h"
#include "gprim/record/rec_file.h"
#include "gprim/record/rec_writer.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/stop.h"
#include "messages/env_msg.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_msgbox.h"

int32_t demo_edit_mode = 0;
int32_t demo_quit_mode = 0;
int32_t demo_loop_mode = 0;
int32_t demo_end_minutes = 0;
int32_t demo_min_minutes = 0;
int32_t demo_note_wait = 0;
int16_t demo_note_colour = -1;

namespace {
constexpr const char* MODULE = "demo";
constexpr int32_t HOLD_LIMIT_CS = 100;  // longer pauses are shortened to this
constexpr int32_t CS_PER_MINUTE = 6000;
constexpr const char* COPY_NAME = "demo.$$$";

enum Mode { IDLE = 0, RECORDING = 1, PLAYING = 2 };
enum Sync { SYNC_NONE, SYNC_WAITING, SYNC_EARLY };

struct DemoState {
  int mode = IDLE;
  bool stopping = false;
  bool exit_handler = false;
  RawEventHook source = ip_event;
  std::string ask_quit, time_out;
  // The clock of the pacing: never goes backwards.
  int32_t last_raw = 0, offset = 0;
  bool clock_started = false;
  // Recording.
  RecWriter rec;
  int32_t rec_start = 0;
  // Playing.
  std::string name;
  std::vector<uint8_t> data;
  RecCheck check;
  std::vector<RecEntry> entries;
  size_t next = 0;
  int32_t base = 0;
  bool held = false;
  Event held_ev{};
  Event last{};
  Sync sync = SYNC_NONE;
  bool run_loop = false;
  int32_t play_start = 0, play_end = 0;
  RecWriter copy;
  std::string copy_name;
  bool notes_changed = false;
  Rect next_note = {20, 20, 300, 150};
};
DemoState& ds() {
  static DemoState s;
  return s;
}

// Centiseconds that never run backwards: a clock that jumps back (the tick
// count wrapping) counts as no time passing.
int32_t demo_now() {
  DemoState& s = ds();
  int32_t raw = gb_time(nullptr);
  if (s.clock_started && raw < s.last_raw) s.offset += s.last_raw - raw;
  s.clock_started = true;
  s.last_raw = raw;
  return raw + s.offset;
}

void screen_size(int* w, int* h) {
  Area* root = a_root_area();
  if (root) {
    *w = root->rect.w;
    *h = root->rect.h;
  } else {
    *w = GetSystemMetrics(SM_CXSCREEN);
    *h = GetSystemMetrics(SM_CYSCREEN);
  }
}

int16_t clamp16(int32_t v, int32_t lo, int32_t hi) {
  return int16_t(v < lo ? lo : v > hi ? hi : v);
}

void make_null(Event* out) {
  DemoState& s = ds();
  *out = Event{};
  out->type = E_NULL;
  out->x = out->root_x = s.last.root_x;
  out->y = out->root_y = s.last.root_y;
  out->time = gb_time(nullptr);
}

void stop_program() { gb_stop(GB_EXIT_OK); }

void ensure_exit_handler() {
  DemoState& s = ds();
  if (s.exit_handler) return;
  if (on_exit(demo_stop) == 0) s.exit_handler = true;
}

// Asks whether to end the program (Escape in quit mode); ends it on Yes.
void ask_to_quit() {
  DemoState& s = ds();
  if (MessageBoxA(nullptr, s.ask_quit.c_str(), g_app() ? g_app()->title : "",
                  MB_YESNO | MB_ICONQUESTION) == IDYES)
    stop_program();
}

// ---- The recorder's own keys ---------------------------------------------------
// Reads the real input until a key.
void wait_for_key() {
  DemoState& s = ds();
  for (;;) {
    Event ev{};
    s.source(&ev, 0);
    if (ev.type == E_KEY) return;
  }
}

RecRecord note_record(const NoteResult& note, int32_t time) {
  RecRecord rec{};
  rec.type = REC_NOTE;
  rec.detail = int16_t(note.text.size());
  rec.x = int16_t(note.rect.x);
  rec.y = int16_t(note.rect.y);
  rec.dx = int16_t(note.rect.w);
  rec.dy = int16_t(note.rect.h);
  rec.time = time;
  return rec;
}

// A new note, edited at the place of the last one; NULL result text when
// it was closed empty (nothing is kept then).
bool new_note(NoteResult* out) {
  DemoState& s = ds();
  *out = demo_show_note("", s.next_note, true, s.source);
  s.next_note = out->rect;
  // A note's length is a 16-bit count.
  if (out->text.size() > size_t(INT16_MAX)) out->text.resize(size_t(INT16_MAX));
  return !out->text.empty();
}

void record_note(int32_t time) {
  DemoState& s = ds();
  NoteResult note;
  if (!new_note(&note)) return;
  s.rec.write_record(note_record(note, time < 0 ? 0 : time),
                     reinterpret_cast<const uint8_t*>(note.text.data()), note.text.size());
  s.rec.commit();
}

// A note added while playing in the editing mode goes into the copy at
// this place of the recording.
void add_note_to_copy() {
  DemoState& s = ds();
  NoteResult note;
  if (!s.copy.open() || !new_note(&note)) return;
  const int32_t time = s.held ? s.held_ev.time - s.base : demo_now() - s.base;
  s.copy.write_record(note_record(note, time < 0 ? 0 : time),
                      reinterpret_cast<const uint8_t*>(note.text.data()), note.text.size());
  s.notes_changed = true;
}

// ---- Recording ------------------------------------------------------------------
int record_hook(Event* out, int flags) {
  DemoState& s = ds();
  if (s.mode != RECORDING || !s.rec.open())
    internal_error("record hook without a recording", MODULE, __LINE__);
  int r = s.source(out, flags);
  if (out->type == E_KEY && out->detail == DEMO_KEY_ESCAPE) {
    demo_stop();
    make_null(out);
    return 0;
  }
  if (out->type == E_NULL) return r;
  if (int action = demo_action_key(*out)) {
    // Neither the key nor the time it takes goes into the recording.
    int32_t before = demo_now();
    if (action == DEMO_KEY_NOTE) record_note(before - s.rec_start);
    else wait_for_key();
    s.rec_start += demo_now() - before;
    make_null(out);
    return 0;
  }
  int w, h;
  screen_size(&w, &h);
  RecRecord rec{};
  rec.type = out->type;
  rec.detail = out->detail;
  // Positions are kept on the screen (a captured drag can leave it), so the
  // recording passes the player's check.
  rec.x = clamp16(out->root_x, 0, w - 1);
  rec.y = clamp16(out->root_y, 0, h - 1);
  rec.dx = clamp16(out->dx, INT16_MIN, INT16_MAX);
  rec.dy = clamp16(out->dy, INT16_MIN, INT16_MAX);
  int32_t t = out->time - s.rec_start;
  rec.time = t < 0 ? 0 : t;
  rec.modifiers = int16_t(out->modifiers);
  s.rec.write_record(rec, nullptr, 0);
  s.rec.commit();
  return r;
}

// ---- Playing ----------------------------------------------------------------------
void restart_playback() {
  DemoState& s = ds();
  s.next = 0;
  s.held = false;
  s.sync = SYNC_NONE;
  s.base = demo_now();
}

// Delivers the held event when due; else a null event while it waits.
// Pauses longer than the hold limit are shortened to it.
int pace(Event* out) {
  DemoState& s = ds();
  int32_t now = demo_now();
  int32_t due = s.held_ev.time;
  if (now >= due) {
    s.base += now - due;
    *out = s.held_ev;
    out->time = now;
    s.held = false;
    s.last = *out;
    return 1;
  }
  if (due - now > HOLD_LIMIT_CS) {
    int32_t cut = (due - now) - HOLD_LIMIT_CS;
    s.base -= cut;
    s.held_ev.time -= cut;
  }
  make_null(out);
  return 0;
}

void copy_record(const RecEntry& e) {
  DemoState& s = ds();
  if (s.copy.open())
    s.copy.write_record(e.rec, s.data.data() + e.text,
                        e.rec.type == REC_NOTE ? size_t(e.rec.detail) : 0);
}

void show_recorded_note(const RecEntry& e) {
  DemoState& s = ds();
  std::string text(reinterpret_cast<const char*>(s.data.data() + e.text), size_t(e.rec.detail));
  Rect r = {e.rec.x, e.rec.y, e.rec.dx, e.rec.dy};
  int32_t before = demo_now();
  NoteResult res = demo_show_note(text, r, demo_edit_mode != 0, s.source);
  s.base += demo_now() - before;
  if (demo_edit_mode) {
    RecRecord rec = e.rec;
    rec.x = int16_t(res.rect.x);
    rec.y = int16_t(res.rect.y);
    rec.dx = int16_t(res.rect.w);
    rec.dy = int16_t(res.rect.h);
    rec.detail = int16_t(res.text.size());
    if (s.copy.open())
      s.copy.write_record(rec, reinterpret_cast<const uint8_t*>(res.text.data()), res.text.size());
    s.next_note = res.rect;
    if (res.text != text) s.notes_changed = true;
  }
  if (res.escape && demo_quit_mode) ask_to_quit();
}

// The real input is polled once: Escape ends the playback (loop mode: starts
// it again), or in quit mode asks whether to end the program. 1 when the
// playback ended.
int poll_escape(int flags) {
  DemoState& s = ds();
  Event real{};
  s.source(&real, flags & ~I_IDLE);
  if (int action = demo_action_key(real)) {
    // The playback stands still meanwhile.
    int32_t before = demo_now();
    if (action == DEMO_KEY_PAUSE) wait_for_key();
    else if (demo_edit_mode) add_note_to_copy();
    s.base += demo_now() - before;
    if (s.held) s.held_ev.time += demo_now() - before;
    return 0;
  }
  if (real.type != E_KEY || real.detail != DEMO_KEY_ESCAPE) return 0;
  if (demo_quit_mode) {
    ask_to_quit();
    return 0;
  }
  if (demo_loop_mode && !demo_edit_mode) {
    restart_playback();
    return 0;
  }
  demo_stop();
  return 1;
}

int play_hook(Event* out, int flags) {
  DemoState& s = ds();
  if (s.mode != PLAYING) internal_error("play hook while not playing", MODULE, __LINE__);
  if (poll_escape(flags)) {
    make_null(out);
    return 0;
  }
  if (s.held) return pace(out);
  for (;;) {
    if (s.sync == SYNC_WAITING) {
      make_null(out);
      return 0;
    }
    if (s.next >= s.entries.size()) {
      if (demo_loop_mode && !demo_edit_mode && !s.entries.empty()) {
        restart_playback();
        continue;
      }
      demo_stop();
      make_null(out);
      return 0;
    }
    const RecEntry& e = s.entries[s.next++];
    if (e.rec.type == REC_NOTE) {
      show_recorded_note(e);
      if (s.mode != PLAYING) {  // ended while the note was up
        make_null(out);
        return 0;
      }
      continue;
    }
    copy_record(e);
    if (e.rec.type == REC_SYNC) {
      s.sync = s.sync == SYNC_EARLY ? SYNC_NONE : SYNC_WAITING;
      continue;
    }
    Event& ev = s.held_ev;
    ev = Event{};
    ev.type = e.rec.type;
    ev.detail = e.rec.detail;
    ev.x = ev.root_x = e.rec.x;
    ev.y = ev.root_y = e.rec.y;
    ev.dx = e.rec.dx;
    ev.dy = e.rec.dy;
    ev.time = e.rec.time + s.base;
    ev.modifiers = e.rec.modifiers;
    s.held = true;
    return pace(out);
  }
}

// After a playback with "DT": real events pass; the program ends with the
// time-out message once the time is up.
int watch_hook(Event* out, int flags) {
  DemoState& s = ds();
  int r = s.source(out, flags);
  if (demo_now() - s.play_end >= demo_end_minutes * CS_PER_MINUTE) {
    i_set_hook(nullptr);
    show_message(nullptr, s.time_out.c_str());
    stop_program();
  }
  return r;
}

const char* problem_text(RecProblem p) {
  switch (p) {
    case REC_OK: return "";
    case REC_NOT_A_RECORDING: return tk_msg(TK_MSG_REC_NOT_A_RECORDING);
    case REC_WRONG_LENGTH: return tk_msg(TK_MSG_REC_WRONG_LENGTH);
    case REC_WRONG_CHECKSUM: return tk_msg(TK_MSG_REC_WRONG_CHECKSUM);
    case REC_UNKNOWN_TYPE: return tk_msg(TK_MSG_REC_UNKNOWN_TYPE);
    case REC_OFF_SCREEN: return tk_msg(TK_MSG_REC_OFF_SCREEN);
    case REC_NOTE_TOO_LONG: return tk_msg(TK_MSG_REC_NOTE_TOO_LONG);
  }
  return "";
}

void report_refused(const char* name, const RecCheck& c) {
  char reason[256];
  char text[600];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(reason, sizeof reason, problem_text(c.problem), c.record);
  snprintf(text, sizeof text, tk_msg(TK_MSG_REC_REFUSED), name, reason);
#pragma GCC diagnostic pop
  show_message(nullptr, text);
}

bool read_file(const char* name, std::vector<uint8_t>* out) {
  FILE* f = fopen(name, "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

std::string copy_path(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? COPY_NAME : name.substr(0, slash + 1) + COPY_NAME;
}

// Playing in the editing mode: with changed notes the rest of the
// recording goes into the copy, which then replaces the recording;
// without, the copy is dropped.
void finish_copy() {
  DemoState& s = ds();
  if (!s.copy.open()) return;
  if (!s.notes_changed) {
    s.copy.discard();
    return;
  }
  if (s.next < s.entries.size()) {
    size_t from = s.entries[s.next].text - REC_RECORD_SIZE;
    s.copy.write_bytes(s.data.data() + from, s.check.length - from);
  }
  if (!s.copy.close() || rename(s.copy_name.c_str(), s.name.c_str()) != 0) {
    remove(s.copy_name.c_str());
    show_message(nullptr, tk_msg(TK_MSG_REC_CANNOT_CREATE));
  }
}
}  // namespace

// ---- Interfaces ---------------------------------------------------------------------
int demo_action_key(const Event& ev) {
  if (ev.type != E_KEY) return 0;
  const int key = uint16_t(ev.detail);
  if (key == DEMO_KEY_NOTE || key == DEMO_REAL_KEY_NOTE) return DEMO_KEY_NOTE;
  if (key == DEMO_KEY_PAUSE || key == DEMO_REAL_KEY_PAUSE) return DEMO_KEY_PAUSE;
  return 0;
}

void demo_set_source(RawEventHook source) { ds().source = source ? source : ip_event; }

void demo_set_texts(const char* ask_quit, const char* time_out) {
  ds().ask_quit = ask_quit ? ask_quit : "";
  ds().time_out = time_out ? time_out : "";
}

int demo_mode() { return ds().mode; }

int demo_record(const char* name) {
  demo_stop();
  DemoState& s = ds();
  if (!name || !s.rec.create(name)) {
    char text[600];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(text, sizeof text, tk_msg(TK_MSG_REC_CANNOT_CREATE), name ? name : "");
#pragma GCC diagnostic pop
    show_message(nullptr, text);
    return 0;
  }
  ensure_exit_handler();
  s.rec_start = gb_time(nullptr);
  s.mode = RECORDING;
  i_set_hook(record_hook);
  return 1;
}

int demo_play(const char* name) {
  if (demo_edit_mode) ensure_exit_handler();
  return demo_open(name, 0);
}

int demo_open(const char* name, int run) {
  demo_stop();
  DemoState& s = ds();
  if (!name || !read_file(name, &s.data)) {
    RecCheck missing;
    missing.problem = REC_NOT_A_RECORDING;
    report_refused(name ? name : "", missing);
    if (demo_quit_mode) stop_program();
    return 0;
  }
  int w, h;
  screen_size(&w, &h);
  s.check = rec_check(s.data.data(), s.data.size(), w, h);
  if (s.check.problem != REC_OK) {
    report_refused(name, s.check);
    s.data.clear();
    if (demo_quit_mode) stop_program();
    return 0;
  }
  s.entries = rec_entries(s.data.data(), s.check);
  s.name = name;
  if (demo_edit_mode) {
    if (s.copy.open()) internal_error("note copy already open", MODULE, __LINE__);
    s.copy_name = copy_path(s.name);
    s.notes_changed = false;
    if (!s.copy.create(s.copy_name.c_str())) s.copy_name.clear();
  }
  s.play_start = demo_now();
  s.last = Event{};
  restart_playback();
  s.mode = PLAYING;
  i_set_hook(play_hook);
  if (run && a_root_area()) {
    s.run_loop = true;
    e_run(a_root_area());
    s.run_loop = false;
  }
  return 1;
}

void demo_stop() {
  DemoState& s = ds();
  if (s.stopping || s.mode == IDLE) return;
  s.stopping = true;
  int mode = s.mode;
  s.mode = IDLE;
  i_set_hook(nullptr);
  if (mode == RECORDING) {
    if (!s.rec.open()) internal_error("stopping without a stream", MODULE, __LINE__);
    s.rec.close();
    s.stopping = false;
    return;
  }
  finish_copy();
  s.data.clear();
  s.entries.clear();
  s.held = false;
  s.play_end = demo_now();
  if (s.run_loop) e_stop();
  s.stopping = false;
  bool ending = g_stopping();
  if (ending) return;
  if (demo_min_minutes > 0 && s.play_end - s.play_start < demo_min_minutes * CS_PER_MINUTE)
    stop_program();
  if (demo_end_minutes > 0) {
    i_set_hook(watch_hook);
    return;
  }
  if (demo_quit_mode) stop_program();
}

void demo_sync() {
  DemoState& s = ds();
  if (s.mode == RECORDING) {
    RecRecord rec{};
    rec.type = REC_SYNC;
    s.rec.write_record(rec, nullptr, 0);
    s.rec.commit();
  } else if (s.mode == PLAYING) {
    s.sync = s.sync == SYNC_WAITING ? SYNC_NONE : SYNC_EARLY;
  }
}

// A refused file has been reported already: the option itself was taken.
int demo_opt_record(void*, char* value) { return value ? (demo_record(value), 1) : 0; }
int demo_opt_play(void*, char* value) { return value ? (demo_play(value), 1) : 0; }
