// Hooks of the window manager for the display backends and the test harness.
#pragma once
#include "platform/user_types.h"
#include <functional>

// Called at every poll that finds the message queue empty (PeekMessageA,
// WaitMessage and the layer's own modal loops: move and size tracking, the
// message box). A test uses it to inject the next input or to advance the
// virtual clock; after it returns the queue is looked at once more. Not
// called again while it runs. An empty function removes it.
using UserIdleHook = std::function<void()>;
void user_set_idle_hook(UserIdleHook hook);

// Set by the display backend: moves what the display has (input, expose,
// close, resize) into the input path. timeout_ms 0 never blocks; a positive
// value may block up to that long, -1 until something arrives. Called by
// PeekMessageA with 0 and by WaitMessage and the modal loops with the time to
// the next timer. An empty function removes it.
using UserBackendPoll = std::function<void(int timeout_ms)>;
void user_set_backend_poll(UserBackendPoll poll);

// Answers message boxes instead of showing them: gets the owner, text,
// caption and MB_ flags and returns the button id (IDOK, IDYES ...), or 0
// to show the box as usual. An empty function removes it.
using UserMessageBoxAnswer =
    std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;
void user_set_message_box_answer(UserMessageBoxAnswer answer);
