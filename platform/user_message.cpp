// The message queue: posted messages, input, quit, paint and timers, taken
// in that order by PeekMessageA; sending, dispatch, timers and hooks.
#include "platform/user_message.h"
#include "platform/kernel_misc.h"
#include "platform/user_caret.h"
#include "platform/user_cursor.h"
#include "platform/user_hooks.h"
#include "platform/user_keyboard.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <strings.h>

namespace {

// A running timer. No WM_TIMER is stored for it: take_timer makes one when due has passed, so a
// slow loop finds one message, not a backlog.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  // Tick count that may wrap, so it is compared by signed difference: with now = 0xFFFFFFFB and
  // due = 5, now - due is -10, still ten ticks to go.
  DWORD due;
  TIMERPROC proc;
};

struct Hook {
  HHOOK handle;
  int type;
  HOOKPROC proc;
};

// State shared by every function here. Nothing locks it, so all calls must come from one thread.
struct Queue {
  std::deque<MSG> posted;
  // A flag and not a posted message, so that WM_QUIT is found after posted messages and input.
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  UINT_PTR next_timer_id = 0x7F00;
  std::vector<Hook> hooks;  // newest first
  uintptr_t next_hook = 0x1000;
  DWORD last_time = 0;
  POINT last_pos{0, 0};
  UserIdleHook idle;
  // Set while the idle hook runs; a hook that pumps messages itself would otherwise enter itself
  // again.
  bool in_idle = false;
  UserBackendPoll backend;
  std::map<std::string, UINT> registered;
  UINT next_registered = 0xC000;
};

Queue& q() {
  static Queue queue;
  return queue;
}

// The equality test comes before the lookups, so a handle matches itself even when user_wnd finds
// no window for it.
bool filter_window(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  if (filter == (HWND)(intptr_t)-1) return msg_hwnd == nullptr;
  if (msg_hwnd == filter) return true;
  Wnd* w = user_wnd(msg_hwnd);
  Wnd* f = user_wnd(filter);
  return w && f && user_is_descendant(w, f);
}

bool filter_range(UINT m, UINT min, UINT max) {
  return (min == 0 && max == 0) || (m >= min && m <= max);
}

// Stamps time and cursor position at the moment of the call: the post for posted messages, the
// take for quit, paint and timer messages.
MSG make(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  MSG msg{};
  msg.hwnd = h;
  msg.message = m;
  msg.wParam = wp;
  msg.lParam = lp;
  msg.time = GetTickCount();
  GetCursorPos(&msg.pt);
  return msg;
}

// Takes the oldest match, not just the front; messages the filter passes over keep their place and
// order.
bool take_posted(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  auto& p = q().posted;
  for (auto it = p.begin(); it != p.end(); ++it) {
    if (!user_message_matches(*it, hwnd, min, max)) continue;
    *out = *it;
    if (remove) p.erase(it);
    return true;
  }
  return false;
}

// Of the due timers that pass the filter, the one with the earliest due time wins, so a short
// timer cannot starve a longer one.
bool take_timer(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  if (!filter_range(WM_TIMER, min, max)) return false;
  DWORD now = GetTickCount();
  Timer* best = nullptr;
  for (Timer& t : q().timers) {
    if ((int32_t)(now - t.due) < 0) continue;
    if (!filter_window(t.hwnd, hwnd)) continue;
    if (!best || (int32_t)(t.due - best->due) < 0) best = &t;
  }
  if (!best) return false;
  *out = make(best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc);
  // Counts from now, not from the old due time, so missed periods are dropped: elapse 100, due
  // 1000, taken at 1350 gives 1450. A look without removal leaves the timer due.
  if (remove) best->due = now + best->elapse;
  return true;
}

// One look at every source, in order.
bool look(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  Queue& qu = q();
  if (take_posted(out, hwnd, min, max, remove)) return true;
  if (user_input_take(hwnd, min, max, remove, out)) return true;
  if (qu.quit && filter_range(WM_QUIT, min, max)) {
    *out = make(nullptr, WM_QUIT, (WPARAM)qu.quit_code, 0);
    // WM_QUIT is handed out once for each PostQuitMessage; a look without removal keeps it.
    if (remove) qu.quit = false;
    return true;
  }
  // Nothing is consumed here even with remove set: the message returns as long as
  // user_find_paint_window finds a window, and timers wait behind it.
  if (filter_range(WM_PAINT, min, max))
    if (Wnd* w = user_find_paint_window(hwnd)) {
      *out = make(w->hwnd, WM_PAINT, 0, 0);
      return true;
    }
  return take_timer(out, hwnd, min, max, remove);
}

void run_idle_hook() {
  Queue& qu = q();
  if (!qu.idle || qu.in_idle) return;
  qu.in_idle = true;
  UserIdleHook hook = qu.idle;  // the hook may replace itself
  hook();
  qu.in_idle = false;
}

// Milliseconds to the next timer, or -1 when none runs.
int next_timer_ms() {
  if (q().timers.empty()) return -1;
  DWORD now = GetTickCount();
  int best = INT32_MAX;
  // An overdue timer counts as 0, so the result is never negative while a timer exists and -1
  // keeps its own meaning.
  for (Timer& t : q().timers) best = std::min(best, std::max(0, (int)(int32_t)(t.due - now)));
  return best;
}

bool anything_waiting() {
  MSG m;
  return look(&m, nullptr, 0, 0, false);
}

}  // namespace

bool user_message_matches(const MSG& m, HWND filter, UINT min, UINT max) {
  return filter_window(m.hwnd, filter) && filter_range(m.message, min, max);
}

void user_set_idle_hook(UserIdleHook hook) { q().idle = std::move(hook); }
void user_set_backend_poll(UserBackendPoll poll) { q().backend = std::move(poll); }

// Without this, messages and timers of a window that is gone would still be handed out with its
// handle.
void user_forget_window_messages(HWND hwnd) {
  Queue& qu = q();
  qu.posted.erase(std::remove_if(qu.posted.begin(), qu.posted.end(),
                                 [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                  qu.posted.end());
  qu.timers.erase(std::remove_if(qu.timers.begin(), qu.timers.end(),
                                 [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                  qu.timers.end());
}

LRESULT user_send(Wnd* w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || !w->proc) return 0;
  return w->proc(w->hwnd, msg, wp, lp);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    // Window procedures may create or destroy windows, so the handles are copied first and each is
    // looked up again before its send.
    std::vector<HWND> tops;
    for (Wnd* w : user_desktop()->children) tops.push_back(w->hwnd);
    for (HWND h : tops)
      if (Wnd* w = user_wnd(h)) user_send(w, msg, wp, lp);
    return 1;
  }
  Wnd* w = user_wnd(hwnd);
  if (!w || w == user_desktop()) return 0;
  return user_send(w, msg, wp, lp);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    for (Wnd* w : user_desktop()->children) q().posted.push_back(make(w->hwnd, msg, wp, lp));
    return TRUE;
  }
  // A null hwnd is accepted and queues a message without a window, as PostThreadMessageA does.
  if (hwnd && !user_wnd(hwnd)) return FALSE;
  q().posted.push_back(make(hwnd, msg, wp, lp));
  return TRUE;
}

BOOL PostThreadMessageA(DWORD, UINT msg, WPARAM wp, LPARAM lp) {
  q().posted.push_back(make(nullptr, msg, wp, lp));
  return TRUE;
}

// Calling again before WM_QUIT is taken only replaces the exit code.
void PostQuitMessage(int exit_code) {
  q().quit = true;
  q().quit_code = exit_code;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return proc ? proc(hwnd, msg, wp, lp) : 0;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  Queue& qu = q();
  if (!msg) return FALSE;
  // A zero wait: lets the display deliver its input before the queue is looked at.
  if (qu.backend) qu.backend(0);
  caret_blink_poll();
  bool rm = remove & PM_REMOVE;
  bool found = look(msg, hwnd, min, max, rm);
  if (!found) {
    run_idle_hook();
    found = look(msg, hwnd, min, max, rm);
  }
  if (!found) return FALSE;
  // Only a removed message changes what GetMessageTime and GetMessagePos report.
  if (rm) {
    qu.last_time = msg->time;
    qu.last_pos = msg->pt;
  }
  return TRUE;
}

// Looks first, then gives the idle hook a turn, and only then blocks in the backend. With neither
// to bring a message it returns FALSE, which GetMessageA turns into -1.
BOOL WaitMessage() {
  Queue& qu = q();
  for (;;) {
    if (qu.backend) qu.backend(0);
    if (anything_waiting()) return TRUE;
    if (qu.idle && !qu.in_idle) {
      run_idle_hook();
      if (anything_waiting()) return TRUE;
      if (!qu.backend) return TRUE;  // the hook drives the loop: let it look again
    }
    if (!qu.backend) return FALSE;
    // Sleeps until input or the next timer; -1 sets no limit. The loop then looks again, since
    // waking does not prove a message came.
    qu.backend(next_timer_ms());
  }
}

void user_wait_time(DWORD timeout_ms) {
  Queue& qu = q();
  if (qu.idle) {
    if (!qu.in_idle) run_idle_hook();
    return;
  }
  if (qu.backend) qu.backend(timeout_ms == INFINITE ? -1 : (int)timeout_ms);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const void* handles, BOOL, DWORD timeout_ms, DWORD) {
  if (count != 0 || handles) return WAIT_FAILED;
  Queue& qu = q();
  if (qu.backend) qu.backend(0);
  if (anything_waiting()) return WAIT_OBJECT_0;
  if (qu.idle) {
    if (!qu.in_idle) run_idle_hook();
    return anything_waiting() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  if (!qu.backend) return WAIT_TIMEOUT;
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps.
    DWORD spent = GetTickCount() - start;
    if (timeout_ms != INFINITE && spent >= timeout_ms) return WAIT_TIMEOUT;
    int left = timeout_ms == INFINITE ? -1 : (int)(timeout_ms - spent);
    int timer = next_timer_ms();
    // Wakes for whichever comes first: timeout 500, spent 120, timer in 50 makes left 380, then
    // 50.
    if (timer >= 0 && (left < 0 || timer < left)) left = timer;
    qu.backend(left);
    if (anything_waiting()) return WAIT_OBJECT_0;
    // A timer that fell due is a message; a left of 0 is the timer's turn.
    if (left == 0 && timer == 0) return WAIT_OBJECT_0;
  }
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max) {
  for (;;) {
    if (PeekMessageA(msg, hwnd, min, max, PM_REMOVE)) return msg->message != WM_QUIT;
    if (!WaitMessage()) return -1;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    // A key-up reports TRUE though nothing is posted for it.
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  BYTE state[256];
  GetKeyboardState(state);
  WORD chars = 0;
  // Bits 16 to 23 hold the scan code: lParam 0x001E0001 gives 0x1E.
  UINT scan = (UINT)((msg->lParam >> 16) & 0xFF);
  // Any result other than exactly one character posts nothing.
  if (ToAscii((UINT)msg->wParam, scan, state, &chars, 0) == 1) {
    UINT m = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    MSG c = *msg;  // same window, time, position and lParam bits as the key-down
    c.message = m;
    c.wParam = chars & 0xFF;
    // At the front, so the character is taken before messages that were already posted.
    q().posted.push_front(c);
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only timers this layer made carry a procedure here.
    TIMERPROC proc = nullptr;
    // A timer killed after its message was taken matches no entry, so its procedure is not called.
    for (Timer& t : q().timers)
      if ((LPARAM)t.proc == msg->lParam && t.hwnd == msg->hwnd && t.id == msg->wParam)
        proc = t.proc;
    // Called after the search: the procedure may set or kill timers.
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  Wnd* w = user_wnd(msg->hwnd);
  if (!w || w == user_desktop()) return 0;
  if (msg->message == WM_PAINT) return user_dispatch_paint(w);
  return user_send(w, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime() { return (LONG)q().last_time; }
// x = 100, y = 50 gives 0x00320064.
DWORD GetMessagePos() { return (DWORD)MAKELONG((WORD)q().last_pos.x, (WORD)q().last_pos.y); }
BOOL InSendMessage() { return FALSE; }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Queue& qu = q();
  if (hwnd && !user_wnd(hwnd)) return 0;
  // The upper bound keeps now + elapse within the range where signed differences tell past from
  // future; an elapse of 0 becomes 10.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  DWORD now = GetTickCount();
  if (hwnd) {
    for (Timer& t : qu.timers)
      if (t.hwnd == hwnd && t.id == id) {
        t.elapse = elapse;
        t.due = now + elapse;
        t.proc = proc;
        // 0 means failure to the caller, so id 0 reports 1; the timer itself keeps id 0, and
        // KillTimer needs that.
        return id ? id : 1;
      }
  } else {
    for (Timer& t : qu.timers)
      if (!t.hwnd && id && t.id == id) {
        t.elapse = elapse;
        t.due = now + elapse;
        t.proc = proc;
        return id;
      }
    // The caller's id is dropped when no windowless timer has it; the returned one must be used to
    // replace or kill the timer.
    id = qu.next_timer_id++;
  }
  qu.timers.push_back({hwnd, id, elapse, now + elapse, proc});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& t = q().timers;
  auto it = std::find_if(t.begin(), t.end(),
                         [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  // A WM_TIMER of it that waits in the posted queue cannot exist: timer
  // messages are made when taken.
  return TRUE;
}

// Only WH_MSGFILTER is accepted; instance and thread are ignored.
HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE, DWORD) {
  if (!proc || type != WH_MSGFILTER) return nullptr;
  Queue& qu = q();
  HHOOK h = (HHOOK)qu.next_hook;
  qu.next_hook += 4;
  // Inserted at the front because CallMsgFilterA calls the first match and CallNextHookEx walks on
  // towards older hooks.
  qu.hooks.insert(qu.hooks.begin(), {h, type, proc});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& v = q().hooks;
  auto it = std::find_if(v.begin(), v.end(), [hook](const Hook& h) { return h.handle == hook; });
  if (it == v.end()) return FALSE;
  v.erase(it);
  return TRUE;
}

// The hook passes its own handle to mark its place in the list; an unknown handle or the oldest
// hook gives 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  auto& v = q().hooks;
  auto it = std::find_if(v.begin(), v.end(), [hook](const Hook& h) { return h.handle == hook; });
  if (it == v.end()) return 0;
  int type = it->type;
  for (++it; it != v.end(); ++it)
    if (it->type == type) return it->proc(code, wp, lp);
  return 0;
}

BOOL CallMsgFilterA(MSG* msg, int code) {
  // Only the newest hook is called here; older ones run if it calls CallNextHookEx.
  for (Hook& h : q().hooks)
    if (h.type == WH_MSGFILTER) return h.proc(code, 0, (LPARAM)msg) ? TRUE : FALSE;
  return FALSE;
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) return 0;
  Queue& qu = q();
  std::string key(name);
  // Names differing only in case share one number: the first name gets 0xC000, and the same name
  // in capitals gets it again.
  for (char& c : key) c = (char)tolower((unsigned char)c);
  auto it = qu.registered.find(key);
  if (it != qu.registered.end()) return it->second;
  return qu.registered[key] = qu.next_registered++;
}

DWORD GetCurrentThreadId() { return 1; }

// One turn of a modal loop; false tells the caller to stop. The filter hook sees a message first,
// then take; what neither claims is translated and dispatched as usual.
bool user_modal_step(int filter_code, bool (*take)(MSG& msg, void* ctx), void* ctx) {
  MSG m;
  if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);  // the enclosing loop sees it too
      return false;
    }
    if (CallMsgFilterA(&m, filter_code)) return true;
    if (take && take(m, ctx)) return true;
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return true;
  }
  Queue& qu = q();
  if (qu.backend) {
    int t = next_timer_ms();
    // Waits at most 50 ms even with no timer near, so the caller regularly gets to test its own
    // end condition.
    qu.backend(t < 0 ? 50 : std::min(t, 50));
    return true;
  }
  // PeekMessageA has already given the hook its turn; without hook or backend, going on would only
  // spin.
  return (bool)qu.idle;
}
