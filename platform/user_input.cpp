// The input path: raw mouse and key input is queued with the key state of
// its moment and turned into window messages when the queue reaches it (hit
// testing, WM_SETCURSOR, mouse activation and double clicks happen then, as
// the windows stand at that time). Key state and ToAscii live here too.
#include "platform/user_window.h"
#include "platform/user_input.h"
#include "platform/kernel_misc.h"
#include "platform/screen.h"
#include "platform/user_cursor.h"
#include "platform/user_focus.h"
#include "platform/user_keyboard.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

namespace {
// One queued input on its way to becoming a window message. It waits raw, is marked converting
// while its handlers run, then becomes converted with either msg filled in or dropped set.
// user_input_take does this lazily, so a click queued behind another input is hit tested against
// the windows that the earlier one left behind.
struct RawInput {
  enum Kind { MOVE, BUTTON, WHEEL, KEY } kind;
  POINT pt;
  DWORD time;
  int button = 0;
  bool down = false;
  int wheel = 0;
  UINT vk = 0, scan = 0;
  bool extended = false, repeat = false;
  BYTE keys[256];  // key state right after this input
  // A converted entry may stay queued when a filter skips it or a peek leaves it, and its messages
  // are not sent again. A dropped entry has no message and is erased when the scan reaches it.
  bool converted = false, dropped = false;
  bool converting = false;  // its messages (hit test, activation) are being sent
  // Finds the entry again after conversion, when its index in the queue may have changed.
  uint64_t id = 0;
  MSG msg{};
};
}  // namespace

namespace {
// The last unpaired press of one button, compared with the next press to detect a double click.
// The client flag keeps a press on the frame from pairing with one inside the window.
struct ClickMemory {
  HWND hwnd = nullptr;
  bool client = false;
  DWORD time = 0;
  POINT pt{0, 0};
  bool valid = false;
};
}  // namespace

namespace {
struct InputState {
  std::deque<RawInput> queue;
  // State as of the newest input fed in, whether or not the program has seen it. GetAsyncKeyState
  // reads it.
  BYTE async_keys[256] = {};
  // State as of the input the program last took, so it lags behind async_keys while input is
  // queued. GetKeyState and GetKeyboardState read it.
  BYTE sync_keys[256] = {};
  POINT pointer{0, 0};
  ClickMemory last_down[3];
  uint64_t next_id = 1;
};
}  // namespace

InputState& st() {
  static InputState s;
  return s;
}

// This table and the message tables below are indexed by UserButton, so all of them must keep the
// order left, right, middle.
const UINT button_vk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
const UINT client_down[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT client_up[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const UINT client_dbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
const UINT nc_down[3] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
const UINT nc_up[3] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCMBUTTONUP};
const UINT nc_dbl[3] = {WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, WM_NCMBUTTONDBLCLK};

WPARAM mk_flags(const BYTE* k) {
  WPARAM f = 0;
  if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Appends an entry stamped with the current pointer and tick count. Callers must update the
// pointer and async_keys first, then fill in the remaining fields and call snapshot, because keys
// is still zero here.
RawInput& push(RawInput::Kind kind) {
  InputState& s = st();
  RawInput r{};
  r.kind = kind;
  r.pt = s.pointer;
  r.time = GetTickCount();
  r.id = s.next_id++;
  s.queue.push_back(r);
  return s.queue.back();
}

void snapshot(RawInput& r) { memcpy(r.keys, st().async_keys, 256); }

// ---- hit testing --------------------------------------------------------------

// The window that takes a mouse message at pt among the children of parent
// (front to back), asking each with WM_NCHITTEST; HTTRANSPARENT passes the
// point on to what lies below. A disabled child passes it to its parent; a
// disabled top-level window blocks it (reported through *blocked).
Wnd* hit_among(Wnd* parent, POINT pt, LRESULT* hit, Wnd** blocked) {
  // Handles are copied because a WM_NCHITTEST handler may create, destroy or reorder windows,
  // which would upset a loop over the live child list. For the same reason the window is looked up
  // again after each send.
  std::vector<HWND> order;
  for (Wnd* c : parent->children) order.push_back(c->hwnd);
  for (HWND h : order) {
    Wnd* c = user_wnd(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    RECT wr = user_window_screen_rect(c);
    if (!PtInRect(&wr, pt)) continue;
    // For a disabled child, blocked stays null, so the calling level goes on to ask the parent
    // itself. A disabled top-level window sets blocked, which ends the search at every level.
    if (c->style & WS_DISABLED) {
      if (!user_is_child(c)) *blocked = c;
      return nullptr;
    }
    RECT cr = user_client_screen_rect(c);
    if (PtInRect(&cr, pt)) {
      Wnd* inner = hit_among(c, pt, hit, blocked);
      // With neither a hit nor a block, no descendant took the point, and c is asked next.
      if (inner || *blocked) return inner;
      if (!(c = user_wnd(h))) continue;
    }
    LRESULT ht = user_send(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (!(c = user_wnd(h))) continue;
    if (ht == HTTRANSPARENT) continue;
    *hit = ht;
    return c;
  }
  return nullptr;
}

// Descends by rectangles alone, without sending messages, and ignores WS_DISABLED, since it is
// used below a window that is already disabled. Returns w itself when no visible child contains
// the point.
Wnd* deepest_visible(Wnd* w, POINT pt) {
  for (Wnd* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT r = user_window_screen_rect(c);
    if (PtInRect(&r, pt)) return deepest_visible(c, pt);
  }
  return w;
}

bool within_double_click(const ClickMemory& m, HWND hwnd, bool client, const RawInput& r) {
  if (!m.valid || m.hwnd != hwnd || m.client != client) return false;
  // Unsigned subtraction keeps the interval right when the tick count wraps past zero. An interval
  // equal to the double-click time is already too long.
  if (r.time - m.time >= GetDoubleClickTime()) return false;
  // The metrics give the full size of a box centred on the first press, so half is allowed to
  // either side: a width of 4 accepts a shift of up to 2 pixels.
  int hx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, hy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  return std::abs(r.pt.x - m.pt.x) <= hx && std::abs(r.pt.y - m.pt.y) <= hy;
}

// Fills r.msg or sets r.dropped. The order for an uncaptured press is hit test, WM_MOUSEACTIVATE,
// activation, WM_SETCURSOR, then the choice of message. Any of these sends can destroy the target,
// so it is looked up again by handle after them.
void convert_mouse(RawInput& r) {
  InputState& s = st();
  // The message reported in the high word of WM_SETCURSOR and WM_MOUSEACTIVATE. It is the client
  // form even when the hit turns out to be on the frame.
  UINT set_cursor_msg = WM_MOUSEMOVE;
  if (r.kind == RawInput::BUTTON)
    set_cursor_msg = r.down ? client_down[r.button] : client_up[r.button];
  if (r.kind == RawInput::WHEEL) {
    // The wheel follows the keyboard focus, not the pointer, and falls back to the active window.
    // No hit test is made and the capture is not consulted.
    Wnd* t = user_wnd(GetFocus());
    if (!t) t = user_wnd(GetActiveWindow());
    if (!t) {
      r.dropped = true;
      return;
    }
    r.msg.hwnd = t->hwnd;
    r.msg.message = WM_MOUSEWHEEL;
    // Keys go in the low word and the signed delta in the high word: -120 with Shift held gives
    // 0xFF880004. The position below stays in screen coordinates.
    r.msg.wParam = MAKEWPARAM((WORD)mk_flags(r.keys), (WORD)(short)r.wheel);
    r.msg.lParam = MAKELPARAM(r.pt.x, r.pt.y);
    return;
  }
  // With a capture, hit testing, mouse activation and WM_SETCURSOR are all skipped. hit keeps
  // HTCLIENT, so the window gets a client message even when the pointer is outside it.
  Wnd* target = user_wnd(GetCapture());
  LRESULT hit = HTCLIENT;
  if (!target) {
    Wnd* blocked = nullptr;
    target = hit_among(user_desktop(), r.pt, &hit, &blocked);
    if (!target) {
      if (blocked) {
        // A disabled window (its modal dialog runs): the window under the
        // pointer hears of it through WM_SETCURSOR with HTERROR only.
        Wnd* w = deepest_visible(blocked, r.pt);
        user_send(w, WM_SETCURSOR, (WPARAM)w->hwnd,
                  MAKELPARAM((WORD)(short)HTERROR, set_cursor_msg));
      } else {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      }
      r.dropped = true;
      return;
    }
    HWND th = target->hwnd;
    bool eat = false;
    if (r.kind == RawInput::BUTTON && r.down) {
      Wnd* top = user_top_level(target);
      // A child is asked even when its top-level window is already active; a top-level target is
      // asked only when it is not active.
      if (top && (top->hwnd != GetActiveWindow() || user_is_child(target))) {
        HWND top_h = top->hwnd;  // the handler may destroy it
        LRESULT ma = user_send(target, WM_MOUSEACTIVATE, (WPARAM)top_h,
                               MAKELPARAM((WORD)(short)hit, set_cursor_msg));
        // A result of 0 counts as MA_ACTIVATE. The active window is compared again because the
        // handler may have activated the window itself.
        if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && (top = user_wnd(top_h)) &&
            top_h != GetActiveWindow())
          user_activate(top, WA_CLICKACTIVE);
        eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
      }
    }
    if (!(target = user_wnd(th))) {
      r.dropped = true;
      return;
    }
    user_send(target, WM_SETCURSOR, (WPARAM)th, MAKELPARAM((WORD)(short)hit, set_cursor_msg));
    // An eaten press is dropped only here, after WM_SETCURSOR, so the cursor is still updated. It
    // also never reaches last_down and cannot begin a double click.
    if (!(target = user_wnd(th)) || eat) {
      r.dropped = true;
      return;
    }
  }
  bool client = hit == HTCLIENT;
  r.msg.hwnd = target->hwnd;
  if (client) {
    POINT o = user_client_origin(target);
    // The casts keep negative offsets in 16 bits: a point 5 pixels left of the client origin gives
    // 0xFFFB in the low word, which reads back as -5 when taken as signed.
    r.msg.lParam = MAKELPARAM((WORD)(short)(r.pt.x - o.x), (WORD)(short)(r.pt.y - o.y));
    r.msg.wParam = mk_flags(r.keys);
  } else {
    // Frame messages carry screen coordinates and the hit code in wParam, in place of client
    // coordinates and key flags.
    r.msg.lParam = MAKELPARAM((WORD)(short)r.pt.x, (WORD)(short)r.pt.y);
    r.msg.wParam = (WPARAM)hit;
  }
  if (r.kind == RawInput::MOVE) {
    r.msg.message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    return;
  }
  int b = r.button;
  if (!r.down) {
    r.msg.message = client ? client_up[b] : nc_up[b];
    return;
  }
  ClickMemory& m = s.last_down[b];
  // Client double clicks need a class with CS_DBLCLKS; without it the second press is an ordinary
  // down. Frame double clicks are not tied to the class style.
  bool dbl = within_double_click(m, target->hwnd, client, r) &&
             (!client || (target->cls && (target->cls->style & CS_DBLCLKS)));
  if (dbl) {
    m.valid = false;  // a third click starts afresh
    r.msg.message = client ? client_dbl[b] : nc_dbl[b];
  } else {
    m = {target->hwnd, client, r.time, r.pt, true};
    r.msg.message = client ? client_down[b] : nc_down[b];
  }
}

void convert_key(RawInput& r) {
  // r.keys already includes this input, so on the release of Alt itself this is false and bit 29
  // stays clear.
  bool alt = r.keys[VK_MENU] & 0x80;
  bool ctrl = r.keys[VK_CONTROL] & 0x80;
  Wnd* t = user_wnd(GetFocus());
  // Ctrl together with Alt makes an ordinary key message. F10 and the Alt key are system keys
  // whatever else is held, which also covers the release of Alt.
  bool sys = (alt && !ctrl) || r.vk == VK_F10 || r.vk == VK_MENU;
  if (!t) {
    t = user_wnd(GetActiveWindow());
    sys = true;  // keys without a focus go to the active window as system keys
  }
  if (!t) {
    r.dropped = true;
    return;
  }
  r.msg.hwnd = t->hwnd;
  r.msg.message = r.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  r.msg.wParam = r.vk;
  // Repeat count 1 in the low word, scan code in bits 16 to 23. Pressing A (scan 0x1E) gives
  // 0x001E0001 and releasing it gives 0xC01E0001.
  DWORD lp = 1u | ((r.scan & 0xFFu) << 16);
  if (r.extended) lp |= 1u << 24;
  if (alt) lp |= 1u << 29;
  // Bit 30 says the key was down before this input, which holds for any release and for an
  // auto-repeat.
  if (!r.down || r.repeat) lp |= 1u << 30;
  if (!r.down) lp |= 1u << 31;
  r.msg.lParam = (LPARAM)lp;
}

void convert(RawInput& r) {
  r.converted = true;
  r.msg.time = r.time;
  r.msg.pt = r.pt;
  if (r.kind == RawInput::KEY) convert_key(r);
  else convert_mouse(r);
}

// ---- US layout ----------------------------------------------------------------

struct ScanRow {
  UINT vk;
  BYTE scan;
  bool ext;
};
// Both lookups take the first match, so order matters: VK_SHIFT must stand before VK_LSHIFT for
// scan 0x2A to map back to the generic key. The extended flag separates keys that share a scan
// code, such as keypad 7 and Home on 0x47.
constexpr ScanRow scan_table[] = {
    {VK_ESCAPE, 0x01, false},     {'1', 0x02, false},        {'2', 0x03, false},
    {'3', 0x04, false},           {'4', 0x05, false},        {'5', 0x06, false},
    {'6', 0x07, false},           {'7', 0x08, false},        {'8', 0x09, false},
    {'9', 0x0A, false},           {'0', 0x0B, false},        {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false},   {VK_BACK, 0x0E, false},    {VK_TAB, 0x0F, false},
    {'Q', 0x10, false},           {'W', 0x11, false},        {'E', 0x12, false},
    {'R', 0x13, false},           {'T', 0x14, false},        {'Y', 0x15, false},
    {'U', 0x16, false},           {'I', 0x17, false},        {'O', 0x18, false},
    {'P', 0x19, false},           {VK_OEM_4, 0x1A, false},   {VK_OEM_6, 0x1B, false},
    {VK_RETURN, 0x1C, false},     {VK_CONTROL, 0x1D, false}, {'A', 0x1E, false},
    {'S', 0x1F, false},           {'D', 0x20, false},        {'F', 0x21, false},
    {'G', 0x22, false},           {'H', 0x23, false},        {'J', 0x24, false},
    {'K', 0x25, false},           {'L', 0x26, false},        {VK_OEM_1, 0x27, false},
    {VK_OEM_7, 0x28, false},      {VK_OEM_3, 0x29, false},   {VK_SHIFT, 0x2A, false},
    {VK_OEM_5, 0x2B, false},      {'Z', 0x2C, false},        {'X', 0x2D, false},
    {'C', 0x2E, false},           {'V', 0x2F, false},        {'B', 0x30, false},
    {'N', 0x31, false},           {'M', 0x32, false},        {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},   {VK_MULTIPLY, 0x37, false},
    {VK_MENU, 0x38, false},       {VK_SPACE, 0x39, false},   {VK_CAPITAL, 0x3A, false},
    {VK_F1, 0x3B, false},         {VK_F2, 0x3C, false},      {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false},         {VK_F5, 0x3F, false},      {VK_F6, 0x40, false},
    {VK_F7, 0x41, false},         {VK_F8, 0x42, false},      {VK_F9, 0x43, false},
    {VK_F10, 0x44, false},        {VK_NUMLOCK, 0x45, true},  {VK_SCROLL, 0x46, false},
    {VK_NUMPAD7, 0x47, false},    {VK_NUMPAD8, 0x48, false}, {VK_NUMPAD9, 0x49, false},
    {VK_SUBTRACT, 0x4A, false},   {VK_NUMPAD4, 0x4B, false}, {VK_NUMPAD5, 0x4C, false},
    {VK_NUMPAD6, 0x4D, false},    {VK_ADD, 0x4E, false},     {VK_NUMPAD1, 0x4F, false},
    {VK_NUMPAD2, 0x50, false},    {VK_NUMPAD3, 0x51, false}, {VK_NUMPAD0, 0x52, false},
    {VK_DECIMAL, 0x53, false},    {VK_F11, 0x57, false},     {VK_F12, 0x58, false},
    {VK_HOME, 0x47, true},        {VK_UP, 0x48, true},       {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},        {VK_RIGHT, 0x4D, true},    {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},        {VK_NEXT, 0x51, true},     {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},      {VK_DIVIDE, 0x35, true},   {VK_SNAPSHOT, 0x37, true},
    {VK_PAUSE, 0x45, false},      {VK_LSHIFT, 0x2A, false},  {VK_RSHIFT, 0x36, false},
    {VK_LCONTROL, 0x1D, false},   {VK_RCONTROL, 0x1D, true}, {VK_LMENU, 0x38, false},
    {VK_RMENU, 0x38, true},
};

// Unshifted and shifted characters of the punctuation keys.
struct PunctRow {
  UINT vk;
  char plain, shifted;
};
constexpr PunctRow punct_table[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
};
// Indexed by the digit's value, so it starts with the character above 0: '0' gives ')' and '1'
// gives '!'.
constexpr char shifted_digits[] = ")!@#$%^&*(";

// 0 when the key gives no character.
int us_char(UINT vk, bool shift, bool caps, bool ctrl, bool alt) {
  // Alt alone does not change the character; only the combination with Ctrl suppresses it.
  if (ctrl && alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl+A to Ctrl+Z give 1 to 26, for example Ctrl+C gives 3, regardless of Shift and Caps
    // Lock.
    if (ctrl) return (int)(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, and this applies to letters only.
    bool upper = shift != caps;
    return upper ? (int)vk : (int)(vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    // Among the digits with Ctrl, only Ctrl+Shift+6 gives a character.
    if (ctrl) return vk == '2' && shift ? 0 : (vk == '6' && shift ? 0x1E : 0);
    return shift ? shifted_digits[vk - '0'] : (int)vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return ctrl ? 0 : (int)('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_TAB: return ctrl ? 0 : '\t';
    case VK_RETURN: return ctrl ? '\n' : '\r';
    case VK_BACK: return ctrl ? 0x7F : '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_CANCEL: return ctrl ? 3 : 0;
    case VK_MULTIPLY: return ctrl ? 0 : '*';
    case VK_ADD: return ctrl ? 0 : '+';
    case VK_SUBTRACT: return ctrl ? 0 : '-';
    case VK_DECIMAL: return ctrl ? 0 : '.';
    case VK_DIVIDE: return ctrl ? 0 : '/';
    default: break;
  }
  for (const PunctRow& p : punct_table)
    if (p.vk == vk) {
      if (ctrl) {
        if (vk == VK_OEM_4 && !shift) return 0x1B;
        if (vk == VK_OEM_5 && !shift) return 0x1C;
        if (vk == VK_OEM_6 && !shift) return 0x1D;
        if (vk == VK_OEM_MINUS && shift) return 0x1F;
        return 0;
      }
      return shift ? p.shifted : p.plain;
    }
  return 0;
}

// Changes bit 7 alone, because bit 0 of the same byte holds the toggle state.
void set_down(BYTE* k, UINT vk, bool down) {
  if (down) k[vk] |= 0x80;
  else k[vk] &= (BYTE)~0x80;
}

// The generic key of a left/right key, and the side it stands for.
UINT generic_key(UINT vk, UINT scan, bool extended, UINT* side) {
  // Both forms are accepted: a sided key yields its generic key, and a generic key yields its
  // side. Shift is told apart by scan code 0x36, Ctrl and Alt by the extended flag. A side of 0
  // means the key has none.
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: *side = vk; return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: *side = vk; return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: *side = vk; return VK_MENU;
    case VK_SHIFT: *side = (scan == 0x36) ? VK_RSHIFT : VK_LSHIFT; return vk;
    case VK_CONTROL: *side = extended ? VK_RCONTROL : VK_LCONTROL; return vk;
    case VK_MENU: *side = extended ? VK_RMENU : VK_LMENU; return vk;
    default: *side = 0; return vk;
  }
}

}  // namespace

// ---- entry points ---------------------------------------------------------------

void user_input_mouse_move(int x, int y) {
  InputState& s = st();
  // The inner max keeps the upper bound from falling below 0 when the screen has no size, since
  // std::clamp needs ordered bounds.
  x = std::clamp(x, 0, std::max(0, screen_width() - 1));
  y = std::clamp(y, 0, std::max(0, screen_height() - 1));
  RECT clip;
  if (user_cursor_clip(&clip)) {  // ClipCursor keeps the pointer inside
    // The right and bottom edges are exclusive: a clip from 100 to 200 lets x reach 199.
    x = std::clamp<int>(x, clip.left, clip.right - 1);
    y = std::clamp<int>(y, clip.top, clip.bottom - 1);
  }
  s.pointer = {x, y};
  // Motion that is not yet taken is merged with the newest motion.
  if (!s.queue.empty() && s.queue.back().kind == RawInput::MOVE && !s.queue.back().converted &&
      !s.queue.back().converting) {
    // Merging changes just the newest entry, so a move never passes a click or key queued after an
    // earlier move. Once a move is converting or converted its message is settled, and new motion
    // gets its own entry.
    s.queue.back().pt = s.pointer;
    s.queue.back().time = GetTickCount();
    snapshot(s.queue.back());
    return;
  }
  RawInput& r = push(RawInput::MOVE);
  snapshot(r);
}

void user_input_mouse_button(UserButton button, bool down) {
  // The value indexes the button tables, so anything outside them is ignored.
  if (button < USER_BUTTON_LEFT || button > USER_BUTTON_MIDDLE) return;
  InputState& s = st();
  // Must come before the snapshot: a left press then carries MK_LBUTTON in its own message, and
  // the release does not.
  set_down(s.async_keys, button_vk[button], down);
  RawInput& r = push(RawInput::BUTTON);
  r.button = button;
  r.down = down;
  snapshot(r);
}

void user_input_mouse_wheel(int delta) {
  RawInput& r = push(RawInput::WHEEL);
  r.wheel = delta;
  snapshot(r);
}

void user_input_key(UINT vk, bool down, UINT scan, bool extended) {
  if (vk == 0 || vk > 0xFE) return;
  InputState& s = st();
  // Without a scan code, the table supplies both the code and the extended flag, overriding the
  // caller's flag.
  if (scan == 0) scan = user_scan_code(vk, &extended);
  UINT side = 0;
  UINT g = generic_key(vk, scan, extended, &side);
  bool was_down = s.async_keys[g] & 0x80;
  // Only the first down flips the toggle; auto-repeats find was_down set and leave it alone.
  if (down && !was_down && (g == VK_CAPITAL || g == VK_NUMLOCK || g == VK_SCROLL))
    s.async_keys[g] ^= 0x01;
  set_down(s.async_keys, g, down);
  if (side) set_down(s.async_keys, side, down);
  RawInput& r = push(RawInput::KEY);
  // The message carries the generic key, so VK_LSHIFT arrives as VK_SHIFT. The side is visible
  // only in the key state arrays.
  r.vk = g;
  r.scan = scan;
  r.extended = extended;
  r.down = down;
  r.repeat = down && was_down;
  snapshot(r);
}

// A toggle is a state of the keyboard, not an event: it counts at once.
void set_toggle(UINT vk, bool on) {
  InputState& s = st();
  // Both arrays change so that GetKeyState sees the toggle without waiting for another input to be
  // taken.
  for (BYTE* k : {s.async_keys, s.sync_keys}) {
    if (on) k[vk] |= 0x01;
    else k[vk] &= (BYTE)~0x01;
  }
}

void user_input_set_caps_lock(bool on) { set_toggle(VK_CAPITAL, on); }
bool user_input_caps_lock() { return st().async_keys[VK_CAPITAL] & 0x01; }
void user_input_set_num_lock(bool on) { set_toggle(VK_NUMLOCK, on); }
bool user_input_num_lock() { return st().async_keys[VK_NUMLOCK] & 0x01; }

void user_input_reset_keys() {
  InputState& s = st();
  for (int i = 0; i < 256; i++) {
    // The mask clears the down bit and keeps the lock toggles.
    s.async_keys[i] &= 0x01;
    s.sync_keys[i] &= 0x01;
  }
}

POINT user_input_pointer() { return st().pointer; }

void user_input_display_focus(bool gained) {
  static HWND last_active = nullptr;
  if (gained) {
    // The remembered window may have been destroyed or hidden meanwhile; then the first visible,
    // enabled top-level window in the desktop's child order is activated instead.
    Wnd* w = user_wnd(last_active);
    if (!w || !user_is_visible(w)) {
      w = nullptr;
      for (Wnd* t : user_desktop()->children)
        if (user_is_visible(t) && !(t->style & WS_DISABLED)) {
          w = t;
          break;
        }
    }
    if (w) user_activate(w, WA_ACTIVE);
  } else {
    // Read before deactivating, which would otherwise lose the window to return to.
    last_active = GetActiveWindow();
    user_activate(nullptr, WA_INACTIVE);
  }
}

void user_input_close_requested() {
  for (Wnd* w : user_all_windows())
    if (!user_is_child(w) && !w->owner && user_is_visible(w)) {
      // Posted rather than sent, so the window handles the close when its message loop gets to it.
      PostMessageA(w->hwnd, WM_CLOSE, 0, 0);
      return;
    }
}

// Returns the oldest input whose message passes the filter, converting raw entries as the scan
// meets them. Non-matching entries stay queued for a later call. With remove false the entry and
// sync_keys are left as they are, so a repeated peek finds the same message.
bool user_input_take(HWND filter, UINT min, UINT max, bool remove, MSG* out) {
  InputState& s = st();
  for (size_t i = 0; i < s.queue.size();) {
    // An input whose messages are being sent (a handler looks at the queue
    // meanwhile) holds back everything after it.
    if (s.queue[i].converting) return false;
    if (!s.queue[i].converted) {
      // Converted on a copy: the handlers it calls may change the queue.
      s.queue[i].converting = true;
      RawInput copy = s.queue[i];
      convert(copy);
      copy.converting = false;
      // Matched by id because a nested call from a handler may have removed earlier entries. The
      // scan then restarts at 0, as i may no longer point at the same input.
      for (RawInput& q : s.queue)
        if (q.id == copy.id) q = copy;
      i = 0;
      continue;
    }
    RawInput& r = s.queue[i];
    if (r.dropped) {
      // A dropped input at the front still advances the key state, or a release that no window
      // received would leave the key down for GetKeyState. Behind older waiting input it must not,
      // since the program has not got that far.
      if (i == 0) memcpy(s.sync_keys, r.keys, 256);
      s.queue.erase(s.queue.begin() + (ptrdiff_t)i);
      continue;
    }
    if (!user_message_matches(r.msg, filter, min, max)) {
      i++;
      continue;
    }
    *out = r.msg;
    if (remove) {
      // The state the program reads with GetKeyState is that of the input it took.
      memcpy(s.sync_keys, r.keys, 256);
      s.queue.erase(s.queue.begin() + (ptrdiff_t)i);
    }
    return true;
  }
  return false;
}

void user_input_window_gone(Wnd* w) {
  InputState& s = st();
  // Forgetting the press keeps a later window that gets the same handle value from completing a
  // double click.
  for (ClickMemory& m : s.last_down)
    if (m.hwnd == w->hwnd) m.valid = false;
  // Messages already addressed to the window are dropped. Raw input stays and finds its target
  // among the remaining windows when converted.
  for (RawInput& r : s.queue)
    if (r.converted && r.msg.hwnd == w->hwnd) r.dropped = true;
  user_focus_window_gone(w);
}

// ---- key state ----------------------------------------------------------------

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE b = st().sync_keys[vk];
  // A held key gives a negative value: 0xFF80, or 0xFF81 when its toggle is also on.
  return (SHORT)(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // Reports only whether the key is down now; the toggle bit is not returned.
  return (SHORT)((st().async_keys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  memcpy(state, st().sync_keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state) {
  if (!state) return FALSE;
  // Lasts until the next input is taken, whose own snapshot then overwrites the whole array.
  memcpy(st().sync_keys, state, 256);
  return TRUE;
}

int ToAscii(UINT vk, UINT scan, const BYTE* state, WORD* out, UINT) {
  // Bit 15 of scan marks a key release, which gives no character. Whenever 0 is returned, *out is
  // left untouched.
  if (!state || !out || (scan & 0x8000)) return 0;
  bool shift = state[VK_SHIFT] & 0x80;
  bool caps = state[VK_CAPITAL] & 0x01;
  bool ctrl = state[VK_CONTROL] & 0x80;
  bool alt = state[VK_MENU] & 0x80;
  int c = us_char(vk, shift, caps, ctrl, alt);
  if (c == 0) return 0;
  *out = (WORD)c;
  return 1;
}

UINT user_scan_code(UINT vk, bool* extended) {
  for (const ScanRow& r : scan_table)
    if (r.vk == vk) {
      if (extended) *extended = r.ext;
      return r.scan;
    }
  if (extended) *extended = false;
  return 0;
}

UINT MapVirtualKeyA(UINT code, UINT type) {
  switch (type) {
    case 0: return user_scan_code(code, nullptr);
    case 1:
      // Extended entries are skipped, so 0x47 gives VK_NUMPAD7 and not VK_HOME.
      for (const ScanRow& r : scan_table)
        if (r.scan == code && !r.ext) return r.vk;
      return 0;
    case 2: {
      // The character without any modifiers, or 0 when the key has none.
      int c = us_char(code, false, false, false, false);
      if (code >= 'A' && code <= 'Z') c = (int)code;  // letters map to upper case
      return (UINT)c;
    }
    default: return 0;
  }
}
