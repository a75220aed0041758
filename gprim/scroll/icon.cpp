// Icons: a bitmap that reports presses of either button.
#include "gprim/area/event.h"
#include "gprim/draw/bitmap.h"
#include "gprim/scroll/margin.h"

namespace {
void icon_destroy(Object* obj) {
  auto* icon = static_cast<Icon*>(obj);
  if (!(icon->flags & A_ON)) {
    if (icon->picture) b_free(icon->picture);
    // One bitmap may serve as both picture and second, so the comparison keeps it from being freed
    // twice.
    if (icon->second && icon->second != icon->picture) b_free(icon->second);
  }
  icon->picture = icon->second = nullptr;
  area_destroy(obj);
}

void icon_draw(Area* area, int) {
  auto* icon = static_cast<Icon*>(area);
  Bitmap* b = icon->picture;
  // An icon that has just a second bitmap takes its size from it but draws nothing.
  if (!b) return;
  a_paint(area, 1);
  Rect source{0, 0, b->width, b->height};
  if (b_depth(b->kind) == 1) a_stencil(area, 0, 0, b, &source, 3);
  else a_copy_bitmap(area, 0, 0, b, &source);
}

// Replaces the inherited highlight, so highlighting leaves the picture as it is.
void icon_highlight(Area*, int) {}

int icon_event(Area* area, Event* ev) {
  // A press of either button counts as handled even without a click function; other events go to
  // the base class.
  if (ev->type != E_LEFT_DOWN && ev->type != E_RIGHT_DOWN) return area_event(area, ev);
  auto* icon = static_cast<Icon*>(area);
  if (icon->click) icon->click(icon, ev);
  return 1;
}
}  // namespace

AreaClass Icon_class = {
    {&Area_class, icon_class_init, sizeof(Icon), "Icon", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

void icon_class_init(ClassRec* rec) {
  // The base initialiser runs first so that the entries set below have the last word.
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->destroy = icon_destroy;
  rec->clone = method_no_clone;
  c->draw = icon_draw;
  c->highlight = icon_highlight;
  c->event = icon_event;
}

Icon* icon_create(AreaClass* cls, Area* parent, int x, int y, Bitmap* picture, Bitmap* second,
                  IconClickFn click) {
  Bitmap* sized = picture ? picture : second;
  if (!sized) return nullptr;
  Rect r{x, y, sized->width, sized->height};
  auto* icon = static_cast<Icon*>(a_create(cls, parent, &r));
  // On failure the bitmaps stay with the caller, which is why icon_load frees its own.
  if (!icon) return nullptr;
  icon->flags |= A_OPAQUE;
  icon->picture = picture;
  icon->second = second;
  icon->click = click;
  // Shown after the fields are set, since icon_draw reads picture.
  a_show(icon);
  return icon;
}

Icon* icon_load(FILE* stream, Area* parent, IconClickFn click) {
  Bitmap* b = b_load(stream);
  if (!b) return nullptr;
  Icon* icon = icon_create(&Icon_class, parent, 0, 0, b, nullptr, click);
  if (!icon) b_free(b);
  return icon;
}
