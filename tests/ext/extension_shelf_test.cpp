// Extension instruments on the instrument shelf, extension parts in the
// parts bins and the message tables of their parameter rows, through the
// test extension loaded by the real loader. The parts bins are two plain
// areas standing in for the bins module.
#include <gtest/gtest.h>

#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/dialogs/dialog_controls.h"
#include "app/editing/element_edit.h"
#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "ext/host/ext_services.h"
#include "ext/loader/ext_library.h"
#include "ext/loader/ext_menu.h"
#include "ext/types/ext_bins.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"
#include "platform/harness/harness.h"
#include "tests/ext/ext_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

constexpr int kShelfY = 21;

Area* g_first_bin = nullptr;  // the built-in parts' bin
Area* g_meters_bin = nullptr;  // any other title

Area* bin_by_title(const char* title, int) {
  return std::string(title) == "Basic" ? g_first_bin : g_meters_bin;
}
Area* first_bin() { return g_first_bin; }
void add_sample(Area* bin, Element* sample) {
  a_add(sample, bin);
  a_show(sample);
}
int is_bin(Area* a) { return a && (a == g_first_bin || a == g_meters_bin); }

class ExtensionShelf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
  }
  void SetUp() override {
    ASSERT_EQ(instruments_install(), 1);
    Rect r{0, 0, 2000, 2000};
    g_first_bin = a_create(&Area_class, nullptr, &r);
    g_meters_bin = a_create(&Area_class, nullptr, &r);
    ws = a_create(&Area_class, nullptr, &r);
    ASSERT_TRUE(g_first_bin && g_meters_bin && ws);
    set_circuit_workspace(ws);
    app_services.parts_bin_by_title = bin_by_title;
    app_services.first_parts_bin = first_bin;
    app_services.add_bin_sample = add_sample;
    app_services.is_parts_bin = is_bin;
    ASSERT_TRUE(folder.open("/tmp/vyr-extshelf-"));
  }
  void TearDown() override {
    restriction_flags = 0;
    set_circuit_workspace(nullptr);
    for (Area** a : {&ws, &g_first_bin, &g_meters_bin})
      if (*a) o_free(*a), *a = nullptr;
    // The shelf outlives the test: the extension's instruments go first.
    for (Area *a = instrument_shelf()->children, *next = nullptr; a; a = next) {
      next = static_cast<Area*>(a->next);
      if (is_live_ext_comp(a)) o_free(a);
    }
    instruments_uninstall();
    app_services.parts_bin_by_title = nullptr;
    app_services.first_parts_bin = nullptr;
    app_services.add_bin_sample = nullptr;
    app_services.is_parts_bin = nullptr;
    folder.close();
  }
  // The extension component of the type lying on the shelf, or NULL.
  static ExtComp* shelved(const char* type) {
    ExtCompType* t = find_ext_type(type);
    for (Area* a = instrument_shelf()->children; t && a; a = static_cast<Area*>(a->next))
      if (ExtComp* c = as_live_ext_comp(a); c && c->type == t) return c;
    return nullptr;
  }
  // Instrument types defined while another bin than the first is current.
  static void define_meters() {
    ASSERT_NE(VyrSetPartsBin("Meters"), nullptr);
    ASSERT_EQ(VyrDefineInst("Ext meter", "EMeter", "eres.sym", "", "", "", ""), 1);
    ASSERT_EQ(VyrDefineInst("Ext probe", "EProbe", "esrc.sym", "", "", "", ""), 1);
  }

  TestExtensionFolder folder;
  Area* ws = nullptr;
};

TEST_F(ExtensionShelf, InstrumentTypesLieSideBySideRightOfTheBuiltInOnes) {
  int right = 0;
  for (Area* a = instrument_shelf()->children; a; a = static_cast<Area*>(a->next))
    right = std::max(right, a->rect.x + a->rect.w);
  ASSERT_GT(right, 0);  // the built-in instruments are there
  define_meters();
  ExtComp* meter = shelved("EMeter");
  ExtComp* probe = shelved("EProbe");
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(meter->rect.x, right);
  EXPECT_EQ(meter->rect.y, kShelfY);
  EXPECT_EQ(probe->rect.x, right + meter->rect.w - 2);
  EXPECT_EQ(meter->type->shelf_x, meter->rect.x);
  EXPECT_FALSE(meter->flags & A_HIDDEN);
  // Instruments are hidden from the bins and have none; the bin got nothing.
  EXPECT_TRUE(meter->type->flags & EXT_HIDDEN);
  EXPECT_EQ(meter->type->parts_bin, nullptr);
  EXPECT_EQ(g_meters_bin->children, nullptr);
}

TEST_F(ExtensionShelf, AnInstrumentIsOneComponentThatMovesAndGoesBackToTheShelf) {
  define_meters();
  ExtComp* meter = shelved("EMeter");
  ASSERT_NE(meter, nullptr);
  const int shelf_x = meter->rect.x;

  void* placed = VyrCreateComp("", "EMeter", 300, 400, 0);
  EXPECT_EQ(placed, meter);
  EXPECT_EQ(meter->parent, ws);
  EXPECT_EQ(meter->rect.x, 300);
  EXPECT_EQ(meter->rect.y, 400);
  EXPECT_EQ(shelved("EMeter"), nullptr);
  EXPECT_EQ(VyrGetCompNum(meter), meter->type->kind.kind);
  EXPECT_GE(VyrGetCompNum(meter), 1000);

  // Placed a second time: the same one moves; the clone slot never copies it.
  EXPECT_EQ(VyrCreateComp("", "EMeter", 500, 600, 0), meter);
  EXPECT_EQ(meter->rect.x, 500);
  EXPECT_EQ(meter->rect.y, 600);
  EXPECT_EQ(o_copy(meter), nullptr);

  VyrDeleteComp(meter);
  ASSERT_EQ(shelved("EMeter"), meter);
  EXPECT_EQ(meter->rect.x, shelf_x);
  EXPECT_EQ(meter->rect.y, kShelfY);
  EXPECT_FALSE(meter->flags & A_HIDDEN);
  EXPECT_FALSE(meter->flags & E_SELECTED);

  // Taken off the shelf by the clone slot (a drag from the shelf): itself,
  // into the circuit.
  EXPECT_EQ(o_copy(meter), meter);
  EXPECT_EQ(meter->parent, ws);
}

TEST_F(ExtensionShelf, RestrictionsHideTheShelvedIcons) {
  define_meters();
  ExtComp* meter = shelved("EMeter");
  ASSERT_NE(meter, nullptr);
  ASSERT_EQ(VyrCreateComp("", "EMeter", 300, 400, 0), meter);
  restriction_flags = 0x100;
  VyrDeleteComp(meter);
  EXPECT_EQ(shelved("EMeter"), meter);
  EXPECT_TRUE(meter->flags & A_HIDDEN);
}

TEST_F(ExtensionShelf, DeletingOrClearingTheCircuitShelvesTheInstrument) {
  define_meters();
  ExtComp* meter = shelved("EMeter");
  ASSERT_NE(meter, nullptr);
  ASSERT_NE(app_services.is_instrument, nullptr);
  EXPECT_EQ(app_services.is_instrument(meter), 1 + INSTRUMENT_COUNT);
  // The editor's delete asks the services, as for the built-in instruments.
  ASSERT_EQ(VyrCreateComp("", "EMeter", 300, 400, 0), meter);
  delete_element(meter, 1);
  EXPECT_EQ(shelved("EMeter"), meter);
  EXPECT_FALSE(meter->flags & A_HIDDEN);
  ASSERT_EQ(VyrCreateComp("", "EMeter", 300, 400, 0), meter);
  app_services.instruments_to_shelf();
  EXPECT_EQ(shelved("EMeter"), meter);
  EXPECT_EQ(ws->children, nullptr);
}

TEST_F(ExtensionShelf, PartsGoIntoTheirBinOrTheFirstAndNameTheirOwnMessages) {
  // A part type defined with the meters' bin current gets a sample there.
  ASSERT_NE(VyrSetPartsBin("Meters"), nullptr);
  ASSERT_EQ(VyrDefineComp("Ext load", "ELoad", "eres.sym", "", "", "", "L"), 1);
  Element* first = static_cast<Element*>(VyrFirstInLib("Meters"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent, g_meters_bin);
  EXPECT_STREQ(VyrGetCompType(first), "ELoad");
  EXPECT_TRUE(VyrCompInLib(first));
  EXPECT_EQ(VyrFirstInLib("Basic"), nullptr);  // the first bin is still empty
  EXPECT_EQ(VyrFirstInLib(nullptr), nullptr);

  // The configuration's types had no bin: after a parts library is read
  // they get samples in the first bin.
  EXPECT_EQ(bin_unplaced_ext_types(), 1);
  void* sample = VyrFirstInLib("Basic");
  ASSERT_NE(sample, nullptr);
  EXPECT_TRUE(VyrCompInLib(sample));
  EXPECT_EQ(bin_unplaced_ext_types(), 0);  // every one has its bin now

  // The dialogs read an extension kind's rows with the extension's table.
  ExtCompType* res = find_ext_type("ERes");
  ASSERT_NE(res, nullptr);
  ASSERT_NE(app_services.ext_kind_messages, nullptr);
  EXPECT_EQ(kind_message_table(res->kind.kind), res->messages);
  EXPECT_EQ(app_services.ext_kind_messages(res->kind.kind), res->messages);
  EXPECT_EQ(app_services.ext_kind_messages(KIND_EXT_FIRST - 1), nullptr);
  EXPECT_EQ(kind_message_table(1), nullptr);  // built-in kinds: the program's
}

}  // namespace
