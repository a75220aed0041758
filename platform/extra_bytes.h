// The extra bytes of window classes and windows: a value of a given size at a
// byte offset. Offsets outside the bytes read as 0 and write nothing.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

template <class T>
T extra_get(const std::vector<uint8_t>& extra, int index) {
  if (index < 0 || (size_t)index + sizeof(T) > extra.size()) return 0;
  T v;
  std::memcpy(&v, &extra[(size_t)index], sizeof v);
  return v;
}

// Stores value and returns the old one.
template <class T>
T extra_swap(std::vector<uint8_t>& extra, int index, T value) {
  if (index < 0 || (size_t)index + sizeof(T) > extra.size()) return 0;
  T old;
  std::memcpy(&old, &extra[(size_t)index], sizeof old);
  std::memcpy(&extra[(size_t)index], &value, sizeof value);
  return old;
}
