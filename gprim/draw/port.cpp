// Drawing ports: creation, nesting of begin and end, the device contexts
// they hold, the y flip onto the device frame, clip and colours, and the
// locks around drawing into bitmaps.
#include "gprim/draw/port.h"

#include "gprim/area/area.h"
#include "gprim/area/cursor.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port_internal.h"
#include "gprim/draw/region.h"
#include "gprim/draw/region_platform.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "gprim/core/toolkit_services.h"

namespace {

constexpr const char* MOD = "gdraw";
constexpr const char* MOD_LOCK = "g_lock";

int dcs_in_use = 0;

// The position of a host area's frame in the root's frame.
void host_position(Area* host, int* x, int* y) {
  *x = *y = 0;
  for (Area* a = host; a && a->parent; a = a->parent) {
    *x += a->rect.x;
    *y += a->rect.y;
  }
}

HWND host_window(Area* host) { return static_cast<HostArea*>(host)->hwnd; }

// Hands the port's clip to its context (device frame of the context).
void apply_clip(GPort* port) {
  if (!port->clip) {
    SelectClipRgn(port->dc, nullptr);
    return;
  }
  HRGN h = rgn_to_platform(port->clip);
  if (!h) internal_error("", MOD, __LINE__);
  // Toolkit y is negated by rgn_to_platform; the device frame counts rows
  // from the top of a frame device_height rows high, and the clip is in the
  // context's device coordinates, which the viewport origin does not move.
  POINT org{0, 0};
  GetViewportOrgEx(port->dc, &org);
  OffsetRgn(h, org.x - port->begin_dx, org.y + port->device_height + port->begin_dy);
  SelectClipRgn(port->dc, h);
  DeleteObject(h);
}

void apply_colours(GPort* port) {
  SetTextColor(port->dc, gp_colour_ref(port, port->foreground));
  SetBkColor(port->dc, gp_colour_ref(port, port->background));
}

}  // namespace

int gp_dc_count() { return dcs_in_use; }

int gp_valid(const GPort* port) {
  return port && port->begin_count >= 0 && port->open_count >= 0 &&
         (port->begin_count == 0 || port->dc != nullptr);
}

COLORREF gp_colour_ref(GPort* port, int index) {
  Bitmap* b = port->bitmap;
  if (b && b->kind == BM_2) return PALETTEINDEX(index ? 15 : 0);
  return PALETTEINDEX(index & 0xFF);
}

GPort* gp_new() { return static_cast<GPort*>(mem_alloc(sizeof(GPort), "GPort")); }

GPort* gp_copy(GPort* port) {
  if (!port) internal_error("", MOD, __LINE__);
  GPort* p = gp_new();
  if (!p) return nullptr;
  p->bitmap = port->bitmap;
  p->area = port->area;
  p->x = port->x + (port->begin_count > 0 ? port->begin_dx : 0);
  p->y = port->y + (port->begin_count > 0 ? port->begin_dy : 0);
  p->foreground = port->foreground;
  p->background = port->background;
  return p;
}

void gp_free(GPort* port) {
  if (!port) return;
  if (port->begin_count > 0) internal_error("", MOD, __LINE__);
  rgn_free(port->clip);
  mem_free(port);
}

void gp_set_clip(GPort* port, Region* clip) {
  if (!port) internal_error("", MOD, __LINE__);
  if (port->clip && port->clip != clip) rgn_free(port->clip);
  port->clip = clip;
  if (port->begin_count > 0) apply_clip(port);
}

void gp_set_colours(GPort* port, int foreground, int background) {
  if (!port) internal_error("", MOD, __LINE__);
  port->foreground = uint16_t(foreground);
  port->background = uint16_t(background);
  if (port->begin_count > 0) apply_colours(port);
}

void gp_park(GPort* holder) {
  if (!holder || !holder->dc || holder->parked) return;
  HBITMAP stand = CreateBitmap(1, 1, 1, 1, nullptr);
  if (!stand) internal_error("", MOD, __LINE__);
  SelectObject(holder->dc, stand);
  holder->parked = stand;
}

void gp_unpark(GPort* holder) {
  if (!holder || !holder->parked) return;
  if (holder->dc && holder->bitmap && holder->bitmap->hbitmap)
    SelectObject(holder->dc, holder->bitmap->hbitmap);
  DeleteObject(holder->parked);
  holder->parked = nullptr;
}

// Selects the port's bitmap into its memory context; a port that had it
// selected gives it up until this one is done.
static void select_port_bitmap(GPort* port) {
  Bitmap* b = port->bitmap;
  if (!b || b == gb_screen_bitmap()) internal_error("", MOD, __LINE__);
  GPort* holder = b->lock;
  if (holder == port) holder = nullptr;
  if (holder) gp_park(holder);
  HBITMAP hb = b_use(b);
  HGDIOBJ old = hb ? SelectObject(port->dc, hb) : nullptr;
  if (!old) {
    gp_unpark(holder);
    internal_error("", MOD, __LINE__);
  }
  if (!port->saved_bitmap) port->saved_bitmap = static_cast<HBITMAP>(old);
  port->prev_lock = holder;
  b->lock = port;
  port->device_height = b->height;
}

// After the port's context has let go of its bitmap: the port it was taken
// from gets it back.
static void hand_back_bitmap(GPort* port, Bitmap* b) {
  GPort* prev = port->prev_lock;
  port->prev_lock = nullptr;
  if (!b || b->lock != port) return;
  b->lock = nullptr;
  if (prev && prev->begin_count > 0 && prev->bitmap == b && prev->parked) {
    gp_unpark(prev);
    b->lock = prev;
  }
}

void gp_begin(GPort* port) {
  if (!port) internal_error("", MOD, __LINE__);
  if (port->begin_count++ > 0) return;
  if (dcs_in_use >= GP_MAX_DCS) {
    port->begin_count--;
    internal_error("", MOD, __LINE__);
  }
  port->begin_dx = port->begin_dy = 0;
  port->dc_window = nullptr;
  POINT vp{0, 0};
  // The target decides: an off-screen bitmap is drawn through a memory
  // context whatever host area the colours chain named.
  bool off_screen = port->bitmap && port->bitmap != gb_screen_bitmap();
  if (!off_screen && !port->area && !port->bitmap) {
    port->begin_count--;
    internal_error("", MOD, __LINE__);
  }
  if (off_screen) {
    port->dc = CreateCompatibleDC(nullptr);
    port->dc_kind = GP_DC_MEMORY;
  } else if (!port->area) {
    // A screen port without a host: the main window's client area fills
    // the screen, so its frame is the screen's.
    port->dc = GetDC(nullptr);
    port->dc_kind = GP_DC_SCREEN;
    port->device_height = gb_screen_bitmap()->height;
  } else {
    Area* host = port->area;
    HWND hwnd = host_window(host);
    int hx, hy;
    host_position(host, &hx, &hy);
    if (host->parent == nullptr) {
      // The root draws on the screen with the origin at the main window's
      // client area; the port's clip alone decides what shows.
      port->dc = GetDC(nullptr);
      port->dc_kind = GP_DC_SCREEN;
      RECT cr{0, 0, 0, 0};
      if (hwnd && GetClientRect(hwnd, &cr)) {
        ClientToScreen(hwnd, &vp);
        port->device_height = cr.bottom - cr.top;
      } else {
        port->device_height = gb_screen_bitmap()->height;
      }
    } else {
      // A toolkit window draws through its own context.
      int ox = 0, oy = 0;
      if (tk_services.window_offset) tk_services.window_offset(host, &ox, &oy);
      hx += ox;
      hy += oy;
      port->dc = hwnd ? GetDC(hwnd) : nullptr;
      port->dc_kind = GP_DC_WINDOW;
      port->dc_window = hwnd;
      RECT cr{0, 0, 0, 0};
      if (hwnd) GetClientRect(hwnd, &cr);
      port->device_height = cr.bottom - cr.top;
    }
    port->begin_dx = hx;
    port->begin_dy = hy;
    port->x -= hx;
    port->y -= hy;
  }
  if (!port->dc) {
    port->begin_count--;
    port->x += port->begin_dx;
    port->y += port->begin_dy;
    port->dc_kind = GP_DC_NONE;
    internal_error("", MOD, __LINE__);
  }
  dcs_in_use++;
  if (port->dc_kind == GP_DC_MEMORY) select_port_bitmap(port);
  // The palette was realised when it was made; realising it again on the
  // screen would repaint the whole screen.
  if (gb_palette) SelectPalette(port->dc, gb_palette, FALSE);
  // The port flips y itself (see gp_dev_y): the context keeps a plain
  // mapping with its origin at the device frame's top-left corner.
  SetMapMode(port->dc, MM_TEXT);
  SetViewportOrgEx(port->dc, vp.x, vp.y, nullptr);
  SetBkMode(port->dc, TRANSPARENT);
  apply_colours(port);
  apply_clip(port);
}

void gp_end(GPort* port) {
  if (!port || port->begin_count <= 0) internal_error("", MOD, __LINE__);
  if (--port->begin_count > 0) return;
  switch (port->dc_kind) {
    case GP_DC_SCREEN: ReleaseDC(nullptr, port->dc); break;
    case GP_DC_WINDOW: ReleaseDC(port->dc_window, port->dc); break;
    case GP_DC_MEMORY:
      // Deleting the context lets go of the bitmap.
      DeleteDC(port->dc);
      port->saved_bitmap = nullptr;
      hand_back_bitmap(port, port->bitmap);
      break;
    default: break;
  }
  dcs_in_use--;
  port->dc = nullptr;
  port->dc_kind = GP_DC_NONE;
  port->dc_window = nullptr;
  port->x += port->begin_dx;
  port->y += port->begin_dy;
  port->begin_dx = port->begin_dy = 0;
}

GPort* gp_open_bitmap(Bitmap* bitmap, GPort* model) {
  if (!bitmap) internal_error("", MOD, __LINE__);
  GPort* p = gp_new();
  if (!p) return nullptr;
  p->bitmap = bitmap;
  if (model) {
    p->foreground = model->foreground;
    p->background = model->background;
  } else {
    p->foreground = uint16_t(b_colours(gb_screen_bitmap()));
    p->background = 0;
  }
  if (!b_use(bitmap)) {
    mem_free(p);
    return nullptr;
  }
  gp_begin(p);
  return p;
}

void gp_close(GPort* port) {
  if (!port) return;
  while (port->begin_count > 0) gp_end(port);
  gp_free(port);
}

void gp_select_bitmap(GPort* port, Bitmap* bitmap) {
  if (!port || !bitmap || port->begin_count <= 0 || port->dc_kind != GP_DC_MEMORY)
    internal_error("", MOD, __LINE__);
  if (bitmap == port->bitmap) return;
  Bitmap* old = port->bitmap;
  GPort* old_prev = port->prev_lock;
  port->bitmap = bitmap;
  select_port_bitmap(port);  // our context lets go of the old bitmap here
  GPort* new_prev = port->prev_lock;
  port->prev_lock = old_prev;
  hand_back_bitmap(port, old);
  port->prev_lock = new_prev;
  apply_colours(port);
  apply_clip(port);
}

void g_lock(Bitmap* bitmap) {
  if (!bitmap) internal_error("", MOD_LOCK, __LINE__);
  if (bitmap == gb_screen_bitmap()) t_shape_push(T_SHAPE_NONE);
}

void g_unlock(Bitmap* bitmap) {
  if (!bitmap) internal_error("", MOD_LOCK, __LINE__);
  if (bitmap == gb_screen_bitmap()) t_shape_pop();
}
