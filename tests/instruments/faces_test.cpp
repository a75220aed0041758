// The instrument faces: every face loads from the delivered files with the
// controls its tables name and paints as its golden picture; the readers
// of the face descriptions, "wvyra.ia" and "wvyra.ica" refuse damaged and
// missing files with a message naming the file; the live-state painter
// toggles.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <vector>

#include "app/circuit/app_services.h"
#include "gprim/draw/bitmap.h"
#include "gprim/files/filespec.h"
#include "gprim/window/window.h"
#include "instruments/face_file.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_files.h"
#include "instruments/oscilloscope.h"
#include "instruments/power_switch_pictures.h"
#include "platform/gdi_draw.h"
#include "platform/harness/png_dump.h"
#include "platform/user_wm.h"
#include "tests/instruments/face_fixture.h"

namespace {

// Builds the faces with load_instrument_files and compares them with the tables, the golden
// pictures and pixels read back from the screen; then hands cut, patched and hand-written files to
// the separate readers. Tests on the display fixture get a window system, the data path and the
// freeing of faces afterwards. The IconFiles tests have no fixture, so they call
// free_instrument_files themselves. The oscilloscope and the loaded pictures are shared by the
// whole program, which is why tests put back what they change.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stream over bytes.
FILE* stream_of(const std::string& bytes) {
  // The caller closes the stream, and closing deletes the temporary file. Without the rewind a
  // reader would start at the end.
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Descends through the child lists to any depth. The parent itself is not counted, even when it is
// of the class asked for.
int count_of(Area* parent, AreaClass* cls) {
  int n = 0;
  for (Area* c = parent->children; c; c = static_cast<Area*>(c->next)) {
    if (o_is_a(c, cls)) ++n;
    n += count_of(c, cls);
  }
  return n;
}

// The position is the instrument's index, and the count tables below use the same order: index 2,
// the oscilloscope, has 16 buttons and 7 spins.
const char* const kFaces[] = {"meter", "fgen", "scope", "bode", "wgen", "logic", "truth"};

using Faces = FaceDisplayTest;

TEST_F(Faces, EveryFaceLoadsWithItsButtonsSpinsAndIcon) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  // Buttons and spins per face, as the tables and the sources agree.
  const int buttons[] = {7, 3, 16, 9, 26, 6, 6};
  const int spins[] = {0, 6, 7, 6, 2, 1, 0};
  for (int i = 0; i < 7; ++i) {
    InstFace* face = instrument_face(i);
    ASSERT_NE(face, nullptr) << kFaces[i];
    EXPECT_NE(face_window(face), nullptr) << kFaces[i];
    EXPECT_EQ(count_of(face, &InstButton_class), buttons[i]) << kFaces[i];
    EXPECT_EQ(count_of(face, &CSpin_class), spins[i]) << kFaces[i];
    Instrument* in = instrument_at(i);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->face, face);
    const InstrumentKind* k = instrument_kind(i);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(in->rect.w, k->icon->width);
    // The terminal count read from the icon file must agree with the program's own instrument
    // table.
    EXPECT_EQ(k->terminal_count, instrument_row(i)->terminals);
  }
  ASSERT_NE(expanded_scope_face(), nullptr);
  // This is the oscilloscope's second face, which the loop over seven instruments does not reach,
  // so it is counted on its own.
  EXPECT_EQ(count_of(expanded_scope_face(), &InstButton_class), 18);
  // The shelf places each icon 2 pixels after the one before.
  for (int i = 1; i < 7; ++i)
    EXPECT_EQ(instrument_at(i)->shelf_x,
              instrument_at(i - 1)->shelf_x + instrument_at(i - 1)->rect.w + 2);
  // The power switch and the live-state pictures came with the archive.
  EXPECT_NE(power_switch_picture(1), nullptr);
  // Each group holds four pictures, one for each rotation by a quarter turn.
  for (int g = 0; g < STATE_PICTURE_GROUPS; ++g)
    for (int r = 0; r < 4; ++r) EXPECT_NE(state_picture(g, r), nullptr);
  EXPECT_NE(converter_picture(), nullptr);
}

TEST_F(Faces, TheOscilloscopeScreenIsTheFacesDisplay) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  // 10 divisions of 15 pixels by 8 of 20: 5 ms/div shows 50 ms.
  EXPECT_NEAR(oscilloscope().scope_screen_time(), 0.05, 1e-12);
  // Showing the expanded face changes what instrument_face(2) returns as well as the setting, so
  // code that keeps the old pointer keeps the other face.
  scope_show_face(1);
  EXPECT_EQ(instrument_face(2), expanded_scope_face());
  EXPECT_EQ(oscilloscope().settings.expanded, 1);
  scope_show_face(0);
  EXPECT_NE(instrument_face(2), expanded_scope_face());
}

// The traces go into the face's picture (the screen's backing store) and a
// cleared screen is the empty one again.
TEST_F(Faces, TracesAreDrawnIntoTheScreenAndClearedWithIt) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  InstFace* face = instrument_face(2);
  // Reads 150 by 160 pixels, which is the screen's 10 divisions of 15 across and 8 of 20 up.
  // Pixels outside it do not take part in the comparison.
  auto screen_pixels = [&] {
    std::vector<int> px;
    for (int y = 20; y < 180; ++y)
      for (int x = 10; x < 160; ++x) px.push_back(b_get_pixel(face->bitmap, x, y));
    return px;
  };
  const std::vector<int> blank = screen_pixels();
  Oscilloscope& scope = oscilloscope();
  // Copied because the oscilloscope outlives the test; the copy goes back at the end.
  const ScopeSettings saved = scope.settings;
  scope.settings.trigger_source = TRIG_AUTO;
  scope.settings.channel[0].coupling = COUPLING_DC;
  // Only node 0 is connected, to the first input, so the sample arrays below need a single entry.
  scope.set_nodes(0, -1, -1, -1);
  scope.scope_scales();
  scope.scope_open_store(1);
  // A hundredth of the screen's time, so that 100 samples fill one screen. With a screen of 50 ms
  // each step is 0.5 ms.
  const double h = scope.scope_screen_time() / 100;
  for (int i = 0; i < 100; ++i) {
    const double v[1] = {std::sin(i / 10.0)}, m[1] = {0};
    scope.scope_add_sample(h, v, m);
  }
  // Flushes the traces and then syncs the bitmap before comparing, since b_get_pixel reads the
  // bitmap's bits and not drawing still waiting in the port.
  scope.scope_flush_traces();
  b_sync_bits(face->bitmap);
  EXPECT_NE(screen_pixels(), blank);
  scope.scope_clear_screen();
  b_sync_bits(face->bitmap);
  EXPECT_EQ(screen_pixels(), blank);
  scope.scope_clear_store();
  scope.settings = saved;
  scope.set_nodes(-1, -1, -1, -1);
}

TEST_F(Faces, EachFacePaintsAsItsGolden) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  // One more than the instruments: the last slot takes the expanded oscilloscope, whose golden is
  // scope2.
  InstFace* faces[8];
  for (int i = 0; i < 7; ++i) faces[i] = instrument_face(i);
  faces[7] = expanded_scope_face();
  const char* names[] = {"meter", "fgen", "scope", "bode", "wgen", "logic", "truth", "scope2"};
  for (int i = 0; i < 8; ++i) {
    InstFace* f = faces[i];
    Bitmap* bm = b_create(BM_16, f->rect.w, f->rect.h);
    ASSERT_NE(bm, nullptr);
    Rect all{0, 0, f->rect.w, f->rect.h};
    ASSERT_TRUE(a_to_bitmap(f, bm, &all)) << names[i];
    b_sync_bits(bm);
    IndexedImage img;
    img.width = bm->width;
    img.height = bm->height;
    // Bitmap rows count from the bottom and image rows from the top, so the highest y is stored
    // first. Running upwards would compare the face upside down.
    for (int y = bm->height - 1; y >= 0; y--)
      for (int x = 0; x < bm->width; x++) img.pixels.push_back(uint8_t(b_get_pixel(bm, x, y)));
    b_free(bm);
    const std::string golden = std::string(VYR_FIXTURES "/golden/face_") + names[i] + ".png";
    GoldenResult g = golden_compare(golden.c_str(), img);
    EXPECT_TRUE(g.ok) << names[i] << ": " << g.message;
  }
}

TEST_F(Faces, AMissingFileNamesItself) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char dir[] = "/tmp/vyr_faces_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // The folder starts empty and gains one file at a time, so each load gets one step further
  // before it fails: archive, icons, then face descriptions.
  setenv("VYR_DATA", dir, 1);
  EXPECT_NE(load_instrument_files(a_root_area()).find("wvyra.ica"), std::string::npos);
  // With the archive but no icon file, the icon file is named.
  const std::string ica = file_bytes(built_data_dir() + "/wvyra.ica");
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next load opens it.
  std::ofstream(std::string(dir) + "/wvyra.ica", std::ios::binary) << ica;
  EXPECT_NE(load_instrument_files(a_root_area()).find("wvyra.ia"), std::string::npos);
  // With both but no face descriptions, the first face's is named.
  const std::string ia = file_bytes(built_data_dir() + "/wvyra.ia");
  std::ofstream(std::string(dir) + "/wvyra.ia", std::ios::binary) << ia;
  EXPECT_NE(load_instrument_files(a_root_area()).find("meter.ctr"), std::string::npos);
  EXPECT_EQ(instrument_face(0), nullptr);
  // rmdir removes only an empty folder, so the two copies go first.
  for (const char* f : {"wvyra.ica", "wvyra.ia"}) std::remove((std::string(dir) + "/" + f).c_str());
  rmdir(dir);
}

// ---- The readers on damaged files ----

TEST(IconFiles, ACutArchiveFailsNamingTheFile) {
  setenv("VYR_DATA", built_data_dir().c_str(), 1);
  const std::string ica = file_bytes(built_data_dir() + "/wvyra.ica");
  ASSERT_GT(ica.size(), 100u);
  FILE* whole = stream_of(ica);
  EXPECT_EQ(read_icon_archive(whole), 1);
  std::fclose(whole);
  // Cuts at nothing, near the start, halfway and one byte short; the last shows that even a single
  // missing byte must be noticed.
  for (size_t cut : {size_t(0), size_t(5), ica.size() / 2, ica.size() - 1}) {
    FILE* f = stream_of(ica.substr(0, cut));
    EXPECT_EQ(read_icon_archive(f), 0) << cut;
    EXPECT_NE(instrument_files_error().find("wvyra.ica"), std::string::npos) << cut;
    std::fclose(f);
    // The whole archive was read just before, so this also shows that a failed read leaves no
    // earlier picture in place.
    EXPECT_EQ(state_picture(0, 0), nullptr);
  }
  free_instrument_files();
}

TEST(IconFiles, AWrongTerminalCountOrSideFailsNamingTheFile) {
  const std::string ia = file_bytes(built_data_dir() + "/wvyra.ia");
  FILE* whole = stream_of(ia);
  ASSERT_EQ(read_instrument_icons(whole), 1);
  std::fclose(whole);
  // The multimeter's entry: icon, highlight and face bitmaps, then its count.
  long count_at = 0;
  {
    FILE* f = stream_of(ia);
    // Loads the three bitmaps just to move the stream past them and frees each at once. The
    // count's offset is thus found from the file and stays right if the pictures change size.
    for (int i = 0; i < 3; ++i) b_free(b_load(f));
    count_at = std::ftell(f);
    std::fclose(f);
  }
  // Confirms that the offset really lands on the count before bytes around it are patched. The
  // cast keeps the comparison independent of whether char is signed.
  ASSERT_EQ(uint8_t(ia[size_t(count_at)]), 2);
  struct Case {
    long offset;
    char value;
    const char* says;
  } cases[] = {{count_at, 3, "3 terminals instead of 2"},
               {count_at + 3, 5, "unknown side"},
               {count_at + 1, char(250), "outside the icon"}};
  // Each case patches one byte in a fresh copy, so the message can come from that change alone.
  for (const Case& c : cases) {
    std::string bad = ia;
    bad[size_t(c.offset)] = c.value;
    FILE* f = stream_of(bad);
    EXPECT_EQ(read_instrument_icons(f), 0) << c.says;
    EXPECT_NE(instrument_files_error().find("wvyra.ia"), std::string::npos);
    EXPECT_NE(instrument_files_error().find(c.says), std::string::npos) << instrument_files_error();
    // The good read above had filled this entry; a failed one must leave it empty.
    EXPECT_EQ(instrument_kind(0), nullptr);
    std::fclose(f);
  }
  FILE* cut = stream_of(ia.substr(0, ia.size() - 2));
  EXPECT_EQ(read_instrument_icons(cut), 0);
  std::fclose(cut);
  free_instrument_files();
}

// ---- Face descriptions ----

class FaceFiles : public FaceDisplayTest {
 protected:
  // The base set-up comes first because create_face needs the root area. fs_config_dirs keeps a
  // pointer to dir_, so the reader searches this test's folder until TearDown clears it.
  void SetUp() override {
    FaceDisplayTest::SetUp();
    ASSERT_NE(mkdtemp(dir_), nullptr);
    fs_config_dirs = dir_;
    Bitmap* bm = b_create(BM_16, 300, 200);
    face_ = create_face(a_root_area(), bm, "test");
    ASSERT_NE(face_, nullptr);
  }
  // The search path is cleared before its folder goes, the files are removed before rmdir, and the
  // face's window is freed while the toolkit still runs. face_ is null if the set-up stopped
  // early.
  void TearDown() override {
    fs_config_dirs = nullptr;
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_);
    if (face_) o_free(face_window(face_));
    FaceDisplayTest::TearDown();
  }
  // Remembers the path for TearDown. The name is given without .ctr, as ReadFaceFile expects it.
  void write(const char* name, const std::string& text) {
    files_.push_back(std::string(dir_) + "/" + name + ".ctr");
    std::ofstream(files_.back(), std::ios::binary) << text;
  }
  // A group of n buttons "b0".."b<n-1>" ending with its panel line.
  static std::string group(const char* name, int n) {
    std::string s;
    // Names and places wrap after 16, so button 17 is b0 again at x 3. Its name is therefore
    // known, and the file is refused for the count alone.
    for (int i = 0; i < n; ++i)
      s += "b " + std::string(name) + " b" + std::to_string(i % 16) + " " +
           std::to_string(3 + 12 * (i % 16)) + " 10 10 8\n";
    return s + "b " + std::string(name) + " ~ 2 9 200 12\n";
  }
  char dir_[32] = "/tmp/vyr_ctr_XXXXXX";
  std::vector<std::string> files_;
  InstFace* face_ = nullptr;
  int selection_ = 0;
};

FaceButton sixteen[16] = {};
// Fills the names during static initialization, before any test runs. Four characters hold the
// longest, b15, with its terminator.
struct SixteenNames {
  SixteenNames() {
    for (int i = 0; i < 16; ++i) std::snprintf(sixteen[i].name, 4, "b%d", i);
  }
} sixteen_names;

TEST_F(FaceFiles, SixteenButtonsAreAGroupSeventeenAreADamagedFile) {
  // The list ends at the entry with an empty name, as do the display lists; without it the reader
  // has no end to stop at.
  const FaceButtonGroup groups[] = {{"g", sixteen, 16, 1, &selection_},
                                    {"", nullptr, 0, 0, nullptr}};
  write("ok16", group("g", 16) + "$\n");
  EXPECT_EQ(ReadFaceFile(face_, nullptr, groups, nullptr, nullptr, "ok16"), 1) << face_file_error();
  EXPECT_EQ(count_of(face_, &InstButton_class), 16);
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"many17", group("g", 17) + "$\n", "more than 16 buttons"},
      {"few15", group("g", 15) + "$\n", "15 buttons instead of 16"},
  };
  for (const Case& c : cases) {
    write(c.name, c.text);
    EXPECT_EQ(ReadFaceFile(face_, nullptr, groups, nullptr, nullptr, c.name), 0) << c.name;
    EXPECT_NE(face_file_error().find(std::string(c.name) + ".ctr"), std::string::npos);
    EXPECT_NE(face_file_error().find(c.says), std::string::npos) << face_file_error();
  }
  EXPECT_EQ(ReadFaceFile(face_, nullptr, groups, nullptr, nullptr, "absent"), 0);
  EXPECT_NE(face_file_error().find("absent.ctr"), std::string::npos);
}

TEST_F(FaceFiles, BadAndForeignLinesAreSkipped) {
  FaceDisplay displays[] = {{"dpy", {}}, {"", {}}};
  const FaceButtonGroup groups[] = {{"g", sixteen, 2, 1, &selection_},
                                    {"", nullptr, 0, 0, nullptr}};
  const std::string long_line = "d dpy 1 1 1 1 " + std::string(140, 'x') + "\n";
  // Mixes lines that lack fields, a group and a control not in the tables, and a display line
  // after the $. Had reading gone on past the $, that line would have moved the display to 0, 0.
  write("mixed", "# a comment\n" + long_line + "d dpy 11 21 150 160\nd\nl 5\nb\n" +
                     group("other", 3) + group("g", 2) + "s nothing 1 1 10 10\n$\nd dpy 1 1 1 1\n");
  ASSERT_EQ(ReadFaceFile(face_, nullptr, groups, displays, nullptr, "mixed"), 1)
      << face_file_error();
  // Positions in the file count from 1 and are stored from 0, so 11 becomes 10; the width of 150
  // is kept as written.
  EXPECT_EQ(displays[0].rect.x, 10);
  EXPECT_EQ(displays[0].rect.y, 20);
  EXPECT_EQ(displays[0].rect.w, 150);
  EXPECT_EQ(count_of(face_, &InstButton_class), 2);  // the unknown group is ignored
  // selection_ began at 0, so the 1 shows that the group's starting value was written through its
  // pointer.
  EXPECT_EQ(selection_, 1);
}

// ---- The live-state pictures ----

TEST_F(Faces, TheLiveStatePicturesArePaintedAndTurnWithTheRotation) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  // Loading the files also installs the painter in the application's services, where circuit code
  // can reach it.
  EXPECT_EQ(app_services.state_picture, paint_state_picture);
  Bitmap* lit = state_picture(0, 0);
  ASSERT_NE(lit, nullptr);
  // The quarter turn of rotation 1 swaps the sides.
  EXPECT_EQ(state_picture(0, 1)->width, lit->height);
  EXPECT_EQ(state_picture(0, 1)->height, lit->width);
}

}  // namespace

namespace {

// Every button of a shown face is on the screen: its light top-left corner
// stands out from the face around it (the button on the screen, not only in
// the off-screen picture the goldens compare).
TEST_F(Faces, EveryButtonOfAShownFaceIsOnTheScreen) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  for (int i = 0; i < 7; ++i) {
    InstFace* face = instrument_face(i);
    Window* win = face_window(face);
    ASSERT_NE(win, nullptr);
    a_show(win);
    // Paints the newly shown window now; otherwise the pixels below would be read before the
    // buttons were drawn.
    a_flush_damage();
    HDC dc = GetDC(win->hwnd);
    ASSERT_NE(dc, nullptr);
    int buttons = 0;
    // A list of areas still to visit takes the place of recursion. Children are added before the
    // test below skips an area, so buttons inside other areas are reached too.
    std::vector<Area*> todo{face};
    while (!todo.empty()) {
      Area* a = todo.back();
      todo.pop_back();
      for (Area* c = a->children; c; c = static_cast<Area*>(c->next)) todo.push_back(c);
      // A button that is on is skipped, since the check looks for the light corner of a raised
      // one.
      if (!o_is_a(a, &InstButton_class) || (a->flags & A_ON)) continue;
      int x = 0, y = 0;
      a_get_position(a, face, &x, &y);
      // Client rows run downwards; the area's y runs upwards.
      const int top = face->rect.h - 1 - (y + a->rect.h - 1);
      // In a face 200 high, a button at y 20 and 10 high has its top at y 29, which is client row
      // 170.
      EXPECT_EQ(GetPixel(dc, x, top), RGB(255, 255, 255))
          << kFaces[i] << " button at " << x << "," << y;
      ++buttons;
    }
    ReleaseDC(win->hwnd, dc);
    // Without this, a face whose buttons were not found at all would pass.
    EXPECT_GT(buttons, 0) << kFaces[i];
    // Hidden again so that this window does not lie over the next face when its pixels are read.
    a_hide(win);
  }
}

}  // namespace
