/*
 * Builds and draws the instrument faces: a bitmap area inside a floating window, with buttons,
 * selection panels and text lines placed on it. create_face makes the pair, face_window and
 * is_instrument_face lead from one to the other, and closing the window only hides it. The class
 * init functions start with the base init, so that handlers set afterwards stay in force. The
 * colours in face_colours and the two fonts are shared, the fonts being requested on demand.
 */
#include "instruments/inst_face.h"

#include <cstring>

#include "app/workspace/workspace.h"
#include "gprim/dialog/spin.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/window/window.h"
#include "instruments/instrument.h"
#include "instruments/instrument_table.h"

int show_face_bitmaps = 1;
FaceColours face_colours;

namespace {

void face_destroy(Object* obj) {
  auto* face = static_cast<InstFace*>(obj);
  b_free(face->bitmap);
  face->bitmap = nullptr;
  area_destroy(obj);
}

// The bitmap goes down first and paint draws over it; in the other order the copy would cover what
// paint drew. With show_face_bitmaps at 0, paint still runs.
void face_draw(Area* area, int) {
  auto* face = static_cast<InstFace*>(area);
  if (show_face_bitmaps && face->bitmap) a_copy_bitmap(face, 0, 0, face->bitmap, nullptr);
  if (face->paint) face->paint(face);
}

// What a face's parts clear (the frames of its text lines) takes the
// text-field colour, as the fields themselves.
void face_colours_of(Area*, GPort* port) {
  gp_set_colours(port, face_colours.line, face_colours.text_field);
}

void face_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = face_destroy;
  static_cast<AreaClass*>(rec)->draw = face_draw;
  static_cast<AreaClass*>(rec)->colours = face_colours_of;
}

// The icon of the instrument whose face the window holds, while it shows.
Area* icon_of_face_window(Object* window) {
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    Instrument* in = instrument_at(i);
    if (in && face_window(in->face) == window) return a_disp(in) ? in : nullptr;
  }
  return nullptr;
}

// Closing a face window hides it; the face lives until the program ends.
void face_window_close(Object* window, void*) {
  auto* win = static_cast<Area*>(window);
  if (win->flags & A_HIDDEN) return;
  // sgroup hides the face, zooming into the icon when there is one.
  sgroup(win, icon_of_face_window(window));
}

// Refreshes every spin field under area from its variable.
void refresh_spins(Area* area) {
  for (Area* c = area->children; c; c = static_cast<Area*>(c->next)) {
    if (o_is_a(c, &CSpin_class)) cspin_update(static_cast<CSpin*>(c));
    refresh_spins(c);
  }
}

void bevel(Button* b, const Rect& r, int top_left, int bottom_right) {
  // The far corner is inclusive: a rect at 0, 0 of 20 by 12 has x1 = 19 and y1 = 11.
  const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
  a_line(b, r.x, y1, x1, y1, pen_colour(top_left));  // top (y upward)
  a_line(b, r.x, r.y, r.x, y1, pen_colour(top_left));
  a_line(b, r.x, r.y, x1, r.y, pen_colour(bottom_right));
  a_line(b, x1, r.y, x1, y1, pen_colour(bottom_right));
}

void button_class_init_inst(ClassRec* rec) { button_class_init(rec); }

// Paints nothing itself: it sets A_ON from the selection variable, so a choice changed elsewhere
// is picked up at the panel's next draw. With *selection at 2, the button of value 2 gets the flag
// and the others lose it; without a variable they all lose it.
void panel_draw(Area* area, int) {
  auto* panel = static_cast<InstButtonPanel*>(area);
  for (Area* c = panel->children; c; c = static_cast<Area*>(c->next)) {
    if (!o_is_a(c, &Button_class)) continue;
    if (panel->selection && *panel->selection == static_cast<Button*>(c)->value) c->flags |= A_ON;
    else c->flags &= ~A_ON;
  }
}

void panel_class_init(ClassRec* rec) {
  ButtonPanel_class.init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->draw = panel_draw;
}

}  // namespace

AreaClass InstFace_class = {{&Area_class, face_class_init, sizeof(InstFace), "InstFace", nullptr,
                             nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
AreaClass InstButton_class = {{&Button_class, button_class_init_inst, sizeof(InstButton),
                               "InstButton", nullptr, nullptr, nullptr, nullptr, 0},
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};
AreaClass InstButtonPanel_class = {{&ButtonPanel_class, panel_class_init, sizeof(InstButtonPanel),
                                    "InstButtonPanel", nullptr, nullptr, nullptr, nullptr, 0},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
XlineClass InstXline_class = {{{&Xline_class, inst_xline_class_init, sizeof(InstXline), "InstXline",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr},
                              nullptr,
                              nullptr,
                              nullptr};

// Also serves as the base init of the word and pattern lines, which call it and then replace draw
// and event.
void inst_xline_class_init(ClassRec* rec) {
  xline_class_init(rec);
  auto* c = static_cast<XlineClass*>(rec);
  c->colours = face_colours_of;
  c->draw = inst_xline_draw;
}

// Fill, text and cursor go in this order, since the fill would wipe out the other two. Lines may
// share one cursor, so it is drawn only by the line it currently belongs to, and only while lit.
// Mode 0 draws nothing.
void inst_xline_draw(Area* area, int mode) {
  if (mode == 0) return;
  auto* line = static_cast<InstXline*>(area);
  Rect all{0, 0, line->rect.w, line->rect.h};
  a_fill_rect(line, &all, pen_colour(face_colours.text_field));
  xline_draw_text(line, pen_colour(face_colours.line));
  Xcursor* c = line->cursor;
  if (c && c->line == line && c->lit) {
    if (c->draw) c->draw(c);
    else a_fill_rect(line, &c->rect, PEN_INVERT);
  }
}

// Requested at the first use and held until release_face_fonts.
Font* g_face_font = nullptr;
Font* g_readout_font = nullptr;

// A failed request leaves null, so the next call tries again and callers must cope with a null
// font.
Font* face_font() {
  if (!g_face_font) g_face_font = f_parse("Helv,8");
  return g_face_font;
}

Font* face_spin_font() { return face_font(); }

// Falls back to the face font when the readout font cannot be had, and asks for it again at the
// next call.
Font* readout_font() {
  if (!g_readout_font) g_readout_font = f_req("vyr.fnt", 0, 0);
  return g_readout_font ? g_readout_font : face_font();
}

// Clearing each pointer makes the next use request the font anew instead of returning a released
// one.
void release_face_fonts() {
  for (Font** f : {&g_face_font, &g_readout_font}) {
    if (*f) f_free(*f);
    *f = nullptr;
  }
}

// Takes over the bitmap even on failure: it is freed directly while no face exists, and through
// o_free and face_destroy once the face holds it, so the caller must not free it. The face gets
// the bitmap's exact size.
InstFace* create_face(Area* parent, Bitmap* bitmap, const char* title) {
  if (!bitmap) return nullptr;
  Rect r{0, 0, bitmap->width, bitmap->height};
  auto* face = static_cast<InstFace*>(a_create(&InstFace_class, parent, &r));
  if (!face) {
    b_free(bitmap);
    return nullptr;
  }
  face->bitmap = bitmap;
  face->flags |= A_OPAQUE;
  a_show(face);
  Window* win = win_create(&Window_class, face, WF_FLOAT | WF_SYSBOX | WF_CAPTION);
  if (!win) {
    o_free(face);
    return nullptr;
  }
  win_set_title(win, title);
  win_set_close(win, face_window_close);
  return face;
}

Window* face_window(InstFace* face) {
  return face && face->parent && win_is_a(face->parent) ? static_cast<Window*>(face->parent)
                                                        : nullptr;
}

void RedrawFace(InstFace* face) {
  if (!face) return;
  a_damage_all(face);
  refresh_spins(face);
}

int is_instrument_face(Area* area) {
  if (!area) return 0;
  if (win_is_a(area)) area = static_cast<Window*>(area)->content;
  return area && o_is_a(area, &InstFace_class);
}

// Takes a face or its window and hides the window, or the face itself when it has no parent. Other
// areas return 0 untouched.
int hide_instrument_face(Area* area) {
  if (!is_instrument_face(area)) return 0;
  Area* win = win_is_a(area) ? area : area->parent;
  a_hide(win ? win : area);
  return 1;
}

void inst_button_draw(Button* b) {
  Rect all{0, 0, b->rect.w, b->rect.h};
  const bool on = (b->flags & A_ON) != 0;
  a_fill_rect(b, &all, pen_colour(face_colours.button));
  // Rows alternate their start: y = 1 begins at x = 2 and y = 2 at x = 1, giving a chequer that
  // leaves the outermost pixels to the bevel.
  if (on) {
    // The pressed pattern: every other pixel in the dark colour.
    for (int y = 1; y < all.h - 1; ++y)
      for (int x = 1 + (y & 1); x < all.w - 1; x += 2)
        a_line(b, x, y, x, y, pen_colour(face_colours.dark));
  }
  const int light = on ? face_colours.dark : face_colours.light;
  const int dark = on ? face_colours.light : face_colours.dark;
  bevel(b, all, light, dark);
  // With equal light and dark colours, swapping them shows nothing, so a second bevel one pixel
  // further in marks the on state. A button two pixels wide has no room for it and goes without.
  if (on && face_colours.light == face_colours.dark) {
    Rect inner{1, 1, all.w - 2, all.h - 2};
    if (inner.w > 0 && inner.h > 0) bevel(b, inner, light, dark);
  }
}

// Drawn at once: the on look is also asked for while the face is being
// painted, and damage made then lost the paint of the face's other buttons.
void inst_button_on_look(Button* b) { inst_button_draw(b); }
