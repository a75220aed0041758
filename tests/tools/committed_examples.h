// The committed example files against what the generator makes of them now:
// each example is built, written to a scratch folder and compared byte for
// byte with its file under examples/.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "gprim/area/area.h"
#include "tools/mkexamples/example_circuits.h"

inline std::string example(const std::string& name) {
  return std::string(VYR_SOURCE_DIR) + "/examples/" + name;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// release (when given) runs on each built circuit before it is freed.
inline void expect_committed_examples(const ExampleCircuit* list, int count,
                                      void (*release)(Area*) = nullptr) {
  char dir[] = "/tmp/vyr-examples-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(list[i].file);
    Rect r{0, 0, 4000, 4000};
    Area* ws = a_create(&Area_class, nullptr, &r);
    SimSettings options;
    ASSERT_TRUE(build_example(&list[i], ws, &options));
    std::string why, path = std::string(dir) + "/" + list[i].file;
    EXPECT_TRUE(write_example(ws, options, path, &why)) << why;
    if (release) release(ws);
    o_free(ws);
    EXPECT_EQ(read_bytes(path), read_bytes(example(list[i].file)))
        << "examples/ is out of date: run mkexamples examples";
    std::remove(path.c_str());
  }
  rmdir(dir);
}
