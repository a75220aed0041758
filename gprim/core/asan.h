// VYR_ASAN is defined in builds with AddressSanitizer (gcc or clang), where
// the allocator poisons what callers may not touch.
#pragma once
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYR_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VYR_ASAN)
#define VYR_ASAN 1
#endif
