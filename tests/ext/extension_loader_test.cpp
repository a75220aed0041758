// Extension libraries through the real loader: the test extension is loaded,
// initialised, registers its records and menu entry, and is unloaded at
// stop; failures are reported (with [Debug] DLLError) and the program goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ext/config/config_interp.h"
#include "ext/host/ext_state.h"
#include "ext/loader/ext_definitions.h"
#include "ext/loader/ext_library.h"
#include "ext/loader/ext_load.h"
#include "ext/loader/ext_menu.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "gprim/startup/stop.h"
#include "platform/harness/harness.h"
#include "platform/profile.h"
#include "tests/ext/ext_fixture.h"
#include "tests/gprim/heap_env.h"
#include "tests/platform/temp_dir.h"

namespace {

std::vector<std::string> g_defined;  // "extension name: type name"
// The current extension's name is read at the moment of the call, so each entry shows whose
// configuration was being read. It is empty for statements in vyrext.cnf itself.
int record_define(const char* const texts[7]) {
  g_defined.push_back(std::string(ext_current_name()) + ": " + texts[1]);
  return 1;
}

class ExtensionLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-ext-");
    cwd = make_temp_dir("/tmp/vyr-ext-cwd-");
    ASSERT_FALSE(dir.empty());
    ASSERT_FALSE(cwd.empty());
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    old_cwd = here;
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    config_dirs = dir;
    fs_config_dirs = config_dirs.data();
    log = dir + "/calls.log";
    // The test library writes its init, entry and exit lines to the file named by this variable,
    // which must be set before a library is loaded.
    setenv("VYR_TESTEXT_LOG", log.c_str(), 1);
    platform_set_profile_dir(dir.c_str());
    harness_msgbox_set_default(IDOK);
    saved = ext_config_routines;
    // Only this routine is replaced. The others stay real, so statements in a configuration file
    // go through the actual loader and menu code.
    ext_config_routines.define_comp = record_define;
    g_defined.clear();
  }
  void TearDown() override {
    // Libraries are unloaded first, while the log's variable and the folder still exist, because
    // their exit code writes to the log. Archives and temporary copies follow, and the folders go
    // last.
    unload_extensions();
    res_unload_all();
    fs_tmp_remove_all();
    ext_config_routines = saved;
    fs_config_dirs = nullptr;
    unsetenv("VYR_TESTEXT_LOG");
    platform_set_profile_dir(nullptr);
    harness_reset();
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    remove_temp_dir(dir);
    remove_temp_dir(cwd);
  }
  // Each installed copy is a file of its own, so the dynamic linker treats two copies of the same
  // fixture as different libraries. A failed copy throws and so fails the test.
  void install(const std::string& fixture, const std::string& as, const std::string& where = "") {
    std::filesystem::copy_file(kBuilt + fixture + ".so", (where.empty() ? dir : where) + "/" + as);
  }
  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(write_file_bytes(dir + "/" + name, text));
  }
  // Switching off writes an empty file over the old one, so a setting from an earlier step does
  // not remain.
  void debug_box(bool on) { write("VYR.INI", on ? "[Debug]\nDLLError=1\n" : ""); }
  // A log that does not exist counts as no calls, which is how a test sees that no library ran.
  // Only lines ended by a newline are returned.
  std::vector<std::string> calls() {
    std::vector<std::string> lines;
    std::string all = read_file_text(log), line;
    if (all == "<missing>") return lines;
    for (char c : all) {
      if (c == '\n') lines.push_back(std::exchange(line, ""));
      else line += c;
    }
    return lines;
  }
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const HarnessMessageBox& b : harness_msgbox_log()) out.push_back(b.text);
    return out;
  }
  std::string dir, cwd, old_cwd, config_dirs, log;
  ExtConfigRoutines saved;
};

TEST_F(ExtensionLoader, LoadsInitialisesRegistersAndUnloadsAtStop) {
  install("testext", "alpha.so");
  write("alpha.MSG", "1 20 \"hello\"");
  write("alpha.INI",
        "VyrDefineComp(\"A\", \"unread\", \"s\", \"\", \"\", \"\", \"\")");  // no .VYX: not read
  write("vyrext.cnf",
        "VyrAddMenuExtension(\"Alpha command\", \"alpha\")\nVyrLoadExtension(\"alpha\")\n");
  read_extension_config();
  EXPECT_TRUE(boxes().empty());
  // The word "hello" comes from alpha.MSG, so the message file was already loaded when the
  // library's init code ran.
  EXPECT_EQ(calls(), std::vector<std::string>{"init alpha.so hello"});
  EXPECT_EQ(ext_library_count(), 1);
  EXPECT_TRUE(g_defined.empty());

  // The records are the library's, newest first.
  ASSERT_NE(ext_definitions(), nullptr);
  // The newest record is at the head, so TestDef2 was registered after TestDef. The search by name
  // walks past it to find the older one.
  EXPECT_STREQ(ext_definitions()->def->name, "TestDef2");
  ExtCompDef* def = find_ext_definition("TestDef");
  ASSERT_NE(def, nullptr);
  EXPECT_NE(def->create, nullptr);
  EXPECT_EQ(def->open, nullptr);
  EXPECT_EQ(find_ext_definition("Other"), nullptr);

  // The menu item got the entry; its first use calls it.
  ExtMenuItem* item = ext_menu_first();
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->text, "Alpha command");
  EXPECT_EQ(item->path, dir + "/alpha");
  EXPECT_EQ(ext_menu_next(item), nullptr);
  EXPECT_NE(item->entry, nullptr);
  // The item already has its entry, but its state changes only with the first use. Both runs
  // return 7, the value given by the library's entry.
  EXPECT_EQ(ext_menu_state(item), EXT_MENU_LOAD_ON_USE);
  EXPECT_EQ(ext_menu_run(item), 7);
  EXPECT_EQ(ext_menu_state(item), EXT_MENU_CALLS_ENTRY);
  EXPECT_EQ(ext_menu_run(item), 7);
  EXPECT_EQ(ext_library_count(), 1);  // loaded again: not initialised again
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"init alpha.so hello", "entry alpha.so", "entry alpha.so"}));

  // In this test program gb_stop throws instead of ending the process, so the test can look at
  // what the stop has done: the exit line is logged, and both the library list and the records are
  // empty.
  EXPECT_THROW(gb_stop(GB_EXIT_OK), GbStop);
  EXPECT_EQ(calls().back(), "exit alpha.so");
  EXPECT_EQ(ext_library_count(), 0);
  EXPECT_EQ(ext_definitions(), nullptr);
}

TEST_F(ExtensionLoader, LibrariesAreFreedInTheOrderTheyWereRecorded) {
  install("testext", "one.so");
  install("testext", "two.so");
  // A bare name is looked up in the configuration folder, while the next line gives a full path;
  // both work. The freeing order is that of loading, "two" before "one", and not the reverse. The
  // "-" in the log stands where a message text would be, as there is no .MSG file.
  EXPECT_EQ(VyrLoadExtension("two"), 1);
  EXPECT_EQ(VyrLoadExtension((dir + "/one").c_str()), 1);
  unload_extensions();
  EXPECT_EQ(calls(), (std::vector<std::string>{"init two.so -", "init one.so -", "exit two.so",
                                               "exit one.so"}));
}

TEST_F(ExtensionLoader, TheSeventeenthLibraryIsRefused) {
  debug_box(true);
  // The loop includes its upper bound, so 17 libraries are installed, lib0 to lib16.
  for (int i = 0; i <= EXT_MAX_LIBRARIES; ++i)
    install("testext", "lib" + std::to_string(i) + ".so");
  for (int i = 0; i <= EXT_MAX_LIBRARIES; ++i)
    EXPECT_EQ(VyrLoadExtension(("lib" + std::to_string(i)).c_str()), 1);
  EXPECT_EQ(ext_library_count(), EXT_MAX_LIBRARIES);
  // There are 16 init lines, not 17, so the refused library never got as far as its init code. Its
  // load still returned 1, which means a refusal does not end a configuration file.
  EXPECT_EQ(calls().size(), (size_t)EXT_MAX_LIBRARIES);
  ASSERT_EQ(boxes().size(), 1u);
  // The error number is 0 because the system reported nothing, so the place for the system's text
  // after the colon is empty and only the loader's own reason follows.
  EXPECT_EQ(boxes()[0], dir + "/lib16.so (0): \ntoo many extension libraries (16 at most)");
  unload_extensions();
  // The 16 init lines and 16 exit lines make 32.
  EXPECT_EQ(calls().size(), 2u * EXT_MAX_LIBRARIES);  // every recorded one saw DLLExit
}

// The same file is read twice, without and with the debug setting. The setting changes only what
// is shown: no boxes, then one each for the missing and the junk library. The library without
// DLLInit gives no box in either run.
TEST_F(ExtensionLoader, FailuresAreReportedAndTheProgramGoesOn) {
  install("noinit", "noinit.so");
  write("junk.so", "not a library");
  install("testext", "good.so");
  write("vyrext.cnf",
        "VyrLoadExtension(\"missing\")\nVyrLoadExtension(\"noinit\")\n"
        "VyrLoadExtension(\"junk\")\nVyrLoadExtension(\"good\")\n");
  struct Run {
    bool debug;
    size_t boxes;
  } runs[] = {{false, 0}, {true, 2}};
  for (const Run& run : runs) {
    debug_box(run.debug);
    harness_msgbox_clear();
    read_extension_config();
    std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), run.boxes);
    if (run.debug) {
      EXPECT_EQ(shown[0], dir + "/missing.so (2): File not found\nlibrary not found");
      // Searching backwards from position 0 can match only at the very start, so this tests a
      // prefix. The text after it comes from the dynamic linker and varies, so only its length is
      // checked.
      EXPECT_EQ(shown[1].rfind(dir + "/junk.so (14): Bad executable format\n", 0), 0u) << shown[1];
      EXPECT_GT(shown[1].size(),
                (dir + "/junk.so (14): Bad executable format\n").size() + 45);  // dlerror's text
    }
    // The library without DLLInit went again; the good one loaded.
    EXPECT_EQ(ext_library_count(), 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"init good.so -"});
    unload_extensions();
    // The log is removed after unloading, which has just added an exit line, so the second run
    // starts from no calls.
    std::remove(log.c_str());
  }
}

TEST_F(ExtensionLoader, LibrariesInTheCurrentDirectoryAreNotTaken) {
  install("testext", "planted.so", cwd);
  // The two calls answer differently for the same missing library: VyrLoadExtension gives 1 so
  // that a configuration file can go on, and load_extension_dll gives 0 for "not loaded".
  EXPECT_EQ(VyrLoadExtension("planted"), 1);
  EXPECT_EQ(load_extension_dll("planted.so", nullptr), 0);
  EXPECT_EQ(ext_library_count(), 0);
  EXPECT_TRUE(calls().empty());
}

TEST_F(ExtensionLoader, ADllNameIsLoadedAsItsSharedObject) {
  install("testext", "conv.so");
  // The name is turned to lower case and its extension replaced, so "CONV.DLL" finds conv.so.
  EXPECT_EQ(load_extension_dll("CONV.DLL", nullptr), 1);
  EXPECT_EQ(ext_library_count(), 1);
}

// The .VYX archive beside the library is what makes its .INI be read; without one the .INI is
// ignored. The second statement lacks a comma, which ends beta.INI before "never", yet the load
// counts as successful and vyrext.cnf goes on to "after".
TEST_F(ExtensionLoader, TheConfigurationOfAnExtensionWithSymbolsIsRead) {
  install("testext", "beta.so");
  write("beta.VYX", archive({{"beta.sym", "symbols"}}));
  write("beta.INI",
        "VyrDefineComp(\"B\", \"bt\", \"s\", \"\", \"\", \"\", \"\")\n"
        "VyrDefineComp(\"C\" \"broken\")\n"
        "VyrDefineComp(\"D\", \"never\", \"s\", \"\", \"\", \"\", \"\")\n");
  write("vyrext.cnf",
        "VyrLoadExtension(\"beta\")\nVyrDefineComp(\"E\", \"after\", \"s\", \"\", \"\", \"\", "
        "\"\")\n");
  read_extension_config();
  // The broken .INI ends alone; the outer file goes on without the prefix.
  EXPECT_EQ(g_defined, (std::vector<std::string>{"beta: bt", ": after"}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"expecting ',' or ')', got: broken"});
  EXPECT_EQ(ext_library_count(), 1);
  // The current name and message table belong to the extension being loaded. They must be put back
  // even after a broken .INI, or later definitions would be credited to beta.
  EXPECT_STREQ(ext_current_name(), "");
  EXPECT_EQ(ext_current_messages(), nullptr);
}

TEST_F(ExtensionLoader, ALibraryInAnArchiveLoadsFromAPrivateCopy) {
  std::string bytes = read_file_text(kBuilt + "testext.so");
  write("gamma.VYX", archive({{"gamma.so", bytes}}));
  write("vyrext.cnf", "VyrAddMenuExtension(\"Gamma\", \"gamma\")\nVyrLoadExtension(\"gamma\")\n");
  read_extension_config();
  ASSERT_EQ(ext_library_count(), 1);
  std::vector<std::string> c = calls();
  ASSERT_EQ(c.size(), 1u);
  // The log line is "init ", the file name, then " -". Skipping 5 characters and leaving off the
  // last 2 makes the name 7 shorter than the line: a line of 20 characters holds a name of 13.
  std::string copy = std::string(fs_temp_dir.path) + "/" + c[0].substr(5, c[0].size() - 7);
  EXPECT_EQ(c[0].rfind("init DLL", 0), 0u) << c[0];
  struct stat st {};
  ASSERT_EQ(stat(copy.c_str(), &st), 0) << copy;
  // Only the owner can read or write the copy, and it needs no execute permission to be loaded.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The item's path does not begin the copy's: it never gets the entry.
  ExtMenuItem* item = ext_menu_first();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->entry, nullptr);
  harness_msgbox_clear();
  EXPECT_EQ(ext_menu_run(item), 0);
  // The first failed use moves the item to this state, but the second still shows the box, so a
  // user who tries again is told again.
  EXPECT_EQ(ext_menu_state(item), EXT_MENU_NOT_LOADED);
  EXPECT_EQ(ext_menu_run(item), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>(2, "Extension DLL " + dir + "/gamma not loaded"));
  // The library is unloaded before its temporary file is removed; after that the copy must be
  // gone.
  unload_extensions();
  fs_tmp_remove_all();
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
}

// The menu text is cut to 29 characters. The item is accepted although no such library exists,
// since nothing is loaded until it is used; its path is already the full one in the configuration
// folder.
TEST_F(ExtensionLoader, MenuItemsOfMissingExtensionsReportOnEveryUse) {
  add_ext_menu_item("A text longer than twenty-nine characters", "nowhere");
  ExtMenuItem* item = ext_menu_first();
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->text, "A text longer than twenty-nin");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ext_menu_run(item), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>(2, "Extension DLL " + dir + "/nowhere not loaded"));
}

// A name of 257 characters or a null name gives 0, unlike a library that is merely not found,
// which gives 1.
TEST_F(ExtensionLoader, OverLongBaseNamesAreRefusedBeforeAnyFile) {
  EXPECT_EQ(VyrLoadExtension(std::string(257, 'a').c_str()), 0);
  EXPECT_EQ(VyrLoadExtension(nullptr), 0);
  EXPECT_TRUE(boxes().empty());
}

// A null table and a table with no rows are both accepted, and the list of records stays empty.
TEST_F(ExtensionLoader, NullAndEmptyTablesRegisterNothing) {
  ExtDefTable empty{nullptr, 0};
  loadVYRExtensions(nullptr);
  loadVYRExtensions(&empty);
  EXPECT_EQ(ext_definitions(), nullptr);
}

}  // namespace

namespace {
// The delivered configuration: the converters' commands (not built yet) and
// the chip library, found beside the program; this test program does not
// export the extension interface, so the library is refused with a box.
TEST_F(ExtensionLoader, TheDeliveredConfigurationReadsWithoutLibraries) {
  std::filesystem::copy_file(VYR_SOURCE_DIR "/data/vyrext.cnf", dir + "/vyrext.cnf");
  // Without this setting the refused libraries would leave no boxes, and the test could not tell
  // which ones were tried.
  debug_box(true);
  read_extension_config();
  std::vector<std::string> texts;
  for (ExtMenuItem* item = ext_menu_first(); item; item = ext_menu_next(item))
    texts.push_back(item->text);
  // Menu items are walked in the order in which the file adds them, unlike the definition records,
  // which come newest first.
  EXPECT_EQ(texts, (std::vector<std::string>{"Import SPICE netlist...", "Export SPICE netlist...",
                                             "Export PCB netlist..."}));
  // One box per delivered library, in the order the file loads them.
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_NE(boxes()[0].find("/Digital.so"), std::string::npos) << boxes()[0];
  EXPECT_NE(boxes()[1].find("/chip.so"), std::string::npos) << boxes()[1];
  for (const std::string& box : boxes())
    EXPECT_NE(box.find("undefined symbol"), std::string::npos) << box;
  EXPECT_EQ(ext_library_count(), 0);
}
}  // namespace
