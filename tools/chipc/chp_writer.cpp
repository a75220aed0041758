// The writer of chip definition files: the reader's format, section by
// section (clocks in file order, the reverse of the definition's list).
#include "tools/chipc/chipc.h"

namespace {

// The low byte goes first, so the file is little-endian on every host. Bits above the 16th are
// dropped.
void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v & 0xFF));
  out->push_back(uint8_t((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// The row count is a 16-bit word. The states flag must agree with the definition, since nothing in
// the row itself tells whether the two state words are there.
void put_rows(std::vector<uint8_t>* out, const std::vector<ChipRow>& rows, bool states) {
  put16(out, uint32_t(rows.size()));
  for (const ChipRow& r : rows) {
    put32(out, r.in_mask);
    put32(out, r.in_value);
    if (states) {
      put32(out, r.st_mask);
      put32(out, r.st_value);
    }
    out->insert(out->end(), r.codes.begin(), r.codes.end());
  }
}

void put_section(std::vector<uint8_t>* out, const char* tag, const std::vector<uint8_t>& data) {
  out->insert(out->end(), tag, tag + 4);
  // The length counts the data alone, without the tag and the length word.
  put32(out, uint32_t(data.size()));
  out->insert(out->end(), data.begin(), data.end());
}

}  // namespace

std::vector<uint8_t> chp_write(const ChipDef& def, const std::string& description) {
  std::vector<uint8_t> out(description.begin(), description.end());
  out.push_back(CHP_TEXT_END);
  const uint16_t a = 1;
  put16(&out, a);
  put16(&out, CHP_MAGIC);
  // This word and a sum to CHP_CHECK modulo 65536.
  put16(&out, uint16_t(CHP_CHECK - a));
  put_section(&out, "INPS", {uint8_t(def.inputs)});
  put_section(&out, "OUTS", {uint8_t(def.outputs)});
  if (def.has_clocks) {
    std::vector<uint8_t> data{uint8_t(def.clocks.size())};
    // Walking the list backwards puts its last clock first in the file.
    for (auto c = def.clocks.rbegin(); c != def.clocks.rend(); ++c) {
      data.push_back(uint8_t(c->pin));
      data.push_back(c->edge > 0 ? 1 : 0);
      data.push_back(uint8_t(c->bits));
      put_rows(&data, c->table0, true);
      put_rows(&data, c->table1, true);
    }
    put_section(&out, "CLCK", data);
  }
  std::vector<uint8_t> table;
  // Without clocks a row has no state words, so it is 8 bytes shorter.
  put_rows(&table, def.rows, def.has_clocks);
  put_section(&out, "TABL", table);
  return out;
}
