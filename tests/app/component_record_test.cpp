// The C and X records: write, read and write again gives the same text for
// every kind; the reading rules; bad records are skipped with their reason
// and leave nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/circuit/component.h"
#include "app/files/component_record.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "tests/app/parts_fixture.h"

namespace {

class RecordTest : public PartsTest {
 protected:
  std::string text(Component* c) {
    char line[COMPONENT_RECORD_MAX + 64];
    EXPECT_EQ(format_component_record(c, line, sizeof line), 1);
    return line;
  }
  // The record line without its letter and line end, as the reader sees it.
  static std::string body(const std::string& line) {
    std::string b = line.substr(1);
    if (b.size() >= 2 && b.compare(b.size() - 2, 2, "\r\n") == 0) b.resize(b.size() - 2);
    return b;
  }
  Component* parse(const std::string& line) {
    return parse_component_record(body(line).c_str(), ws, line[0]);
  }
  int children() {
    int n = 0;
    for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) n++;
    return n;
  }
};

// A component of the kind with values in every parameter and prefixes that
// the rows allow.
Component* filled(Area* parent, int k, bool named) {
  Component* c = create_component(&Component_class, parent, 10 + k, 20 - k, &part_kinds[k], k % 4);
  if (!c) return nullptr;
  const ParamBlock* block = get_kind_params(k);
  if (block && block->size) {
    ModelRec* m;
    if (named) {
      m = find_model(k, ("lib" + std::to_string(k) + ":M" + std::to_string(k)).c_str());
    } else {
      m = find_model(k, "");
    }
    if (!m) return c;
    set_component_model(c, m);
    for (int i = 0; i < block->count; i++) {
      m->values[i] = 1.5 + i * 0.25;
      if (!named) m->info->prefix[i] = (i % 3) - block->rows[i].base > 4 ? 0 : (i % 3);
    }
  }
  std::string label = "P" + std::to_string(k);
  setComponentLabel(c, label.c_str());
  if (k % 3 == 0) set_component_fault(c, "S1,0 O1");
  if (k == KIND_KEY_SWITCH) c->state = 2;
  return c;
}

TEST_F(RecordTest, EveryKindWritesReadsAndWritesTheSameText) {
  for (int named = 0; named < 2; named++) {
    for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
      if (named && !has_model_libraries(k)) continue;
      SCOPED_TRACE("kind " + std::to_string(k) + (named ? " named" : " private"));
      Component* c = filled(ws, k, named);
      ASSERT_NE(c, nullptr);
      std::string first = text(c);
      Component* back = parse(first);
      ASSERT_NE(back, nullptr) << first << component_read_status_text(component_read_status());
      EXPECT_EQ(text(back), first);
      EXPECT_EQ(back->rotation, c->rotation);
      EXPECT_EQ(back->rect.x, c->rect.x);
      EXPECT_EQ(back->rect.y, c->rect.y);
      EXPECT_STREQ(back->label, c->label);
      if (named) {
        EXPECT_EQ(back->model, c->model);
      }
      o_free(back);
      o_free(c);
    }
  }
}

TEST_F(RecordTest, TheRecordTextOfAResistor) {
  Component* c = create_component(&Component_class, ws, 10, 20, &part_kinds[KIND_RESISTOR], 1);
  ModelRec* m = find_model(KIND_RESISTOR, "");
  m->values[0] = 4.7;
  m->info->prefix[0] = 1;
  set_component_model(c, m);
  setComponentLabel(c, "R1");
  EXPECT_EQ(text(c), "C 1 1 10 20  V=4.7 U=1 M=\"\" S=0 L=\"R1\"\r\n");
  m->info->prefix[0] = 0;
  set_component_fault(c, "O1");
  EXPECT_EQ(text(c), "C 1 1 10 20  V=4.7 U=0 F=\"O1\" M=\"\" S=0 L=\"R1\"\r\n");
  o_free(c);
  // Without a model and without a label.
  Component* g = create_component(&Component_class, ws, -5, 7, &part_kinds[KIND_GROUND], 0);
  EXPECT_EQ(text(g), "C 8 0 -5 7  V=0 U=0 M= S=0 L=\"\"\r\n");
  o_free(g);
  // An AC source writes its further values; all prefixes 0 write one 0.
  Component* s =
      create_component(&Component_class, ws, 0, 0, &part_kinds[KIND_AC_VOLTAGE_SOURCE], 0);
  ModelRec* sm = find_model(KIND_AC_VOLTAGE_SOURCE, "");
  sm->values[0] = 120;
  sm->values[1] = 60;
  set_component_model(s, sm);
  EXPECT_EQ(text(s), "C 0 0 0 0  V=120 U=0 M=\"\" S=0 L=\"\" 60 0\r\n");
  sm->info->prefix[0] = 2;
  EXPECT_EQ(text(s), "C 0 0 0 0  V=120 U=2,0,0 M=\"\" S=0 L=\"\" 60 0\r\n");
  o_free(s);
}

TEST_F(RecordTest, ReadingRules) {
  // A short unit list leaves the other prefixes as they are.
  Component* s = parse("C 0 0 0 0  V=5 U=1 M=\"\" S=0 L=\"\" 50 30");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->model->info->prefix[0], 1);
  EXPECT_EQ(s->model->info->prefix[1], 0);
  EXPECT_DOUBLE_EQ(s->model->values[0], 5);
  EXPECT_DOUBLE_EQ(s->model->values[1], 50);
  EXPECT_DOUBLE_EQ(s->model->values[2], 30);
  o_free(s);
  // Key switch positions: anything but 1 is 2.
  for (auto [written, state] : {std::pair{0, 2}, {1, 1}, {2, 2}, {3, 2}}) {
    Component* k = parse("C 38 0 0 0  V=65 U=0 M=\"\" S=" + std::to_string(written) + " L=\"\"");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->state, state) << written;
    EXPECT_EQ(k->shown_state, state);
    o_free(k);
  }
  // Other kinds always have state 1.
  Component* r = parse("C 1 0 0 0  V=1 U=0 M=\"\" S=2 L=\"\"");
  EXPECT_EQ(r->state, 1);
  o_free(r);
  // Meters without S: value 1 with their default prefix.
  Component* am = parse("C 12 0 0 0  V=7 U=0 M=\"\"");
  ASSERT_NE(am, nullptr);
  EXPECT_DOUBLE_EQ(am->model->values[0], 1.0);
  EXPECT_EQ(am->model->info->prefix[0], 1);
  o_free(am);
  Component* vm = parse("C 13 0 0 0  V=7 U=0 M=\"\"");
  EXPECT_EQ(vm->model->info->prefix[0], 3);
  o_free(vm);
  // The older fault encoding in S.
  Component* f = parse("C 5 0 0 0  V=100 U=0 M=\"\" S=512 L=\"\"");
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->fault, "S1,0 S2,1");
  EXPECT_EQ(f->state, 1);
  o_free(f);
  // Cut short after the coordinates: the kind's defaults, in the kind's own
  // private model (without one a resistor would read as 0 ohms, and would
  // come back from its own "M=" with a model of the defaults).
  Component* d = parse("C 1 2 30 40");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->model, nullptr);
  ModelRec* fresh = find_model(1, "");
  ASSERT_NE(fresh, nullptr);
  EXPECT_DOUBLE_EQ(d->model->values[0], fresh->values[0]);
  free_model(fresh);
  EXPECT_EQ(d->rotation, 2);
  o_free(d);
}

// A record whose V or U field is malformed reads with the kind's defaults
// and saves as what it then reads back (found by the round-trip fuzzer).
TEST_F(RecordTest, ARecordCutShortSavesAsItReadsBack) {
  for (const char* line :
       {"C 19 0 100 20 V=1 U =0L=\"F1\"", "C 1 0 0 0 V=x", "C 3 0 5 5  V=2 U=", "C 8 0 0 0"}) {
    Component* c = parse(line);
    ASSERT_NE(c, nullptr) << line;
    std::string first = text(c);
    Component* again = parse(first);
    ASSERT_NE(again, nullptr) << first;
    EXPECT_EQ(text(again), first) << line;
    o_free(again);
    o_free(c);
  }
}

TEST_F(RecordTest, LabelsTravelInTheOemCharacterSet) {
  Component* c = create_component(&Component_class, ws, 0, 0, &part_kinds[KIND_RESISTOR], 0);
  setComponentLabel(c, "Gr\xFCn \xC4");  // "Grün Ä" in the program's set
  std::string line = text(c);
  EXPECT_NE(line.find("L=\"Gr\x81n \x8E\""), std::string::npos) << line;
  Component* back = parse(line);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->label, c->label);
  // A double quote in a label cannot break the record.
  setComponentLabel(c, "a\"b");
  Component* q = parse(text(c));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->label, "a'b");
  o_free(q);
  o_free(back);
  o_free(c);
}

struct Bad {
  const char* line;
  ComponentReadStatus status;
};

TEST_F(RecordTest, BadRecordsAreSkippedWithTheirReason) {
  std::string long_label = "C 1 0 0 0  V=1 U=0 M=\"\" S=0 L=\"" + std::string(600, 'x') + "\"";
  std::string long_ref = "C 4 0 0 0  V=1 U=0 M=\"" + std::string(300, 'l') + ":m\" S=0 L=\"\"";
  const Bad bads[] = {
      {"C 39 0 10 10", CRS_BAD_KIND},
      {"C -1 0 10 10", CRS_BAD_KIND},
      {"C 1000 0 10 10", CRS_BAD_KIND},
      {"C 99999999999999999999 0 10 10", CRS_BAD_NUMBERS},
      {"C", CRS_BAD_NUMBERS},
      {"C x 0 0 0", CRS_BAD_NUMBERS},
      {"C 1 0 10", CRS_BAD_NUMBERS},
      {"C 1 4 10 10", CRS_BAD_NUMBERS},
      {"C 1 -1 10 10", CRS_BAD_NUMBERS},
      {"C 1 0 20000000 10", CRS_BAD_NUMBERS},
      {"C 1 0 10 -20000000", CRS_BAD_NUMBERS},
      {"C 1 0 10 10  V=1 U=9", CRS_BAD_VALUE},
      {"C 3 0 10 10  V=1 U=5",
       CRS_BAD_VALUE},  // base -4: shown prefix 1 is fine, 5 is not a prefix
      {"C 0 0 10 10  V=1 U=1,x", CRS_BAD_VALUE},
      {"C 0 0 10 10  V=1 U=0 M=\"\" S=0 L=\"\" 50 abc", CRS_BAD_VALUE},
      {"C 0 0 10 10  V=1 U=0 M=\"\" S=0 L=\"\" 50 nan", CRS_BAD_VALUE},
      {"C 1 0 10 10  V=1 U=0 M=\"\" S=abc L=\"\"", CRS_BAD_VALUE},
      {long_label.c_str(), CRS_TOKEN_TOO_LONG},
      {long_ref.c_str(), CRS_BAD_MODEL},
      {"C 4 0 10 10  V=1 U=0 M=\"../up:m\" S=0 L=\"\"", CRS_BAD_MODEL},
      {"X \"NoSuchType\" 0 10 10  V=1 U=0 M=\"\" S=0 L=\"\"", CRS_UNKNOWN_TYPE},
      {"X \"NoSuchType\" 0 10", CRS_BAD_NUMBERS},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.line);
    int before = children();
    EXPECT_EQ(parse(b.line), nullptr);
    EXPECT_EQ(component_read_status(), b.status)
        << component_read_status_text(component_read_status());
    EXPECT_EQ(children(), before);
  }
  parse("X \"NoSuchType\" 0 10 10");
  ASSERT_NE(component_read_detail(), nullptr);
  EXPECT_STREQ(component_read_detail(), "Unknown part type NoSuchType");
  // A format message that does not take the name is not used as a format.
  test_messages()[604] = "Unknown %d";
  parse("X \"T\" 0 10 10");
  EXPECT_STREQ(component_read_detail(), "T");
  test_messages()[604] = "Unknown part type %s";
  // Out-of-range values that are numbers are the values of the part.
  Component* big = parse("C 1 0 0 0  V=1e300 U=0 M=\"\" S=0 L=\"\"");
  ASSERT_NE(big, nullptr);
  o_free(big);
}

TEST_F(RecordTest, TheStreamReaderTakesOneLineAndItsEnd) {
  FILE* f = std::tmpfile();
  std::string over(COMPONENT_RECORD_MAX + 10, 'y');
  std::fputs(" 1 0 10 20  V=3 U=0 M=\"\" S=0 L=\"A\"\r\n", f);
  std::fputs((" 1 0 0 0 " + over + "\r\n").c_str(), f);
  std::fputs(" 2 1 30 40  V=9 U=0 M=\"\" S=0 L=\"B\"\n", f);
  std::fputs(" 3 0 1 2", f);
  std::rewind(f);
  Component* a = read_component_record(f, ws, 'C');
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->label, "A");
  EXPECT_EQ(read_component_record(f, ws, 'C'), nullptr);
  EXPECT_EQ(component_read_status(), CRS_LINE_TOO_LONG);
  Component* b = read_component_record(f, ws, 'C');
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->label, "B");
  Component* c = read_component_record(f, ws, 'C');  // ends at the end of the file
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(get_component_kind(c), KIND_CAPACITOR);
  std::fclose(f);
  o_free(a);
  o_free(b);
  o_free(c);
}

TEST_F(RecordTest, Tokens) {
  struct {
    const char* in;
    int length;
    const char* token;
    const char* rest;
  } cases[] = {
      {"abc def", 3, "abc", " def"},       {"   abc", 3, "abc", ""},
      {"\"a b\" c", 3, "a b", " c"},       {"L=\"x y\" z", 5, "L=x y", " z"},
      {"M= S=1", 2, "M=", " S=1"},         {"ab\r\ncd", 2, "ab", "\r\ncd"},
      {"\"open quote", -1, "open qu", ""}, {"", 0, "", ""},
      {"0123456789", -1, "0123456", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in);
    char buf[8];
    const char* p = c.in;
    EXPECT_EQ(read_token_text(&p, buf, sizeof buf), c.length);
    if (c.length >= 0 && c.length < 8) {
      EXPECT_STREQ(buf, c.token);
    }
    if (c.length < 0) {
      EXPECT_STREQ(buf, c.token);
    }
    EXPECT_STREQ(p, c.rest);
  }
  FILE* f = std::tmpfile();
  std::fputs("  \"a b\" next\r\n", f);
  std::rewind(f);
  char buf[16];
  EXPECT_EQ(read_token(buf, sizeof buf, f), 3);
  EXPECT_STREQ(buf, "a b");
  EXPECT_EQ(read_token(buf, sizeof buf, f), 4);
  EXPECT_STREQ(buf, "next");
  EXPECT_EQ(read_token(buf, sizeof buf, f), 0);
  EXPECT_EQ(std::fgetc(f), '\r');
  std::fclose(f);
}

}  // namespace
