// Writer of resource archives.
#include "tools/respack/respack.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back((uint8_t)(v & 0xFF));
  out->push_back((uint8_t)((v >> 8) & 0xFF));
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12 on any host.
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

uint8_t respack_checksum(const uint8_t* p, size_t n) {
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= p[i];
  return x;
}

bool respack_build(const std::vector<RespackEntry>& entries, int version, std::vector<uint8_t>* out,
                   std::string* error) {
  if (version < 0 || version > 2) return fail(error, "version must be 0, 1 or 2");
  // The trailer stores the count in 16 bits; 65536 entries would be written as 0.
  if (entries.size() > 0xFFFF) return fail(error, "more than 65535 entries");
  unsigned long long total = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].name;
    // The limit counts bytes, not characters. At most 12 leaves the 13-byte field at least one
    // terminating NUL and keeps the later memcpy inside its buffer.
    if (name.empty() || name.size() >= RESPACK_NAME_SIZE)
      return fail(error, "entry name \"" + name + "\" must have 1 to 12 characters");
    if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
      return fail(error, "entry name \"" + name + "\" holds a directory separator or NUL");
    // Each name is compared with those before it, so "A.BMP" after "a.bmp" is refused.
    for (size_t j = 0; j < i; ++j)
      if (strcasecmp(entries[j].name.c_str(), name.c_str()) == 0)
        return fail(error, "entry name \"" + name + "\" appears twice");
    total += entries[i].data.size();
  }
  // Offsets are signed 32-bit in the directory.
  if (total > 0x7FFFFFFFull) return fail(error, "data larger than 2 GiB");
  // The checks above come first, so a refused list leaves *out as the caller passed it.
  out->clear();
  out->reserve((size_t)total + entries.size() * RESPACK_ENTRY_SIZE + RESPACK_TRAILER_SIZE);
  for (const RespackEntry& e : entries) out->insert(out->end(), e.data.begin(), e.data.end());
  // Running sum of the sizes, in the order the data was appended: entries of 5 and 3 bytes get
  // offsets 0 and 5.
  uint32_t offset = 0;
  for (const RespackEntry& e : entries) {
    char name[RESPACK_NAME_SIZE] = {};
    memcpy(name, e.name.data(), e.name.size());
    out->insert(out->end(), name, name + RESPACK_NAME_SIZE);
    put32(out, offset);
    put32(out, (uint32_t)e.data.size());
    offset += (uint32_t)e.data.size();
  }
  // Taken before the trailer is appended, so the sum covers data and directory only.
  uint8_t sum = respack_checksum(out->data(), out->size());
  put16(out, (uint32_t)entries.size());
  put32(out, (uint32_t)total);
  out->push_back((uint8_t)version);
  out->push_back(sum);
  put16(out, RESPACK_MAGIC);
  return true;
}

bool respack_write_file(const std::string& path, const std::vector<RespackEntry>& entries,
                        int version, std::string* error) {
  std::vector<uint8_t> image;
  if (!respack_build(entries, version, &image, error)) return false;
  std::string tmp = path + ".$$$";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) return fail(error, tmp + ": " + strerror(errno));
  // errno is saved at once because fclose may change it.
  bool ok = fwrite(image.data(), 1, image.size(), f) == image.size();
  int e = errno;
  // Buffered bytes may reach the disk only here, so a full disk can first show up at closing. An
  // earlier write error keeps its own errno.
  if (fclose(f) != 0 && ok) ok = false, e = errno;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false, e = errno;
  if (!ok) {
    unlink(tmp.c_str());
    return fail(error, path + ": " + strerror(e));
  }
  return true;
}

bool respack_read_file(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return fail(error, path + ": " + strerror(errno));
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it needs
  // the file still open.
  bool ok = !ferror(f);
  fclose(f);
  if (!ok) return fail(error, path + ": read error");
  return true;
}
