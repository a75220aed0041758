// An INI profile file: every section and key it lists can be read, and a
// key written into it reads back exactly as written.
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_common.h"

namespace {

// The NUL-separated names of a list read with a NULL section or key.
std::vector<std::string> names(const char* list, DWORD length) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < length && list[i];) {
    out.emplace_back(list + i);
    i += (DWORD)out.back().size() + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = fuzz::put("fz.ini", data, size);
  static char list[8192], value[512];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, file.c_str());
  if (n >= sizeof list) fuzz::fail("a section list longer than its buffer");
  for (const std::string& section : names(list, n)) {
    static char keys[8192];
    DWORD k =
        GetPrivateProfileStringA(section.c_str(), nullptr, "", keys, sizeof keys, file.c_str());
    if (k >= sizeof keys) fuzz::fail("a key list longer than its buffer");
    for (const std::string& key : names(keys, k)) {
      DWORD v = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value,
                                         file.c_str());
      // A value may hold NUL bytes of the file; it ends where the length says.
      if (v >= sizeof value || value[v] != 0)
        fuzz::fail("a value is not ended where its length says");
      GetPrivateProfileIntA(section.c_str(), key.c_str(), 7, file.c_str());
    }
  }
  const char* written = "value one";
  if (WritePrivateProfileStringA("Fuzz", "Key", written, file.c_str())) {
    GetPrivateProfileStringA("Fuzz", "Key", "", value, sizeof value, file.c_str());
    if (std::strcmp(value, written) != 0) fuzz::fail("a written key reads back differently");
  }
  return 0;
}
