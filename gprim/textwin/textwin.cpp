// Plain text windows around an edit control.
#include "gprim/textwin/textwin.h"

#include "gprim/core/internal_error.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/dialog_font.h"
#include "platform/ctl_types.h"
#include "platform/user_message.h"

namespace {
constexpr const char* MODULE = "textwin";
constexpr int EDIT_ID = 100;
constexpr int EDIT_MULTILINE = 2, EDIT_NO_BORDER = 4;

CText* edit_of(Window* win) {
  if (!win || !win_is_a(win)) internal_error("", MODULE, __LINE__);
  Area* content = win->content;
  // Takes the first child that is an edit control. A missing content or one without such a child
  // gives null, which the callers handle.
  for (Area* c = content ? content->children : nullptr; c; c = static_cast<Area*>(c->next))
    if (o_is_a(c, &CText_class)) return static_cast<CText*>(c);
  return nullptr;
}

// The control keeps filling the content.
void textwin_resize(Area* content, const Rect* client) {
  win_default_resize(content, client);
  Window* win = win_of(content);
  if (CText* edit = win ? edit_of(win) : nullptr) {
    // The control is placed in the content's own frame, so its origin is 0,0 and only the client's
    // size counts.
    Rect r{0, 0, client->w, client->h};
    ctrl_set_rect(edit, &r);
  }
}
}  // namespace

Window* textwin_create(void*, Area* parent, const Rect* rect, const char* text, const char* title,
                       int flags) {
  if (!parent || !rect) internal_error("", MODULE, __LINE__);
  Area* content = a_create(&Area_class, parent, rect);
  if (!content) return nullptr;
  Window* win = win_create_with_pane(&Window_class, parent, rect, content, flags, title);
  if (!win) {
    // Without a window nothing else owns the content yet. Once the window exists, freeing the
    // window is enough.
    o_free(content);
    return nullptr;
  }
  Rect inner{0, 0, rect->w, rect->h};
  CText* edit = ctext_create(content, &inner, EDIT_ID, nullptr, text ? text : "", nullptr, nullptr,
                             EDIT_MULTILINE | EDIT_NO_BORDER);
  if (!edit) {
    o_free(win);
    return nullptr;
  }
  win->resize = textwin_resize;
  if (flags & WF_SYSBOX) win_set_close(win, win_close_free);
  a_show(win);
  return win;
}

const char* textwin_text(Window* win) {
  CText* edit = edit_of(win);
  return edit ? ctext_get(edit) : "";
}

void textwin_fit(Window* win) {
  CText* edit = edit_of(win);
  if (!edit || !win->content) return;
  HWND h = ctrl_hwnd(edit);
  int lines = 1;
  // Only a multi-line control with a window handle is asked for its line count; anything else
  // counts as one line.
  if (h && (edit->style & ES_MULTILINE)) lines = (int)SendMessageA(h, EM_GETLINECOUNT, 0, 0);
  if (lines < 1) lines = 1;
  Font* font = edit->font ? edit->font : dlg_metrics().font;
  // The font's line height is preferred, with its plain height as the fallback when that is not
  // positive.
  const int line_h = font ? (font->line_height > 0 ? font->line_height : font->height) : 0;
  const int leading = font ? font->leading : 0;
  // For example, 3 lines of 16 with a leading of 2 need 50. A content 40 high then gives a delta
  // of 10, so the window gets 10 higher and its y drops by 10.
  const int client_h = lines * line_h + leading;
  // Only the difference is applied to the outer rect, so the height of the frame and title need
  // not be known here.
  const int delta = client_h - win->content->rect.h;
  if (!delta) return;
  // The window keeps its top edge (y grows upward).
  Rect r = win->rect;
  r.h += delta;
  r.y -= delta;
  win_move(win, &r);
}
