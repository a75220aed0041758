// Messages: sending and posting, the queue (PeekMessageA never blocks),
// key translation, dispatch, message time and position, timers and the
// message-filter hook.
#pragma once
#include "platform/user_types.h"

// Calls the window procedure at once. HWND_BROADCAST sends to every top-level window.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// A message without a window (hwnd NULL in the MSG).
BOOL PostThreadMessageA(DWORD thread, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int exit_code);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Order: posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER. hwnd NULL takes
// every message, (HWND)-1 only messages without a window, another window its
// own and its descendants'. min = max = 0: every number. Never blocks; when
// nothing is waiting the empty-queue hook runs and the queue is looked at once more.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// Waits for a message; 0 for WM_QUIT; -1 when nothing can ever arrive
// (no display, no empty-queue hook).
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT min, UINT max);
// Waits until a message is waiting; FALSE when nothing can ever arrive.
BOOL WaitMessage();
// Waits at most timeout_ms (INFINITE: no limit) for a message; handles are
// not supported (count must be 0). WAIT_OBJECT_0 when a message is waiting,
// WAIT_TIMEOUT when the time passed (at once when nothing can arrive or the
// empty-queue hook drives the loop: that hook owns time), WAIT_FAILED for
// handles.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD QS_ALLINPUT = 0x04FF;
// Lets up to timeout_ms pass without looking at the messages already
// waiting (a run paced to the clock, whose pump leaves most input queued):
// the empty-queue hook runs once when set (it owns time in tests), else the
// display waits for new input or the time.
void user_wait_time(DWORD timeout_ms);
DWORD MsgWaitForMultipleObjects(DWORD count, const void* handles, BOOL wait_all, DWORD timeout_ms,
                                DWORD wake_mask);
// WM_KEYDOWN / WM_SYSKEYDOWN that give a character (ToAscii with the key
// state) post WM_CHAR / WM_SYSCHAR with the key-down's lParam, taken next.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LONG GetMessageTime();
DWORD GetMessagePos();  // screen position of the last message: x low word, y high word
BOOL InSendMessage();

inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessageA(h, m, w, l); }
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessageA(h, m, w, l); }
inline BOOL PeekMessage(MSG* m, HWND h, UINT a, UINT b, UINT r) {
  return PeekMessageA(m, h, a, b, r);
}
inline BOOL GetMessage(MSG* m, HWND h, UINT a, UINT b) { return GetMessageA(m, h, a, b); }
inline LRESULT DispatchMessage(const MSG* m) { return DispatchMessageA(m); }
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcA(h, m, w, l);
}
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) {
  return CallWindowProcA(p, h, m, w, l);
}

// Timers by the layer's tick count (GetTickCount). A window's timer id is
// replaced when set again; without a window a new id is returned. WM_TIMER
// carries the id in wParam and the procedure (or NULL) in lParam; one is
// waiting per timer at most.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Hooks: WH_MSGFILTER is called by the layer's own modal loops (move and
// size tracking, scroll bars, message boxes) and by CallMsgFilterA.
HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE instance, DWORD thread);
inline HHOOK SetWindowsHookEx(int t, HOOKPROC p, HINSTANCE i, DWORD th) {
  return SetWindowsHookExA(t, p, i, th);
}
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);
// Runs the message-filter hooks on a message; TRUE when a hook swallowed it.
BOOL CallMsgFilterA(MSG* msg, int code);
inline BOOL CallMsgFilter(MSG* m, int c) { return CallMsgFilterA(m, c); }

UINT RegisterWindowMessageA(LPCSTR name);
inline UINT RegisterWindowMessage(LPCSTR name) { return RegisterWindowMessageA(name); }
DWORD GetCurrentThreadId();
