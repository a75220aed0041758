// instpics SOURCE_DIR OUTPUT_DIR: compiles the instrument sources
// (<face>.face, icons.txt, wvyra.ica.txt) into "wvyra.ia", "wvyra.ica", the
// face descriptions "<face>.ctr" and "scope2.f".
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/instpics/instpics.h"

namespace {

// Binary mode keeps line ends as they are in the file, so the parsers get the same bytes on every
// platform.
bool read_text(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  // An empty file inserts nothing and sets text's fail state, but str() still gives an empty
  // string, so the file counts as read.
  text << in.rdbuf();
  *out = text.str();
  return true;
}

bool write_bytes(const std::string& path, const void* data, size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  // A short write and a failed close both count as failure, since buffered bytes may reach the
  // disk only at fclose. The call stands left of && so that the file is closed even after a short
  // write.
  bool ok = std::fwrite(data, 1, size, out) == size;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "instpics: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: instpics SOURCE_DIR OUTPUT_DIR\n");
    return 2;
  }
  const std::string src = argv[1], dst = argv[2];
  std::map<std::string, FaceSource> faces;
  std::string text, error;
  for (const char* name : instpics_face_names) {
    const std::string path = src + "/" + name + ".face";
    if (!read_text(path, &text)) return fail("cannot read " + path);
    FaceSource face;
    if (!instpics_face(text, &face, &error)) return fail(path + ": " + error);
    if (!write_bytes(dst + "/" + name + ".ctr", face.ctr.data(), face.ctr.size()))
      return fail("cannot write " + dst + "/" + name + ".ctr");
    // Kept by name for the steps after the loop: the scope2 bitmap and the icon compiler both draw
    // on this map.
    faces[name] = face;
  }
  std::vector<uint8_t> bytes;
  // The writer appends, so bytes must be empty here. operator[] would quietly make an empty face
  // for a name that was not loaded, so "scope2" has to stay in instpics_face_names.
  tool_picture_write(&bytes, &faces["scope2"].bitmap, 4);
  if (!write_bytes(dst + "/scope2.f", bytes.data(), bytes.size()))
    return fail("cannot write " + dst + "/scope2.f");
  const std::string icons = src + "/icons.txt", archive = src + "/wvyra.ica.txt";
  if (!read_text(icons, &text)) return fail("cannot read " + icons);
  if (!instpics_icons(text, faces, &bytes, &error)) return fail(icons + ": " + error);
  if (!write_bytes(dst + "/wvyra.ia", bytes.data(), bytes.size()))
    return fail("cannot write " + dst + "/wvyra.ia");
  if (!read_text(archive, &text)) return fail("cannot read " + archive);
  if (!instpics_icon_archive(text, &bytes, &error)) return fail(archive + ": " + error);
  if (!write_bytes(dst + "/wvyra.ica", bytes.data(), bytes.size()))
    return fail("cannot write " + dst + "/wvyra.ica");
  return 0;
}
