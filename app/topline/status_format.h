// The texts the status display shows for a simulated time and for a
// frequency: the value scaled to a unit prefix, with the units taken from
// the program's messages.
#pragma once
#include <cstddef>

// The status display holds 16 characters.
constexpr int STATUS_TEXT_MAX = 16;

// "%.2f" of the time scaled to n, micro or m (none from 1 s up), a space,
// the prefix and the time unit: 0.0005 -> "500.00 <micro>s".
void format_status_time(double seconds, char* out, size_t size);
// "%3d" of the whole part of the frequency scaled to m, none, k, M or G
// (none from 1e12 up), a space, the prefix and the frequency unit:
// 1500 -> "  1 kHz".
void format_status_frequency(double hertz, char* out, size_t size);
