/*
 * Archives are built from named byte lists, written to a temporary folder and read back through
 * the resource reader, so writer and reader check each other. The refusal test stays on the
 * writing side, while the corruption test patches single bytes of a good archive and expects a
 * particular load status. Loaded archives and open entries are global reader state, which the
 * fixture clears after a test before it deletes the folder. The last test goes through the
 * command-line program instead of the library calls.
 */
#include "tools/respack/respack.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gprim/files/resource.h"

namespace {

RespackEntry entry(const std::string& name, const std::string& text) {
  return {name, std::vector<uint8_t>(text.begin(), text.end())};
}

class Respack : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vyr-rp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // Archives and files are released before the folder that holds them is deleted.
    res_unload_all();
    ofile_close_all();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = dir + "/" + name;
    FILE* f = fopen(p.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return p;
  }
  static std::string read_entry(const char* name) {
    FILE* f = res_open_entry(name);
    // The marker keeps an absent entry apart from an empty one, which reads as "".
    if (!f) return "<none>";
    std::string s(size_t(res_size(f)), '\0');
    // Shrinking to the count fread returned makes a short read show up as a mismatch instead of as
    // trailing NULs.
    s.resize(fread(s.data(), 1, s.size(), f));
    res_close(f);
    return s;
  }
  std::string dir;
};

TEST_F(Respack, RoundTripsEveryVersion) {
  // 70000 bytes is more than 16 bits can count, so a size or offset cut to 65535 would break this
  // entry or those after it.
  std::string big(70000, 'b');
  std::vector<RespackEntry> entries = {entry("ENV.MSG", "3 64 \"a\" \"b\" \"c\""),
                                       entry("empty.dat", ""), entry("Big.Bin", big),
                                       entry("12345678.123", "max name")};
  for (int version = 0; version <= 2; ++version) {
    std::string path = dir + "/v" + std::to_string(version) + ".res";
    std::string error;
    ASSERT_TRUE(respack_write_file(path, entries, version, &error)) << error;
    ASSERT_TRUE(res_load(path.c_str())) << res_status_text(res_load_status());
    // Lookups use the other letter case than the stored names, which checks that case is ignored.
    EXPECT_EQ(read_entry("env.msg"), "3 64 \"a\" \"b\" \"c\"");
    EXPECT_EQ(read_entry("EMPTY.DAT"), "");
    EXPECT_EQ(read_entry("big.bin"), big);
    EXPECT_EQ(read_entry("12345678.123"), "max name");
    EXPECT_EQ(read_entry("absent"), "<none>");
    // The next version holds the same entries, so an archive left loaded could answer for it and
    // hide a failure.
    res_unload_all();
  }
}

TEST_F(Respack, NestedReadsThroughTheReader) {
  std::string path = dir + "/nest.res";
  ASSERT_TRUE(respack_write_file(
      path, {entry("A", "0123456789"), entry("B", "abcdef"), entry("C", "XYZ")}, 2, nullptr));
  ASSERT_TRUE(res_load(path.c_str()));
  FILE* a = res_open_entry("a");
  char buf[8] = {};
  // Three files are open at once and read in turns. After "012" from a and "ab" from b, reading c
  // to its end must not move either position, so b goes on with "cd" and a with "345".
  ASSERT_EQ(fread(buf, 1, 3, a), 3u);
  FILE* b = res_open_entry("b");
  ASSERT_EQ(fread(buf, 1, 2, b), 2u);
  FILE* c = res_open_entry("c");
  EXPECT_EQ(fread(buf, 1, 3, c), 3u);
  EXPECT_EQ(std::string(buf, 3), "XYZ");
  res_close(c);
  ASSERT_EQ(fread(buf, 1, 2, b), 2u);
  EXPECT_EQ(std::string(buf, 2), "cd");
  res_close(b);
  ASSERT_EQ(fread(buf, 1, 3, a), 3u);
  EXPECT_EQ(std::string(buf, 3), "345");
  res_close(a);
}

TEST_F(Respack, RefusesWhatTheFormatCannotHold) {
  // In the second case THIRTEEN.CHR has 12 characters and fits; thirteen.chrx has 13 and is what
  // gets refused.
  struct Case {
    std::vector<RespackEntry> entries;
    int version;
  } cases[] = {
      {{entry("", "x")}, 2},
      {{entry("THIRTEEN.CHR", "ok"), entry("thirteen.chrx", "x")}, 2},
      {{entry("A.TXT", "1"), entry("a.txt", "2")}, 2},  // same name without regard to case
      {{entry("dir/A.TXT", "1")}, 2},
      {{entry("A.TXT", "1")}, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(respack_build(c.entries, c.version, &out, &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // The failure here comes from the file system, and the error has to name the path.
  EXPECT_FALSE(respack_write_file(dir + "/no/such/dir/x.res", {entry("A", "1")}, 2, &error));
  EXPECT_NE(error.find("x.res"), std::string::npos);
}

TEST_F(Respack, CorruptArchivesGiveTheirError) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(
      respack_build({entry("ONE.TXT", "first"), entry("TWO.TXT", "second")}, 2, &good, nullptr));
  const size_t n = good.size();  // data 11, directory 42, trailer 10
  // Returns a patched copy, so good stays intact for the next case. Offsets from the end address
  // the trailer: count at n - 10, version at n - 4, checksum at n - 3.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // The same wrong checksum that fails in version 2 must load once the version byte says 1.
  std::vector<uint8_t> v1_bad_sum = with(n - 3, good[n - 3] ^ 0xFF);
  v1_bad_sum[n - 4] = 1;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ResStatus want;
  } cases[] = {
      {"trailer-only-9", std::vector<uint8_t>(good.end() - 9, good.end()), RES_SHORT_FILE},
      {"magic", with(n - 2, 0xAB), RES_BAD_MAGIC},
      {"version", with(n - 4, 7), RES_BAD_VERSION},
      {"checksum", with(n - 3, good[n - 3] ^ 1), RES_BAD_CHECKSUM},
      {"data-bit", with(0, 'F'), RES_BAD_CHECKSUM},
      {"count", with(n - 10, 200), RES_BAD_LAYOUT},
      {"data-size", with(n - 6, 0x7F), RES_BAD_LAYOUT},
      {"v1-checksum", v1_bad_sum, RES_OK},
  };
  // Version 0 archives with broken entries (their checksum is not checked).
  std::vector<uint8_t> v0;
  ASSERT_TRUE(respack_build({entry("ABCDEFGHIJKL", "first")}, 0, &v0, nullptr));
  // A directory entry is 21 bytes: a 13-byte name, then offset and size of 4 bytes, low byte
  // first. With 5 data bytes in front, the name's NUL is at 5 + 12, the offset at 5 + 13 and the
  // size at 5 + 17.
  std::vector<uint8_t> no_nul = v0, far_offset = v0, big_size = v0, negative = v0;
  // The 12-letter name fills its field up to the NUL, so replacing that byte leaves the name
  // without an end.
  no_nul[5 + 12] = 'M';
  far_offset[5 + 13] = 1;  // offset 1 + size 5 > 5
  big_size[5 + 17] = 6;  // size 6 > 5
  negative[5 + 16] = 0x80;  // offset below 0
  for (const auto& [name, bytes, want] : cases) {
    std::string path = write(name, bytes);
    EXPECT_EQ(res_load(path.c_str()), want == RES_OK) << name;
    EXPECT_EQ(res_load_status(), want) << name << ": " << res_status_text(res_load_status());
  }
  struct V0 {
    const char* name;
    const std::vector<uint8_t>& bytes;
    ResStatus want;
  } v0_cases[] = {
      {"v0-name", no_nul, RES_BAD_NAME},
      {"v0-offset", far_offset, RES_BAD_ENTRY},
      {"v0-size", big_size, RES_BAD_ENTRY},
      {"v0-negative", negative, RES_BAD_ENTRY},
  };
  for (const V0& c : v0_cases) {
    std::string path = write(c.name, c.bytes);
    EXPECT_FALSE(res_load(path.c_str())) << c.name;
    EXPECT_EQ(res_load_status(), c.want) << c.name << ": " << res_status_text(res_load_status());
  }
}

TEST_F(Respack, CommandLineProgram) {
  std::string a = dir + "/first.txt", b = dir + "/second.txt";
  write("first.txt", {'1'});
  write("second.txt", {'2', '2'});
  std::string out = dir + "/cli.res";
  // The -n option names the file after it; first.txt has none and is stored under its name without
  // the folder.
  std::string cmd = std::string(VYR_BINARY_DIR) + "/tools/respack -v 1 -o " + out + " " + a +
                    " -n RENAMED.DAT " + b;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ASSERT_TRUE(res_load(out.c_str()));
  EXPECT_EQ(read_entry("first.txt"), "1");
  EXPECT_EQ(read_entry("renamed.dat"), "22");
  std::string bad =
      std::string(VYR_BINARY_DIR) + "/tools/respack -o " + out + " " + dir + "/missing 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
}

}  // namespace
