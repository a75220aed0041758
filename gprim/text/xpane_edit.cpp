// The text pane's clipboard commands, the undo and redo of a cut, the entry
// points of the toolkit's edit commands and the text edit menu.
#include <algorithm>
#include <cstring>

#include "gprim/clip/clip.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/menu/menu.h"
#include "gprim/text/xpane_internal.h"
#include "gprim/undo/undo.h"
#include "messages/env_msg.h"

namespace {

// The text a cut removed, kept with its undo step: the clipboard may hold
// something else by the time the cut is undone.
struct CutText : Object {
  // Owned by this record: cut_text_destroy frees it, so the caller must not free it once it is
  // stored here.
  char* text;
};

void cut_text_destroy(Object* obj) {
  auto* c = static_cast<CutText*>(obj);
  mem_free(c->text);
  c->text = nullptr;
  object_destroy(obj);
}

// The base slots are filled in first and then overwritten; the other order would lose both.
// Cloning is refused because two records holding the same pointer would free it twice.
void cut_text_class_init(ClassRec* rec) {
  object_class_init(rec);
  rec->destroy = cut_text_destroy;
  rec->clone = method_no_clone;
}

ClassRec CutText_class = {&Object_class,
                          cut_text_class_init,
                          sizeof(CutText),
                          "XCutText",
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          0};

bool has_clipboard() { return clip_area() != nullptr; }
bool has_selection(XPane* pane) { return pane->sel.start < pane->sel.end; }

// Line ends of other programs become the pane's '\n'.
void normalise_line_ends(char* text) {
  // Works in place, since the output never gets ahead of the input: "a\r\nb\rc" (6 characters)
  // becomes "a\nb\nc" (5).
  char* out = text;
  for (const char* in = text; *in; ++in) {
    if (*in == '\r') {
      *out++ = '\n';
      // The line feed of a pair is skipped, or one line end would become two.
      if (in[1] == '\n') ++in;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
}

void undo_cut(Undo* undo);
void redo_cut(Undo* undo);

// Records the step for the pane (the previous step goes); nothing without
// memory (the change itself stands).
void record_step(XPane* pane, int message, UndoFn fn, int offset, int length, char* text) {
  // Takes over text on every path: it ends up in the step or is freed here, so callers must not
  // touch it afterwards.
  Undo* u = undo_create(pane, tk_msg(message), fn);
  CutText* kept = text ? static_cast<CutText*>(o_new(&CutText_class)) : nullptr;
  // A missing record counts as a failure only when there was text to keep; a redo step passes
  // none.
  if (!u || (text && !kept)) {
    mem_free(text);
    o_free(kept);
    o_free(u);
    return;
  }
  if (kept) kept->text = text;
  u->owned = kept;
  u->data[0] = offset;
  u->data[1] = length;
  undo_set(u);
}

// Undoing a cut puts the text back where it was and selects it.
void undo_cut(Undo* undo) {
  auto* pane = static_cast<XPane*>(undo->target);
  auto* kept = static_cast<CutText*>(undo->owned);
  if (!kept || !kept->text) return;
  // The text may have become shorter since the cut: offset 12 in a text of 9 characters becomes 9.
  const int at = std::min<int>(static_cast<int>(undo->data[0]), pane->text->length);
  // An empty selection makes the replacement a pure insertion.
  xpane_select(pane, {at, at});
  if (!xpane_replace(pane, kept->text)) return;
  // Measured before record_step, which replaces the current step; neither undo nor kept is read
  // after that.
  const int length = static_cast<int>(strlen(kept->text));
  xpane_set_selection(pane, {at, at + length});
  // With the anchor at the start, extending the selection by keyboard moves its end.
  pane->anchor = at;
  // No text is kept for the redo, because the cut it runs copies the range afresh.
  record_step(pane, TK_MSG_REDO_CUT, redo_cut, at, length, nullptr);
}

// Redoing cuts the same range again.
void redo_cut(Undo* undo) {
  auto* pane = static_cast<XPane*>(undo->target);
  const int at = std::min<int>(static_cast<int>(undo->data[0]), pane->text->length);
  // Offset 4 and length 5 in a text of 7 give 4..7. If nothing is left the range is empty and
  // xpane_cut does nothing.
  const int end = std::min<int>(at + static_cast<int>(undo->data[1]), pane->text->length);
  xpane_select(pane, {at, end});
  // Running the ordinary cut also refills the clipboard and records a new undo step, so undo and
  // redo can alternate.
  xpane_cut(pane);
}

int copy_selection(XPane* pane) {
  char* text = xpane_copy_range(pane, pane->sel);
  if (!text) return 0;
  const int ok = clip_put_text(text);
  mem_free(text);
  return ok;
}

// The rows use the same test as xpane_edit_command's query, so the menu and the dispatch agree.
void update_row(MenuSpec* row, XEditCommand command) {
  menu_item_enable(row, xpane_edit_enabled(command));
}
void update_cut(MenuSpec* row, void*, MenuItem*) { update_row(row, XEDIT_CUT); }
void update_copy(MenuSpec* row, void*, MenuItem*) { update_row(row, XEDIT_COPY); }
void update_paste(MenuSpec* row, void*, MenuItem*) { update_row(row, XEDIT_PASTE); }
void update_clear(MenuSpec* row, void*, MenuItem*) { update_row(row, XEDIT_CLEAR); }
void update_all(MenuSpec* row, void*, MenuItem*) { update_row(row, XEDIT_SELECT_ALL); }
void run_cut(MenuSpec*, void*, MenuItem*) { xpane_edit_cut(); }
void run_copy(MenuSpec*, void*, MenuItem*) { xpane_edit_copy(); }
void run_paste(MenuSpec*, void*, MenuItem*) { xpane_edit_paste(); }
void run_clear(MenuSpec*, void*, MenuItem*) { xpane_edit_clear(); }
void run_all(MenuSpec*, void*, MenuItem*) { xpane_edit_select_all(); }

// A shared static table, closed by the MK_END row; xpane_edit_menu hands out this table itself,
// not a copy.
MenuSpec edit_menu[] = {
    {MK_COMMAND, nullptr, 91, 149, update_cut, run_cut, {nullptr}, nullptr},
    {MK_COMMAND, nullptr, 92, 150, update_copy, run_copy, {nullptr}, nullptr},
    {MK_COMMAND, nullptr, 93, 151, update_paste, run_paste, {nullptr}, nullptr},
    {MK_COMMAND, nullptr, 94, 152, update_clear, run_clear, {nullptr}, nullptr},
    {MK_COMMAND, nullptr, 95, 153, update_all, run_all, {nullptr}, nullptr},
    {MK_END, nullptr, 0, 0, nullptr, nullptr, {nullptr}, nullptr},
};

}  // namespace

void xpane_cut(XPane* pane) {
  if (!pane || !has_clipboard() || !has_selection(pane)) return;
  char* kept = xpane_copy_range(pane, pane->sel);
  // A text that could not be kept or put on the clipboard is not removed.
  if (!kept || !clip_put_text(kept)) {
    mem_free(kept);
    return;
  }
  // Read before the replacement, which changes the selection.
  const int at = pane->sel.start;
  const int length = pane->sel.end - pane->sel.start;
  // On a refusal the text stays in the pane, though the clipboard already holds the copy.
  if (!xpane_replace(pane, "")) {
    mem_free(kept);
    return;
  }
  record_step(pane, TK_MSG_UNDO_CUT, undo_cut, at, length, kept);
}

void xpane_copy(XPane* pane) {
  if (!pane || !has_clipboard() || !has_selection(pane)) return;
  copy_selection(pane);
}

// Needs no selection: with an empty one the text goes in at the caret.
void xpane_paste(XPane* pane) {
  if (!pane || !has_clipboard()) return;
  char* text = clip_get_text();
  if (!text) return;
  normalise_line_ends(text);
  xpane_replace(pane, text);
  mem_free(text);
}

// Works without a clipboard and records no step. An earlier cut's step is dropped since its offset
// may no longer fit: after a cut at 10, clearing 0..4 would move that place to 6.
void xpane_clear(XPane* pane) {
  if (!pane || !has_selection(pane)) return;
  if (xpane_replace(pane, "")) undo_forget(pane);
}

XPane* xpane_focused() {
  Area* f = focus_get();
  return f && o_is_a(f, &XPane_class) ? static_cast<XPane*>(f) : nullptr;
}

namespace {
// The null result is passed straight to the commands, which return at once on it.
XPane* active_pane() {
  XPane* pane = xpane_focused();
  return pane && pane->active ? pane : nullptr;
}
}  // namespace

void xpane_edit_cut() { xpane_cut(active_pane()); }
void xpane_edit_copy() { xpane_copy(active_pane()); }
void xpane_edit_paste() { xpane_paste(active_pane()); }
void xpane_edit_clear() { xpane_clear(active_pane()); }
// Needs only the focus, not an active pane, unlike the other four; xpane_edit_enabled makes the
// same distinction.
void xpane_edit_select_all() {
  if (XPane* pane = xpane_focused()) xpane_select_all(pane);
}

int xpane_edit_enabled(XEditCommand command) {
  XPane* pane = active_pane();
  switch (command) {
    case XEDIT_CUT:
    case XEDIT_COPY: return pane && has_selection(pane) && has_clipboard();
    case XEDIT_PASTE: {
      if (!pane || !has_clipboard()) return 0;
      // Fetches the clipboard text just to learn whether there is any; the pointer is only
      // compared with null after the free.
      char* text = clip_get_text();
      mem_free(text);
      return text != nullptr;
    }
    case XEDIT_CLEAR: return pane && has_selection(pane);
    case XEDIT_SELECT_ALL: return xpane_focused() != nullptr;
  }
  return 0;
}

MenuSpec* xpane_edit_menu() { return edit_menu; }

// The low four bits pick the command and 0x10 turns it into a question: 0x02 pastes, 0x12 asks
// whether paste can run. The answer 1 to a command means it was dispatched, not that the text
// changed.
int xpane_edit_command(Area* area, int command) {
  if (!area || !o_is_a(area, &XPane_class)) return -1;
  // The commands act on the focused pane; another pane takes none.
  if (static_cast<XPane*>(area) != xpane_focused()) return 0;
  const int which = command & 0x0F;
  // Rejects 5 to 15, which would otherwise fall into the default case and select everything.
  if (which > XEDIT_SELECT_ALL) return 0;
  if (command & 0x10) return xpane_edit_enabled(static_cast<XEditCommand>(which));
  switch (which) {
    case XEDIT_CUT: xpane_edit_cut(); break;
    case XEDIT_COPY: xpane_edit_copy(); break;
    case XEDIT_PASTE: xpane_edit_paste(); break;
    case XEDIT_CLEAR: xpane_edit_clear(); break;
    default: xpane_edit_select_all(); break;
  }
  return 1;
}
