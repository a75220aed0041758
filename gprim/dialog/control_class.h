// The registration of the toolkit's own control window classes.
#pragma once
#include "platform/user_types.h"

// A class with one pointer-sized window word and the arrow cursor; a class
// of the name left from an earlier start in the same process is replaced.
// 0 on failure.
int register_control_class(HINSTANCE instance, const char* name, WNDPROC proc, UINT style);
