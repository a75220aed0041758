// Where the toolkit's own message boxes (internal errors, fatal errors) go:
// a settable function; by default the text goes to the error stream.
#pragma once

// Flag values as the platform's MessageBox takes them.
constexpr unsigned MSGBOX_OK = 0x0;
constexpr unsigned MSGBOX_ICONERROR = 0x10;
constexpr unsigned MSGBOX_ICONWARNING = 0x30;
constexpr unsigned MSGBOX_SYSTEMMODAL = 0x1000;
constexpr unsigned MSGBOX_TASKMODAL = 0x2000;

typedef int (*MsgBoxHook)(const char* text, const char* caption, unsigned flags);

// Sets the hook (NULL restores the default); returns the previous one.
MsgBoxHook msgbox_set_hook(MsgBoxHook hook);
int msgbox_show(const char* text, const char* caption, unsigned flags);
int msgbox_stderr(const char* text, const char* caption, unsigned flags);
