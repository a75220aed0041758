// Library files and the inline library: a round trip through a file, and
// truncated or damaged texts that fail with message 34 and change no bin.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "messages/wvyr_msg.h"
#include "tests/app/bins_fixture.h"

namespace {

// What every bin holds, as kinds in order.
std::vector<std::vector<int>> contents() {
  // An empty bin still gets its own empty list, so a part that moved to another bin makes the
  // results differ. Values and labels are not compared.
  std::vector<std::vector<int>> out;
  for (Library* l = get_first_library(); l; l = l->next_bin) {
    out.emplace_back();
    for (Area* a = l->children; a; a = static_cast<Area*>(a->next))
      out.back().push_back(get_component_kind(a));
  }
  return out;
}

// Binary mode keeps the line ends as they are in the file, which the byte comparison of two saves
// needs. A file that cannot be opened gives an empty string.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LibraryFiles : public BinsTest {
 protected:
  // The process id in the name keeps test processes running at the same time from sharing one
  // file.
  std::string path = "/tmp/vyr_library_" + std::to_string(getpid()) + ".la";
  void TearDown() override {
    std::remove(path.c_str());
    BinsTest::TearDown();
  }
  FileSpec spec() {
    FileSpec s{};
    EXPECT_TRUE(fs_parse_spec(&s, path.c_str()));
    return s;
  }
  // Opening truncates the file, so each call replaces the whole text. The stream closes on return,
  // and the data is there for the next read.
  void put(const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
};

TEST_F(LibraryFiles, RoundTripKeepsEveryBin) {
  const auto before = contents();
  FileSpec s = spec();
  ASSERT_EQ(save_library_file(&s, 1), 1);
  const std::string first = text_of(path);
  // Without emptying the bins, a read that did nothing would also pass the comparison below.
  for (Library* l = get_first_library(); l; l = l->next_bin) empty_library(l);
  ASSERT_EQ(read_library_file(&s), 1) << read_error_detail();
  EXPECT_EQ(contents(), before);
  ASSERT_EQ(save_library_file(&s, 1), 1);
  // Equal bytes also cover the values and labels that contents() leaves out.
  EXPECT_EQ(text_of(path), first);
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(LibraryFiles, BadTextsFailAndChangeNothing) {
  FileSpec s = spec();
  ASSERT_EQ(save_library_file(&s, 1), 1);
  const std::string good = text_of(path);
  const auto before = contents();
  struct Case {
    const char* what;
    std::string text;
  };
  // The first case needs a record starting with "C 5" in the saved text and breaks it off after
  // one more number. The other two put a good resistor before the bad record, so a reader that
  // added parts as it went would leave an extra one behind and be noticed.
  const Case cases[] = {
      {"a record cut in its numbers", good.substr(0, good.find("C 5")) + "C 5 0"},
      {"an unknown kind", "C 1 0 0 0  V=1 U=0 M=\"\" S=1 L=\"\"\r\nC 77 0 0 0  V=1\r\n$\r\n"},
      {"a letter that is no element", "C 1 0 0 0  V=1 U=0 M=\"\" S=1 L=\"\"\r\nR 1 2\r\n$\r\n"},
  };
  for (const Case& c : cases) {
    put(c.text);
    shown_messages().clear();
    EXPECT_EQ(read_library_file(&s), 0) << c.what;
    ASSERT_EQ(shown_messages().size(), 1u) << c.what;
    EXPECT_EQ(shown_messages()[0], MSG_READ_FAILED) << c.what;
    EXPECT_EQ(contents(), before) << c.what;
  }
  // Cut at every place: never a crash, and a failure changes nothing.
  for (size_t n = 0; n < good.size(); n += 7) {
    put(good.substr(0, n));
    // Taken afresh for each length (0, 7, 14 and so on), because a cut text that still reads
    // successfully may change the bins.
    const auto now = contents();
    if (!read_library_file(&s)) EXPECT_EQ(contents(), now) << n;
  }
}

TEST_F(LibraryFiles, InlineLibraryIsReadIntoTheFirstBinAndWrittenBack) {
  Area* ws = get_first_library();
  (void)ws;
  const std::string block = "C 1 0 0 0  V=2 U=0 M=\"\" S=1 L=\"R9\"\r\n$\r\n";
  // The stream reads the string's own memory, so the string must outlive it. Mode "rb" never
  // writes there, which makes the const_cast harmless.
  FILE* f = fmemopen(const_cast<char*>(block.data()), block.size(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(read_library_records(f, -1, 1, 1, nullptr, 1), 1) << read_error_detail();
  std::fclose(f);
  Library* first = get_first_library();
  ASSERT_EQ(count(first), 1);
  EXPECT_EQ(get_component_kind(first->children), KIND_RESISTOR);
  char buf[4096] = {};
  FILE* out = fmemopen(buf, sizeof buf, "wb");
  ASSERT_EQ(WriteCircuitHead(out), 1);
  std::fclose(out);
  const std::string written(buf);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(written.rfind("E 3 0 0 A\r\nB \"$\"\r\nC 1 0 ", 0), 0u) << written;
  // The record was read with S=1 and is written with S=0, while V, U, M and L come back unchanged.
  EXPECT_NE(written.find("V=2 U=0 M=\"\" S=0 L=\"R9\"\r\n$\r\n"), std::string::npos) << written;
  // A damaged block leaves the first bin as it was.
  const std::string bad = "C 1 0 0 0  V=2 U=0 M=\"\" S=1 L=\"\"\r\nC 1 0\r\n$\r\n";
  // The first record of this block is good and the second breaks off, so the failure comes after a
  // part could already have been made.
  f = fmemopen(const_cast<char*>(bad.data()), bad.size(), "rb");
  EXPECT_EQ(read_library_records(f, -1, 1, 1, nullptr, 1), 0);
  std::fclose(f);
  ASSERT_EQ(count(first), 1);
  // The good record in the damaged block is a resistor too, but with an empty label. The label R9
  // is what proves that the old part stayed.
  EXPECT_EQ(static_cast<Component*>(first->children)->label, std::string("R9"));
}

TEST_F(LibraryFiles, EmptyReferenceLoadsTheModelsOfVyra) {
  // This path is only parsed into a spec, and the test creates no circuit file there.
  FileSpec circuit{};
  ASSERT_TRUE(fs_parse_spec(&circuit, "/tmp/nowhere/c.ca4"));
  // In the program's directory "vyra.la" is found for an empty name.
  EXPECT_EQ(load_library_file(&circuit, "", 0), 1) << read_error_detail();
}

}  // namespace
