// The parts bins built on the headless display: the program's messages,
// the part kinds, the top line and the bins' data from the build.
#pragma once
#include <string>

#include "app/bins/parts_bins.h"
#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/library/library_files.h"
#include "app/models/model_library.h"
#include "gprim/files/filespec.h"
#include "tests/app/editing_fixture.h"
#include "tests/app/topline_fixture.h"

class BinsTest : public TopLineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_test_parts());
    TopLineTest::SetUp();
    ASSERT_TRUE(ds_make(&fs_program_dir, VYR_BINARY_DIR "/data"));
    script().clear();
    shown_messages().clear();
    i_set_hook(scripted_input);
    app_message_set_hook(record_message);
    app_install_services();
    reset_model_libraries();
    ASSERT_EQ(build_parts_bins(), 1) << (read_error_detail() ? read_error_detail() : "");
  }
  void TearDown() override {
    destroy_parts_bins();
    reset_model_libraries();
    app_message_set_hook(nullptr);
    i_set_hook(nullptr);
    fs_program_dir.path[0] = 0;
    TopLineTest::TearDown();
  }
  static PartsBin* button(int n) {
    Library* l = bin_by_number(n);
    return l ? static_cast<PartsBin*>(l->button) : nullptr;
  }
  static int count(Library* l) {
    int n = 0;
    for (Area* a = l->children; a; a = static_cast<Area*>(a->next)) n += is_element(a);
    return n;
  }
  // A left press on a button, as the dispatcher hands it over.
  static void press_button(PartsBin* b) {
    Event ev{};
    ev.target = b;
    ev.type = E_LEFT_DOWN;
    a_class(b)->event(b, &ev);
  }
};
