// The U and W records: exact path round trips, a stored path that misses its
// end, the colour-less W form, and malformed records.
#include <gtest/gtest.h>

#include "app/files/wire_record.h"
#include "app/wires/wire_routing.h"
#include "tests/app/wire_fixture.h"
#include "app/circuit/app_services.h"

namespace {

class WireRecordTest : public WireTest {
 protected:
  // Writes the U records of every element of the workspace, in child order.
  std::string write_all(Area* w) {
    FILE* f = tmpfile();
    for (Area* a = w->children; a; a = static_cast<Area*>(a->next))
      if (is_element(a)) {
        EXPECT_EQ(write_wire_records(static_cast<Element*>(a), f), 1);
      }
    std::string s = stream_text(f);
    fclose(f);
    return s;
  }
  // Reads records "U ..." / "W ..." line by line, the letter taken off as the
  // record layer does; returns the number read successfully.
  int read_all(Area* w, const std::string& text) {
    FILE* f = text_stream(text);
    int ok = 0;
    for (int c; (c = getc(f)) != EOF;) {
      if (c != 'U' && c != 'W') continue;
      ok += read_wire_record(w, f, c == 'U');
    }
    fclose(f);
    return ok;
  }
  int read_one(const std::string& text, int with_colour = 1) {
    FILE* f = text_stream(text);
    int r = read_wire_record(ws, f, with_colour);
    fclose(f);
    return r;
  }
};

TEST_F(WireRecordTest, WritesOneLinePerWireFromEndZero) {
  Element* a = part(20, 20);
  Element* b = part(100, 80);
  WireRec* w = new_wire(13, "test");
  for (auto [d, n] : {std::pair{1, 40}, {2, 60}, {1, 21}}) add_segment(w, d, n, 1);
  attach_wire(w, term(a, 1), term(b, 0));
  // Written once, by a (end 0); b writes nothing.
  EXPECT_EQ(write_all(ws), "U 13 0 1 1 0  1 40 2 60 1 21 0 0\n");
  FILE* f = tmpfile();
  EXPECT_EQ(write_wire_records(b, f), 1);
  EXPECT_EQ(stream_text(f), "");
  fclose(f);
}

TEST_F(WireRecordTest, PathsRoundTripExactly) {
  // Three parts and wires of several shapes, one drawn by hand with a path
  // the router would never make.
  Element* a = part(20, 20);
  Element* b = part(120, 40);
  Element* c = part(60, 110);
  ASSERT_EQ(route_wire(term(a, 1), term(b, 0), 0), 1);
  ASSERT_EQ(route_wire(term(c, 3), term(b, 2), 12), 1);
  WireRec* odd = new_wire(1, "test");
  for (auto [d, n] : {std::pair{4, 5}, {2, 50}, {1, 3}, {2, 45}, {1, 42}, {8, 5}})
    add_segment(odd, d, n, 1);
  attach_wire(odd, term(a, 0), term(c, 0));
  std::string first = write_all(ws);

  // Read into a second workspace holding the same parts in the same order.
  Area* ws2 = make("ws2", root, Rect{0, 0, ROOT_W, ROOT_H}, WS_COLOUR);
  part(20, 20, ws2);
  part(120, 40, ws2);
  part(60, 110, ws2);
  EXPECT_EQ(read_all(ws2, first), 3);
  EXPECT_EQ(write_all(ws2), first);
}

TEST_F(WireRecordTest, PathMissingItsEndIsRoutedAfresh) {
  Element* a = part(20, 20);
  Element* b = part(100, 20);
  // The stored path ends 10 units short of b's terminal.
  EXPECT_EQ(read_one(" 5 0 1 1 0  1 51 0 0\n"), 1);
  WireRec* w = term(a, 1)->wire;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(term(b, 0)->wire, w);
  EXPECT_EQ(path_of(w), "R61");
  EXPECT_EQ(w->colour, 5);
  // A path that fits is kept as it is, however it runs.
  delete_wire(w);
  EXPECT_EQ(read_one(" 5 0 1 1 0  2 30 1 61 8 30 0 0\n"), 1);
  EXPECT_EQ(path_of(term(a, 1)->wire), "U30 R61 D30");
}

TEST_F(WireRecordTest, StraightWiresAndSubcircuitDefinitions) {
  Element* a = part(20, 20);
  part(100, 60);
  // No segments: attached straight as read.
  EXPECT_EQ(read_one(" 0 0 1 1 0  0 0\n"), 1);
  ASSERT_NE(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(a, 1)->wire->segments, nullptr);
  delete_wire(term(a, 1)->wire);
  // In a subcircuit definition a path that misses its end is kept straight.
  app_services.is_subcircuit_definition = [](Area*) { return 1; };
  EXPECT_EQ(read_one(" 0 0 1 1 0  1 10 0 0\n"), 1);
  app_services.is_subcircuit_definition = nullptr;
  ASSERT_NE(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(a, 1)->wire->segments, nullptr);
}

TEST_F(WireRecordTest, WRecordTakesTheCurrentColour) {
  Element* a = part(20, 20);
  part(100, 20);
  int saved = C_Fg;
  C_Fg = 11;
  new_wire_colour();
  EXPECT_EQ(read_one(" 0 1 1 0  1 61 0 0\n", 0), 1);
  C_Fg = saved;
  new_wire_colour();
  ASSERT_NE(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(a, 1)->wire->colour, 11);
  EXPECT_EQ(path_of(term(a, 1)->wire), "R61");
}

TEST_F(WireRecordTest, MalformedRecordsFailCleanly) {
  Element* a = part(20, 20);
  Element* b = part(100, 20);
  Element* c = part(100, 100);
  ASSERT_EQ(route_wire(term(c, 0), term(b, 2), 0), 1);  // c.0 and b.2 are taken
  std::string many = " 0 0 1 1 0 ";
  for (int i = 0; i < WIRE_MAX_SEGMENTS + 1; i++) many += " 2 1 8 1";
  many += " 0 0";
  struct Case {
    const char* name;
    std::string text;
    WireReadStatus status;
  } cases[] = {
      {"empty", "", WRS_MISSING_NUMBER},
      {"not a number", " x 0 1 1 0 0 0", WRS_MISSING_NUMBER},
      {"cut short in the head", " 0 0 1", WRS_MISSING_NUMBER},
      {"no end pair", " 0 0 1 1 0  1 61", WRS_MISSING_NUMBER},
      {"half a pair", " 0 0 1 1 0  1 61 0", WRS_MISSING_NUMBER},
      {"colour out of range", " 16 0 1 1 0 1 61 0 0", WRS_BAD_COLOUR},
      {"negative colour", " -1 0 1 1 0 1 61 0 0", WRS_BAD_COLOUR},
      {"leading zeros", " 0 0 1 1 0 1 000000000000061 0 0", WRS_OK},
      {"too many digits", " 0 0 1 1 0 1 12345678901 0 0", WRS_NUMBER_TOO_LONG},
      {"outside 32 bits", " 0 0 1 1 0 1 4294967357 0 0", WRS_NUMBER_TOO_LONG},
      {"no such element", " 0 0 1 9 0 1 61 0 0", WRS_NO_ELEMENT},
      {"negative place", " 0 -1 1 1 0 1 61 0 0", WRS_NO_ELEMENT},
      {"no such terminal", " 0 0 7 1 0 1 61 0 0", WRS_NO_TERMINAL},
      {"both ends alike", " 0 0 1 0 1 0 0", WRS_TERMINAL_WIRED},
      {"terminal already wired", " 0 0 1 1 2 1 61 0 0", WRS_TERMINAL_WIRED},
      {"bad direction", " 0 0 1 1 0 3 61 0 0", WRS_BAD_SEGMENT},
      {"negative length", " 0 0 1 1 0 1 -61 0 0", WRS_BAD_SEGMENT},
      {"length beyond the limit", " 0 0 1 1 0 1 2000000 4 1999939 0 0", WRS_BAD_SEGMENT},
      {"too many segments", many, WRS_TOO_MANY_SEGMENTS},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int r = read_one(k.text);
    EXPECT_EQ(wire_read_status(), k.status);
    EXPECT_EQ(r, k.status == WRS_OK ? 1 : 0);
    if (k.status != WRS_OK) {
      // Nothing half made: the free terminals stay free, the taken ones keep
      // their wires.
      EXPECT_EQ(term(a, 1)->wire, nullptr);
      EXPECT_EQ(term(b, 0)->wire, nullptr);
      EXPECT_NE(term(b, 2)->wire, nullptr);
      EXPECT_EQ(term(b, 2)->wire, term(c, 0)->wire);
      EXPECT_STRNE(wire_read_status_text(k.status), "");
    } else {
      delete_wire(term(a, 1)->wire);
    }
  }
}

TEST_F(WireRecordTest, SkippedElementsNeverJoinTheWrongParts) {
  // The file numbered four elements; the reader skipped the second, so the
  // workspace holds three. Through the table, the wire to the skipped one is
  // dropped and the wire between the file's 3rd and 4th elements joins them.
  Element* a = part(20, 20);
  Element* c = part(20, 80);
  Element* d = part(100, 80);
  Element* table[4] = {a, nullptr, c, d};
  WireElementMap map{table, 4};
  FILE* f = text_stream("U 0 0 1 1 0  1 61 0 0\nU 0 2 1 3 0  1 61 0 0\n");
  ASSERT_EQ(getc(f), 'U');
  EXPECT_EQ(read_wire_record_mapped(ws, f, 1, &map), 1);
  EXPECT_EQ(wire_read_status(), WRS_SKIPPED_ELEMENT);
  EXPECT_EQ(term(a, 1)->wire, nullptr);
  // The stream stands after the dropped record: the next one reads.
  int ch;
  while ((ch = getc(f)) != EOF && ch != 'U') {}
  ASSERT_EQ(ch, 'U');
  EXPECT_EQ(read_wire_record_mapped(ws, f, 1, &map), 1);
  EXPECT_EQ(wire_read_status(), WRS_OK);
  ASSERT_NE(term(c, 1)->wire, nullptr);
  EXPECT_EQ(other_wire_end(term(c, 1)->wire, term(c, 1)), term(d, 0));
  EXPECT_EQ(path_of(term(c, 1)->wire), "R61");
  fclose(f);
  // A place beyond the table fails.
  f = text_stream(" 0 0 1 7 0 1 61 0 0");
  EXPECT_EQ(read_wire_record_mapped(ws, f, 1, &map), 0);
  EXPECT_EQ(wire_read_status(), WRS_NO_ELEMENT);
  fclose(f);
}

}  // namespace
