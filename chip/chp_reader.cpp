/*
 * Parses a chip definition: chp_read skips the text, tests the header and hands over to
 * read_sections, which walks tagged, sized sections and fills a local ChipDef. The caller's
 * definition is replaced only when the whole input has passed. Counts and pin numbers are checked
 * here because the evaluator shifts and indexes by them.
 */
#include "chip/chp_reader.h"

#include <cstring>
#include <new>

namespace {

// A row takes 8 bytes plus its codes, or 16 plus its codes when it carries state conditions.
bool read_row(ChpInput& in, bool states, int codes, ChipRow* row) {
  row->in_mask = in.u32();
  row->in_value = in.u32();
  if (states) {
    row->st_mask = in.u32();
    row->st_value = in.u32();
  }
  row->codes.resize(size_t(codes));
  in.bytes(row->codes.data(), codes);
  return in.check() == 0;
}

bool read_table(ChpInput& in, bool states, int codes, std::vector<ChipRow>* rows) {
  const int count = in.u16();
  if (in.check() != 0) return false;
  // Each row needs at least 8 bytes: a count past the data ends here, not
  // after a large allocation.
  if (int64_t(count) * 8 > int64_t(in.length() - in.pos())) return false;
  rows->resize(size_t(count));
  for (ChipRow& r : *rows)
    if (!read_row(in, states, codes, &r)) return false;
  return true;
}

bool read_clocks(ChpInput& in, ChipDef* def) {
  const int count = in.byte();
  // byte() gives -1 at the end of the data, which the lower bound catches.
  if (count < 0 || count > CHP_MAXMAP) return false;
  std::vector<ChipClock> clocks(static_cast<size_t>(count));
  for (ChipClock& c : clocks) {
    c.pin = in.byte();
    const int edge = in.byte();
    c.bits = in.byte();
    if (in.check() != 0 || c.pin >= CHP_MAXMAP || c.bits > CHP_MAXMAP) return false;
    c.edge = edge ? 1 : -1;
    if (!read_table(in, true, c.bits, &c.table0) || !read_table(in, true, c.bits, &c.table1))
      return false;
  }
  // Kept newest first.
  def->clocks.assign(clocks.rbegin(), clocks.rend());
  def->has_clocks = true;
  return true;
}

bool read_sections(ChpInput& in, ChipDef* def) {
  // Rows are read with the output count and clock flag known so far, so OUTS and CLCK are refused
  // once TABL has been read. INPS may come later.
  bool seen_table = false;
  while (in.length() - in.pos() >= 8) {
    char tag[4];
    in.bytes(reinterpret_cast<uint8_t*>(tag), 4);
    const uint32_t size = in.u32();
    if (in.check() != 0) return false;
    if (size == 0) break;
    // Added in 64 bits, since a size near 4 G would overflow a 32-bit position.
    const int64_t end = int64_t(in.pos()) + size;
    if (end > in.length()) return false;
    bool ok = true;
    if (memcmp(tag, "INPS", 4) == 0) {
      def->inputs = in.byte();
      ok = def->inputs <= CHP_MAXMAP;
    } else if (memcmp(tag, "OUTS", 4) == 0) {
      def->outputs = in.byte();
      ok = !seen_table && def->outputs <= CHP_MAXMAP;
    } else if (memcmp(tag, "CLCK", 4) == 0) {
      ok = !seen_table && !def->has_clocks && read_clocks(in, def);
    } else if (memcmp(tag, "TABL", 4) == 0) {
      ok = !seen_table && read_table(in, def->has_clocks, def->outputs, &def->rows);
      seen_table = true;
    }
    // A section may not read past its own length.
    if (!ok || in.check() != 0 || in.pos() > end) return false;
    // ChpInput::seek refuses the length as a position, so a section that ends the data must leave
    // the loop here. Otherwise the seek skips unread bytes and sections with unknown tags.
    if (end == in.length()) break;
    if (!in.seek(int32_t(end))) return false;
  }
  if (!seen_table || def->inputs < 0 || def->outputs < 0) return false;
  int state_bits = 0;
  for (const ChipClock& c : def->clocks) {
    // Checked only now, because INPS may follow CLCK.
    if (c.pin >= def->inputs) return false;
    state_bits += c.bits;
  }
  // The combined state is one 32-bit word.
  return state_bits <= CHP_MAXMAP;
}

}  // namespace

int chp_read(ChpInput& in, const char* name, ChipDef* out) {
  if (!name || strlen(name) > CHP_NAME_SIZE) return 0;
  try {
    int b;
    while ((b = in.byte()) >= 0 && b != CHP_TEXT_END) {}
    const uint16_t a = in.u16(), magic = in.u16(), w = in.u16();
    // The sum wraps at 16 bits: a = 0x5EC2 and w = 0xFFFF add up to 0x15EC1, which is cut to
    // 0x5EC1 and accepted.
    if (in.check() != 0 || a == 0 || magic != CHP_MAGIC || uint16_t(a + w) != CHP_CHECK) return 0;
    ChipDef def;
    def.name = name;
    if (!read_sections(in, &def)) return 0;
    *out = std::move(def);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
