// An options file: its text read as the start-up reads it, then applied to
// a table with every kind of option parser.
#include <cstdint>
#include <string>

#include "gprim/core/memory.h"
#include "gprim/startup/options.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

int32_t level = 0, flag = 0;
int16_t small = 0;
char* name = nullptr;
DirSpec where{};

// opt_string keeps every copy it makes (the program reads its options once);
// an input may name an option many times, so the earlier copy goes first.
// The copies are the toolkit's (mem_alloc).
int fresh_string(void* target, char* value) {
  mem_free(*static_cast<char**>(target));
  *static_cast<char**>(target) = nullptr;
  return opt_string(target, value);
}

Option table[] = {
    {"Level", nullptr, opt_int32, &level},     {"Fast", nullptr, opt_flag, &flag},
    {"Small", nullptr, opt_int16, &small},     {"Name", nullptr, fresh_string, &name},
    {"Where", nullptr, opt_directory, &where}, {"Ignored", nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = fuzz::put("fz.opt", data, size);
  std::string text = opt_file_text(file.c_str());
  if (text.size() != size) fuzz::fail("the options text is not the whole file");
  opt_apply_text(text.c_str(), table);
  mem_free(name);
  name = nullptr;
  fuzz::reset_after_input();
  return 0;
}
