// Shared set-up of the printing and help tests: a main window with its
// root area, a circuit workspace under it with parts from the kind table,
// the program's and the toolkit's messages, the resource file, the virtual
// printer, and a fresh directory that is the current and the program's
// directory.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "gprim/core/messages.h"
#include "gprim/files/filespec.h"
#include "gprim/print/print.h"
#include "platform/harness/harness_printer.h"
#include "platform/profile.h"
#include "platform/user_resource.h"
#include "tests/app/parts_fixture.h"
#include "tests/gprim/toolkit_window_env.h"
#include "tests/platform/temp_dir.h"

// Program message texts: the message file's, else the component tests'.
inline MsgTable& program_table() {
  static MsgTable table = nullptr;
  return table;
}
inline const char* fixture_message(int n) {
  const char* t = program_table() ? m_text(program_table(), n) : nullptr;
  return t && t[0] ? t : test_message(n);
}

class CircuitWindowTest : public ToolkitWindowTest {
 protected:
  static constexpr int WS_W = 400, WS_H = 300;
  std::string dir, cwd;
  Area* ws = nullptr;

  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(load_test_parts());
    dir = make_temp_dir("/tmp/vyr-print-");
    ASSERT_FALSE(dir.empty());
    cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    platform_set_profile_dir(dir.c_str());
    ASSERT_TRUE(ds_make(&fs_program_dir, dir.c_str()));
    toolkit_msgs = m_load_file(VYR_SOURCE_DIR "/data/env.msg");
    program_table() = m_load_file(VYR_SOURCE_DIR "/data/wvyr.msg");
    ASSERT_NE(program_table(), nullptr);
    app_services.program_message = fixture_message;
    user_resource_open(VYR_BINARY_DIR "/data/wvyr.rsc");
    harness_printer_capture();
    harness_msgbox_clear();
    harness_msgbox_set_default(IDOK);  // boxes are logged and answered at once
    print_refresh();
    Rect r = {0, 0, WS_W, WS_H};
    ws = a_create(&Area_class, a_root_area(), &r);
    ASSERT_NE(ws, nullptr);
    ws->flags |= A_OPAQUE;
    a_show(ws);
    set_circuit_workspace(ws);
    show_labels = show_models = show_values = 1;
    restriction_flags = 0;
  }
  void TearDown() override {
    print_abort();
    print_set_dialog_runner(nullptr);
    print_set_header(nullptr);
    harness_printer_reset();
    set_circuit_workspace(nullptr);
    if (ws) o_free(ws);
    reset_model_libraries();
    user_resource_close();
    app_services.program_message = test_message;
    m_free(program_table());
    program_table() = nullptr;
    m_free(toolkit_msgs);
    toolkit_msgs = nullptr;
    fs_program_dir.path[0] = 0;
    platform_set_profile_dir(nullptr);
    std::filesystem::current_path(cwd);
    remove_temp_dir(dir);
    restriction_flags = 0;
    ToolkitWindowTest::TearDown();
  }

  Component* part(int kind, int x = 20, int y = 20) {
    Component* c = create_component(&Component_class, ws, x, y, &part_kinds[kind], 0);
    EXPECT_NE(c, nullptr);
    if (!c) return c;
    a_show(c);  // placed parts show
    update_element_bounds(c);
    return c;
  }
  // A part with a private model: parameter 0 = value with stored prefix.
  Component* valued(int kind, double value, int prefix = 0, int x = 20, int y = 20) {
    Component* c = part(kind, x, y);
    ModelRec* m = create_model(kind, nullptr, -1, "");
    EXPECT_NE(m, nullptr);
    if (!c || !m) return c;
    m->values[0] = value;
    m->info->prefix[0] = prefix;
    set_component_model(c, m);
    return c;
  }
  std::string boxes() const {
    std::string all;
    for (const auto& b : harness_msgbox_log()) all += b.text + "\n";
    return all;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() != ".ini") names.push_back(e.path().filename().string());
    return names;
  }
};
