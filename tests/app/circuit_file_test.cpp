/*
 * Saves small bodies as circuit files and opens them again, checking the exact bytes, the decoded
 * text, the messages shown and the temporary files left behind. The fixture's save() hands a
 * string to write_circuit_file through a writer callback, and its open() gathers what
 * read_circuit_file passes to a reader callback, one entry per call. Malformed and older inputs
 * are made by editing a saved file or by building its bytes directly. The queue of answers and the
 * list of shown messages are shared state, so a test sets or clears them before the step it
 * checks.
 */
#include "app/files/circuit_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/files/safe_write.h"
#include "app/files/scramble.h"
#include "app_files_fixture.h"

namespace {

// Success means the whole string was written; an empty body counts too, since fwrite then returns
// 0 and the size is 0.
int write_string(FILE* out, void* ctx) {
  auto* s = static_cast<std::string*>(ctx);
  return std::fwrite(s->data(), 1, s->size(), out) == s->size();
}

// Writes some text before reporting failure, so the caller has partial output to discard.
int fail_writer(FILE* out, void*) {
  std::fputs("half a circuit", out);
  return 0;
}

// result has two uses: during the read it is what collect returns, and afterwards open() stores
// the outcome of the read in it.
struct ReadBodies {
  std::vector<std::pair<int, std::string>> bodies;
  int result = 1;
};

// Reads to the end of the stream by byte count, so zero bytes and line ends are kept. A read that
// delivers two bodies calls this twice, and the order of the entries is the order of the calls.
int collect(FILE* in, const FileSpec*, int form, void* ctx) {
  auto* r = static_cast<ReadBodies*>(ctx);
  std::string all;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) all.append(buf, n);
  r->bodies.emplace_back(form, all);
  return r->result;
}

// The same n and salt give the same text. A line feed stands at index 60, 121 and so on; the
// letters between step by 7 modulo 26, and salt shifts where they start.
std::string text_of_length(int n, int salt = 0) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (char)(i % 61 == 60 ? '\n' : 'a' + (i * 7 + salt) % 26);
  return s;
}

class CircuitFile : public AppFiles {
 protected:
  int save(const std::string& name, std::string body) {
    FileSpec s = spec(name);
    g_answers = {MSG_ANSWER_YES};  // overwrite
    return write_circuit_file(&s, write_string, &body);
  }
  // r.result is still 1 while collect runs, so the callback accepts the body; a 0 afterwards comes
  // from read_circuit_file itself.
  ReadBodies open(const std::string& name) {
    ReadBodies r;
    FileSpec s = spec(name);
    r.result = read_circuit_file(&s, collect, &r);
    return r;
  }
};

// A fixed body and the file it makes: a change of the scrambler's key, its
// word order or the letter form shows here even when writing and reading
// change together.
TEST_F(CircuitFile, KnownBodyGivesKnownBytes) {
  const std::string body = "E 3 0 0 A\r\nB \"$\"\r\n$\r\n$\r\n";
  ASSERT_EQ(save("k.ca4", body), 1);
  // The 24 body bytes become 48 letters, two per byte, in one short line after the 23-byte head.
  EXPECT_EQ(read("k.ca4"), std::string("VYR Circuit File\r\n/4.10") +
                               "BFHEFGCKDNFGCKGOBJAEEBEJCLGJGEDDAKFJFCFDAAEBEDDA\r\n");
  ReadBodies r = open("k.ca4");
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_EQ(r.bodies[0].second, body);
}

TEST_F(CircuitFile, ContainerSizesAndLines) {
  // These lengths give no line at all, a short line only, exactly one full line, a short line
  // before a full one, and two full lines.
  for (int len : {0, 31, 32, 33, 64}) {
    SCOPED_TRACE(len);
    std::string body = text_of_length(len);
    ASSERT_EQ(save("c.ca4", body), 1);
    std::string file = read("c.ca4");
    // The head is 18 bytes of title line, the separator and 4 of version. A full line holds 32
    // bytes as 64 letters plus CR LF; for 33 bytes the file is 23 + 66 + 4 = 93.
    size_t expect = 23 + 66 * (len / 32) + (len % 32 ? 2 * (len % 32) + 2 : 0);
    EXPECT_EQ(file.size(), expect);
    EXPECT_EQ(file.substr(0, 23), std::string("VYR Circuit File\r\n/4.10"));
    // Lines: the short one first, then full ones, each ending CR LF.
    size_t pos = 23;
    if (len % 32) {
      pos += 2 * (len % 32) + 2;
      EXPECT_EQ(file.substr(pos - 2, 2), "\r\n");
    }
    for (; pos < file.size(); pos += 66) EXPECT_EQ(file.substr(pos + 64, 2), "\r\n");
    EXPECT_EQ(pos, file.size());
    for (size_t i = 23; i < file.size(); ++i)
      if (file[i] != '\r' && file[i] != '\n') {
        ASSERT_TRUE(file[i] >= 'A' && file[i] <= 'P') << i;
      }
    ReadBodies r = open("c.ca4");
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.bodies.size(), 1u);
    EXPECT_EQ(r.bodies[0].first, CIRCUIT_FORM_CA4);
    EXPECT_EQ(r.bodies[0].second, body);
    EXPECT_EQ(temp_files(), 0);
  }
}

TEST_F(CircuitFile, RoundTripsGiveIdenticalBytes) {
  // Up to 140 bytes covers each possible short-line length, with as many as four full lines after
  // it. Using the length as salt also varies the text.
  for (int len = 0; len <= 140; ++len) {
    std::string body = text_of_length(len, len);
    ASSERT_EQ(save("a.ca4", body), 1);
    std::string first = read("a.ca4");
    ReadBodies r = open("a.ca4");
    ASSERT_EQ(r.bodies.size(), 1u);
    ASSERT_EQ(r.bodies[0].second, body) << len;
    ASSERT_EQ(save("a.ca4", r.bodies[0].second), 1);
    ASSERT_EQ(read("a.ca4"), first) << len;
  }
  EXPECT_FALSE(exists("a.$$$"));
}

TEST_F(CircuitFile, TheSeedIsTheFileSize) {
  std::string body = text_of_length(100);
  ASSERT_EQ(save("s.ca4", body), 1);
  // One byte more before the separator (not examined) changes only the
  // seed: the lines still decode, to other text.
  put("t.ca4", "X" + read("s.ca4"));
  ReadBodies r = open("t.ca4");
  ASSERT_EQ(r.result, 1);
  EXPECT_NE(r.bodies[0].second, body);
  // One byte more at the end breaks the line structure.
  put("u.ca4", read("s.ca4") + "A");
  // Lines of letter pairs plus CR LF add up to an even count; the extra letter makes the 208 bytes
  // after the head 209.
  EXPECT_EQ(open("u.ca4").result, 0);
}

TEST_F(CircuitFile, VersionsUpToTheCurrentOneAreRead) {
  std::string body = text_of_length(40);
  ASSERT_EQ(save("v.ca4", body), 1);
  std::string file = read("v.ca4");
  for (const char* v : {"4.02", "4.10", "3.99"}) {
    std::string f = file;
    // Offset 19 is just past the separator. The replacement has the same length, so the file size,
    // and with it the seed, stays the same and the body still decodes.
    f.replace(19, 4, v);
    put("w.ca4", f);
    ReadBodies r = open("w.ca4");
    ASSERT_EQ(r.result, 1) << v;
    EXPECT_EQ(r.bodies[0].second, body);
  }
  for (const char* v : {"4.11", "5.00"}) {
    g_shown.clear();
    std::string f = file;
    f.replace(19, 4, v);
    put("w.ca4", f);
    ReadBodies r = open("w.ca4");
    EXPECT_EQ(r.result, 0);
    // The version is refused before the callback is called, so no body is delivered.
    EXPECT_TRUE(r.bodies.empty());
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].number, 235);
    EXPECT_EQ(g_shown[0].style, MSGS_ERROR);
    EXPECT_EQ(g_shown[0].text0, v);
  }
}

TEST_F(CircuitFile, MalformedFilesFailWithTheirMessage) {
  std::string body = text_of_length(70);
  ASSERT_EQ(save("good.ca4", body), 1);
  const std::string good = read("good.ca4");  // 23 + 14 + 66 + 66 bytes
  std::string bad_letter = good, no_crlf = good, inner_cut = good;
  // Index 30 lies among the 12 letters of the short line, which starts at 23.
  bad_letter[30] = 'Z';
  // Overwrites the CR that ends the short line.
  no_crlf[23 + 12] = 'A';
  // Takes two letters from the first full line. The remaining 144 bytes are still a possible total
  // (12 + 66 + 66), so only the misplaced line ends show the damage.
  inner_cut.erase(40, 2);
  struct Case {
    const char* what;
    std::string bytes;
    int message;
  } cases[] = {
      {"empty file", "", 34},
      {"missing separator", "VYR Circuit File\r\nABCDEFGH", 34},
      {"newer version", "VYR Circuit File\r\n/9.99AAAA\r\n", 235},
      {"not a version", "VYR Circuit File\r\n/x", 235},
      {"truncated body", good.substr(0, good.size() - 10), 34},
      {"letter outside A..P", bad_letter, 34},
      {"line without CR LF", no_crlf, 34},
      {"bytes cut from a line", inner_cut, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_shown.clear();
    put("bad.ca4", c.bytes);
    ReadBodies r = open("bad.ca4");
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.bodies.empty());  // nothing reaches the record reader
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].number, c.message);
    EXPECT_EQ(temp_files(), 0);
  }
  // No version at all reads as "", older than every version: the (empty)
  // body is read.
  g_shown.clear();
  put("bare.ca4", "VYR Circuit File\r\n/");
  ReadBodies r = open("bare.ca4");
  EXPECT_EQ(r.result, 1);
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_EQ(r.bodies[0].second, "");
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(CircuitFile, OlderBlockFormIsRead) {
  std::string text = text_of_length(1000, 3);
  // The block form stores one byte per body byte, so the final size is known beforehand; it is
  // needed as the seed for scrambling.
  const int32_t size = 23 + 1000;
  // The literal is split because a hex escape takes in every hex digit that follows, and the 4 of
  // the version would become part of it.
  std::string file =
      "VYR Circuit File\r\n\x1a"
      "4.02";
  // 1000 bytes make one block of 512 and a last one of 488, so a partial block is covered. Each
  // block is reversed and then scrambled on its own with the same seed; swapping the two steps
  // would build a different file.
  for (size_t at = 0; at < text.size(); at += 512) {
    std::string block = text.substr(at, 512);
    std::vector<uint8_t> b(block.begin(), block.end());
    reverse_bytes(b.data(), (int)b.size());
    scramble_words(b.data(), (int)b.size(), size);
    file.append(b.begin(), b.end());
  }
  ASSERT_EQ(file.size(), (size_t)size);
  put("old.ca4", file);
  ReadBodies r = open("old.ca4");
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.bodies[0].second, text);
}

// A foreign extension is kept and the circuit one added after it, with message 681; a name without
// an extension gets it silently.
TEST_F(CircuitFile, SavingGivesTheCircuitExtension) {
  std::string body = "E 3 0 0\r\n";
  ASSERT_EQ(save("c.txt", body), 1);
  EXPECT_TRUE(exists("c.txt.ca4"));
  EXPECT_TRUE(shown(681));
  g_shown.clear();
  ASSERT_EQ(save("plain", body), 1);
  EXPECT_TRUE(exists("plain.ca4"));
  EXPECT_FALSE(shown(681));
  g_shown.clear();
  ASSERT_EQ(save("UPPER.CA4", body), 1);  // the extension compares without case
  EXPECT_TRUE(exists("UPPER.CA4"));
  EXPECT_FALSE(shown(681));
}

// The writer has already produced output when it fails, so this holds only if that output never
// goes straight into the existing file.
TEST_F(CircuitFile, AFailedBodyLeavesTheOldFile) {
  ASSERT_EQ(save("keep.ca4", "old circuit\r\n"), 1);
  const std::string before = read("keep.ca4");
  FileSpec s = spec("keep.ca4");
  g_answers = {MSG_ANSWER_YES};
  EXPECT_EQ(write_circuit_file(&s, fail_writer, nullptr), 0);
  EXPECT_EQ(read("keep.ca4"), before);
  EXPECT_FALSE(exists("keep.$$$"));
  EXPECT_TRUE(shown(500));
}

TEST_F(CircuitFile, RefusedOverwriteWritesNothing) {
  ASSERT_EQ(save("keep.ca4", "old\r\n"), 1);
  const std::string before = read("keep.ca4");
  std::string body = "new\r\n";
  FileSpec s = spec("keep.ca4");
  g_answers = {MSG_ANSWER_NO};
  // A refusal returns 0, the same as a failed write.
  EXPECT_EQ(write_circuit_file(&s, write_string, &body), 0);
  EXPECT_EQ(read("keep.ca4"), before);
  EXPECT_FALSE(exists("keep.$$$"));
}

TEST_F(CircuitFile, OpensByExtension) {
  put("x.cir", "C 1 0 0 0\r\n");
  ReadBodies r = open("x.cir");
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.bodies.size(), 1u);
  EXPECT_EQ(r.bodies[0].first, CIRCUIT_FORM_PLAIN);
  EXPECT_EQ(r.bodies[0].second, "C 1 0 0 0\r\n");

  // An old "ca" file is read after the default circuit.
  ASSERT_EQ(save("default.ca4", "default records\r\n"), 1);
  put("o.ca", "old records\r\n");
  r = open("o.ca");
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.bodies.size(), 2u);
  // Although it was saved in the container, the default circuit arrives here as plain form, unlike
  // a .ca4 file opened directly.
  EXPECT_EQ(r.bodies[0],
            std::make_pair((int)CIRCUIT_FORM_PLAIN, std::string("default records\r\n")));
  EXPECT_EQ(r.bodies[1], std::make_pair((int)CIRCUIT_FORM_OLD_CA, std::string("old records\r\n")));
  EXPECT_EQ(temp_files(), 0);

  // Older circuit files go through the converter; without one they fail.
  put("d.cd3", "older");
  // The converter is global, so it is cleared first to make the failure independent of earlier
  // tests.
  set_old_circuit_converter(nullptr);
  g_shown.clear();
  r = open("d.cd3");
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(shown(34));
  // Stands in for a real converter: it puts the name it is given, here without the extension,
  // before at most 63 bytes of the input.
  set_old_circuit_converter([](FILE* in, FILE* out, const char* name) {
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, in);
    return std::fprintf(out, "converted %s: %.*s", name, (int)n, buf) > 0 ? 1 : 0;
  });
  r = open("d.cd3");
  // Cleared before the assertions, since a failing ASSERT leaves the test at once and the
  // converter would stay set for later ones.
  set_old_circuit_converter(nullptr);
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.bodies[0],
            std::make_pair((int)CIRCUIT_FORM_PLAIN, std::string("converted d: older")));
  EXPECT_EQ(temp_files(), 0);
}

TEST_F(CircuitFile, AFailedReadCleansUp) {
  ASSERT_EQ(save("f.ca4", "records\r\n"), 1);
  ReadBodies r;
  // Makes collect refuse the body after reading it. open() cannot be used here because it starts
  // with result 1.
  r.result = 0;
  FileSpec s = spec("f.ca4");
  EXPECT_EQ(read_circuit_file(&s, collect, &r), 0);
  EXPECT_EQ(temp_files(), 0);
}

TEST_F(CircuitFile, DecodedTextIsWipedBeforeItIsDeleted) {
  ASSERT_EQ(save("w.ca4", "secret records\r\n"), 1);
  FileSpec s = spec("w.ca4");
  FileSpec temp;
  FILE* in = fs_open(&s, "rb");
  ASSERT_NE(in, nullptr);
  FILE* text = decode_circuit_file(in, &temp);
  ASSERT_NE(text, nullptr);
  char p[FS_PATH_SIZE];
  // The path is taken now because the file is opened again by name once its stream is closed.
  ASSERT_TRUE(fs_spec_path(&temp, p));
  ASSERT_TRUE(wipe_file(text));
  // Closing flushes the stream, so the second open sees the zeros that were written.
  std::fclose(text);
  FILE* f = std::fopen(p, "rb");
  ASSERT_NE(f, nullptr);
  int c, nonzero = 0, total = 0;
  while ((c = std::fgetc(f)) != EOF) {
    ++total;
    nonzero += c != 0;
  }
  std::fclose(f);
  // The 16 bytes of the body are still counted, so the wipe overwrites in place; without this
  // check an emptied file would also have no nonzero bytes.
  EXPECT_EQ(total, 16);
  EXPECT_EQ(nonzero, 0);
  fs_remove(&temp);
}

}  // namespace
