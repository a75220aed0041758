// The M, F and N records: a circuit with a subcircuit saved and read back
// saves to the same bytes; an M before its F makes a placeholder that the
// F replaces; damaged records fail the read cleanly.
#include <gtest/gtest.h>

#include "tests/app/subcircuit_fixture.h"

TEST_F(SubcircuitTest, ACircuitWithASubcircuitSavesTheSameBytesAfterReadingBack) {
  chain();
  select_only({r1, r2});
  ASSERT_NE(make_macro(ws, "PAIR", MACRO_REPLACE, 0), nullptr);
  const std::string first = save_text(ws);
  ASSERT_NE(first.find("M -1 0 "), std::string::npos);
  ASSERT_NE(first.find("F -2 "), std::string::npos);
  ASSERT_NE(first.find("N 0 0 "), std::string::npos);
  clear_workspace();
  ASSERT_EQ(read_text(ws, first), 1) << (read_error_detail() ? read_error_detail() : "");
  MacroIcon* icon = first_instance_in(ws);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->face, find_macro("PAIR"));
  EXPECT_EQ(definition_count(), 1);
  EXPECT_EQ(save_text(ws), first);
}

TEST_F(SubcircuitTest, AnInstanceBeforeItsDefinitionGetsAPlaceholderThatTheDefinitionReplaces) {
  const std::string text =
      "M -1 0 100 100 \"LATE\"  0 4 -2 10  1 1 72 10  0 0 0 0\r\n"
      "F -2 0 0 200 100 50 50 200 100 \"LATE\"\r\n"
      "N 0 0 2 40  1\r\n"
      "N 1 0 193 40  4\r\n"
      "$\r\n";
  ASSERT_EQ(read_text(ws, text), 1) << (read_error_detail() ? read_error_detail() : "");
  MacroIcon* icon = first_instance_in(ws);
  ASSERT_NE(icon, nullptr);
  MacroFace* face = find_macro("LATE");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(icon->face, face);
  EXPECT_EQ(definition_count(), 1);
  EXPECT_EQ(face->rect.w, 200);
  EXPECT_NE(face->contacts[0], nullptr);
  EXPECT_NE(face->contacts[1], nullptr);
  EXPECT_NE(find_terminal(icon, 0), nullptr);
  EXPECT_NE(find_terminal(icon, 1), nullptr);
}

TEST_F(SubcircuitTest, DamagedSubcircuitRecordsFailTheReadCleanly) {
  const char* const damaged[] = {
      // a contact index outside the 128 slots
      "M -1 0 0 0 \"A\"  0 0 0 0\r\nF -2 0 0 200 100 0 0 200 100 \"A\"\r\nN 200 0 2 40  "
      "1\r\n$\r\n$\r\n",
      "M -1 0 0 0 \"A\"  0 0 0 0\r\nF -2 0 0 200 100 0 0 200 100 \"A\"\r\nN -1 0 2 40  "
      "1\r\n$\r\n$\r\n",
      // a side that is no side
      "M -1 0 0 0 \"A\"  0 0 0 0\r\nF -2 0 0 200 100 0 0 200 100 \"A\"\r\nN 0 0 2 40  "
      "3\r\n$\r\n$\r\n",
      // a contact outside a definition
      "N 0 0 2 40  1\r\n$\r\n",
      // a truncated instance, a name too long, a body without its "$"
      "M -1 0 10\r\n$\r\n",
      "M -1 0 0 0 \"NINECHARS\"  0 0 0 0\r\n$\r\n",
      "M -1 0 0 0 \"A\"  0 0 0 0\r\nF -2 0 0 200 100 0 0 200 100 \"A\"\r\nN 0 0 2 40  1\r\n",
      // an empty rectangle
      "F -2 0 0 0 0 0 0 0 0 \"A\"\r\n$\r\n$\r\n",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_text(ws, text), 0);
    EXPECT_NE(read_error_detail(), nullptr);
    clear_workspace();
    while (Area* w = first_definition_window()) o_free(w);
  }
}
