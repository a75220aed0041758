// The wiring check after an interrupted operation: good wiring is left as
// it is; a terminal whose wire does not name it, or whose far end lost the
// wire or lies outside the circuit, is detached.
#include "app/wires/wire_check.h"

#include "tests/app/wire_fixture.h"

namespace {

class WireCheck : public WireTest {};

TEST_F(WireCheck, GoodWiringIsLeftAsItIs) {
  Element* a = part(20, 20);
  Element* b = part(80, 20);
  attach_wire(new_wire(0, "wire"), term(a, 1), term(b, 0));
  EXPECT_EQ(check_wiring(ws), 0);
  EXPECT_NE(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(a, 1)->wire, term(b, 0)->wire);
}

TEST_F(WireCheck, HalfMadeConnectionsAreDetached) {
  Element* a = part(20, 20);
  Element* b = part(80, 20);
  Element* c = part(20, 60);
  // A wire whose far end dropped it, one that names other terminals, and a
  // good one beside them.
  WireRec* dropped = new_wire(0, "wire");
  attach_wire(dropped, term(a, 1), term(b, 0));
  term(b, 0)->wire = nullptr;
  WireRec* foreign = new_wire(0, "wire");
  foreign->ends[0] = term(b, 1);
  foreign->ends[1] = term(b, 2);
  term(c, 0)->wire = foreign;
  attach_wire(new_wire(0, "wire"), term(a, 3), term(c, 2));
  EXPECT_EQ(check_wiring(ws), 2);
  EXPECT_EQ(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(c, 0)->wire, nullptr);
  EXPECT_NE(term(a, 3)->wire, nullptr);
  free_wire(dropped);
  free_wire(foreign);
}

}  // namespace
