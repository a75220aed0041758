// The instrument data compiler: turns the readable sources under
// data/instruments/ into the delivered files: the instrument icon file
// "wvyra.ia" (icons, highlights, face bitmaps, terminals), the icon archive
// "wvyra.ica" (power switch, stored pictures, live-state pictures, the
// converter's picture), the face descriptions "<face>.ctr" and the expanded
// oscilloscope face "scope2.f".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/instpics/tool_picture.h"

// The faces in the order of the instrument table, then the expanded face.
constexpr int INSTPICS_FACES = 8;
extern const char* const instpics_face_names[INSTPICS_FACES];
// Terminal counts of the seven instruments.
extern const int instpics_terminals[7];
// Groups of live-state pictures in the icon archive.
constexpr int INSTPICS_STATE_GROUPS = 13;
// The longest line of a face description.
constexpr int INSTPICS_CTR_LINE_MAX = 128;
// Buttons a face group may hold.
constexpr int INSTPICS_GROUP_MAX = 16;

// A face source: its 16-colour bitmap and its description lines.
struct FaceSource {
  ToolPicture bitmap;
  std::string ctr;  // the description text, '$' line included
};
// 1 with the face; 0 with a message naming the line.
int instpics_face(const std::string& source, FaceSource* out, std::string* error);
// Checks a description text against its face (line lengths, the forms of
// the b, d, l and s lines, groups of at most 16 buttons closed by '~', rects
// inside the face); 1, or 0 with a message.
int instpics_check_ctr(const std::string& ctr, int face_w, int face_h, std::string* error);

// The icon source: seven entries; with the face bitmaps by name, the bytes
// of "wvyra.ia".
int instpics_icons(const std::string& source, const std::map<std::string, FaceSource>& faces,
                   std::vector<uint8_t>* out, std::string* error);
// The icon archive source: the bytes of "wvyra.ica".
int instpics_icon_archive(const std::string& source, std::vector<uint8_t>* out, std::string* error);
