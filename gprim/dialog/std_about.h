// The About box: the program's name, version, icon and the free memory.
#pragma once
#include <string>

// Runs the About box modally over the main window.
void std_about();
// The free-memory line: string 1006 ("%lu KB Free") with the available
// memory in kilobytes (rounded), or the plain default when the string is
// missing or not a format for one number.
std::string about_memory_line();
