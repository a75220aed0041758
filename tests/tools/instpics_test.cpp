// The instrument data compiler: the delivered sources compile, and broken
// face descriptions, icons and archives are refused naming their line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/instpics/instpics.h"

namespace {

// Feeds the instrument compilers the delivered sources, then short broken ones whose exact message
// is known. The delivered faces are compiled first and kept by name, because instpics_icons takes
// that map along with the icon text; the archive is compiled after that and its bytes are walked
// picture by picture. The compilers return 1 for success and 0 for a refusal, with the reason in
// error. Sources are read in binary mode, so their line ends arrive unchanged.
std::string source(const std::string& name) {
  std::ifstream in(std::string(VYR_SOURCE_DIR) + "/data/instruments/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(InstPics, TheDeliveredSourcesCompile) {
  std::map<std::string, FaceSource> faces;
  for (const char* name : instpics_face_names) {
    FaceSource f;
    std::string error;
    ASSERT_EQ(instpics_face(source(std::string(name) + ".face"), &f, &error), 1)
        << name << ": " << error;
    // The description must end with its '$' line, closed by a carriage return and a line feed.
    EXPECT_EQ(f.ctr.substr(f.ctr.size() - 3), "$\r\n") << name;
    faces[name] = f;
  }
  // The screens the Parts fix: the scope's 150 x 160 at (10, 20), the
  // logic analyzer's (12, 33, 258, 120).
  EXPECT_NE(faces["scope"].ctr.find("d dpy 11 21 150 160"), std::string::npos);
  // Positions in the ctr text are one more than those the Parts use: (12, 33) is written 13 34,
  // while the size 258 x 120 stays as it is.
  EXPECT_NE(faces["logic"].ctr.find("d dpy 13 34 258 120"), std::string::npos);
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_EQ(instpics_icons(source("icons.txt"), faces, &out, &error), 1) << error;
  ASSERT_EQ(instpics_icon_archive(source("wvyra.ica.txt"), &out, &error), 1) << error;
  // 2 + 2 pictures, 13 x 4 live-state pictures and the converter's.
  size_t pos = 0;
  int pictures = 0;
  while (pos + 10 <= out.size()) {
    const int w = out[pos + 4] | (out[pos + 5] << 8), h = out[pos + 6] | (out[pos + 7] << 8);
    ASSERT_GT(w, 0);
    // A picture is a 10-byte header and rows of one bit per pixel, padded to whole bytes. A width
    // of 17 takes (17 + 7) / 8 = 3 bytes a row, so 17 x 20 takes 10 + 60 = 70 bytes.
    pos += 10 + size_t((w + 7) / 8) * size_t(h);
    ++pictures;
  }
  // A wrong size in a header or stray bytes at the end would make the walk stop short of the end
  // or run past it.
  EXPECT_EQ(pos, out.size());
  EXPECT_EQ(pictures, 4 + 13 * 4 + 1);
}

TEST(InstPics, BrokenDescriptionsNameTheirLine) {
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "b g b" + std::to_string(i) + " 2 2 5 5\n";
  struct {
    std::string ctr;
    const char* error;
  } cases[] = {
      {"d dpy 1 1 10 10\n", "line 1: no '$' line"},
      {"l 1 1 \"" + std::string(130, 'x') + "\"\n$\n", "line 1: line too long"},
      {"b g a 2 2 5 5\n$\n", "line 2: group g is not closed by '~'"},
      {"b g a 2 2 5 5\nb h a 2 2 5 5\n", "line 2: group g is not closed by '~'"},
      {seventeen + "b g ~ 1 1 20 20\n$\n", "line 17: group g has more than 16 buttons"},
      {"d dpy 1 1 100 10\n$\n", "line 1: display lies outside the face"},
      {"s fr 1 1\n$\n", "line 1: a spin line needs name, x, y, w, h"},
      {"l 1 1 no quotes\n$\n", "line 1: a label line needs x, y and a quoted text"},
  };
  for (auto& c : cases) {
    std::string error;
    // The face is 50 x 50, so the display of width 100 in the cases above cannot fit.
    EXPECT_EQ(instpics_check_ctr(c.ctr, 50, 50, &error), 0) << c.ctr;
    EXPECT_EQ(error, c.error) << c.ctr;
  }
  std::string error;
  // The accepted form: a group closed by its '~' line before '$'. The line starting with x shows
  // that an unknown letter is let through.
  EXPECT_EQ(instpics_check_ctr("b g a 3 3 5 5\nb g ~ 2 2 10 10\nx anything\n$\n", 50, 50, &error),
            1)
      << error;
}

TEST(InstPics, BrokenFacesIconsAndArchivesAreRefused) {
  struct {
    std::string src;
    const char* error;
  } faces[] = {
      {"fill 0 0 1 1 0\n", "line 1: 'fill' before size"},
      {"size 10 10 16\n", "line 1: size needs width, height and a colour 0..15"},
      {"size 10 10 8\nframe 5 5 10 10 0\n", "line 2: frame lies outside the face"},
      {"size 10 10 8\n", "line 1: the face has no ctr block"},
      {"size 10 10 8\nctr\nd a 1 1 2 2\n", "line 3: the description has no '$' line"},
  };
  // The frame case fails by its far edge: it starts at 5 and is 10 wide, which ends at 15 on a
  // face of 10.
  for (auto& c : faces) {
    FaceSource f;
    std::string error;
    EXPECT_EQ(instpics_face(c.src, &f, &error), 0) << c.src;
    EXPECT_EQ(error, c.error) << c.src;
  }
  std::map<std::string, FaceSource> none;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_EQ(instpics_icons("icon 1 fgen\n", none, &out, &error), 0);
  EXPECT_EQ(error, "line 1: icons must come in table order: icon 0 meter");
  std::map<std::string, FaceSource> meter{{"meter", FaceSource{}}};
  EXPECT_EQ(instpics_icons("icon 0 meter\nterminal 1 0 bottom\npicture\n#####\n#####\n#####\n"
                           "#####\n#####\nend\n",
                           meter, &out, &error),
            0);
  EXPECT_EQ(error, "line 9: icon meter needs 2 terminals");
  EXPECT_EQ(instpics_icon_archive("picture power-idle\n#\nend\n", &out, &error), 0);
  EXPECT_EQ(error, "line 1: expected 'picture power-running'");
  EXPECT_EQ(instpics_icon_archive("picture power-running\n#x\nend\n", &out, &error), 0);
  EXPECT_EQ(error, "line 2: picture holds other than '#' and '.'");
}

}  // namespace
