/*
 * Converts component faults between their string form and a FaultSpec, and numbers a part's
 * terminals for display. Parsing gathers terminals letter by letter into a local record, and
 * fault_terminals_problem then judges whether there are enough for the kind. Formatting writes the
 * terminals back in their stored order.
 */
#include "app/dialogs/fault_string.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/circuit/part_kinds.h"

namespace {

constexpr int kMinTermsForPinRows = 14;

// A terminal number at p: 1 with *index in 0..count-1 and p past it.
bool read_index(const char*& p, int count, int* index) {
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p || v < 0 || v >= count) return false;
  *index = (int)v;
  p = end;
  return true;
}

bool add_term(FaultSpec* f, int index) {
  // A repeated terminal is accepted but stored once, which lets the chained pairs "S0,3S3,4" come
  // back as the three terminals 0, 3, 4.
  for (int i = 0; i < f->count; ++i)
    if (f->terms[i] == index) return true;
  if (f->count >= FAULT_TERMINALS_MAX) return false;
  f->terms[f->count++] = index;
  return true;
}

// One fault letter may appear; another kind makes the text invalid.
bool set_kind(FaultSpec* f, int kind) {
  if (f->kind != FAULT_NONE && f->kind != kind) return false;
  f->kind = kind;
  return true;
}

}  // namespace

int parse_fault_string(const char* text, int term_count, FaultSpec* out) {
  FaultSpec f;
  int leakage_pairs = 0;
  for (const char* p = text ? text : ""; *p;) {
    char letter = *p++;
    int a = 0, b = 0;
    switch (letter) {
      case 'R': {
        // At the end of the text this reads the terminating zero, fails and returns at once, so p
        // is never used beyond it.
        if (*p++ != 'l') return 0;
        char* end = nullptr;
        f.resistance = std::strtod(p, &end);
        // Written as a negated test so that NaN is refused along with zero and negative values.
        if (end == p || !(f.resistance > 0)) return 0;
        p = end;
        break;
      }
      case 'O':
        if (!set_kind(&f, FAULT_OPEN) || !read_index(p, term_count, &a) || !add_term(&f, a))
          return 0;
        break;
      case 'S':
      case 'L':
        // The order of the tests does the parsing: each read moves p on to what the next one
        // expects. "L1,1" passes here but stores one terminal, so the final check refuses it.
        if (!set_kind(&f, letter == 'S' ? FAULT_SHORT : FAULT_LEAKAGE) ||
            !read_index(p, term_count, &a) || *p++ != ',' || !read_index(p, term_count, &b) ||
            !add_term(&f, a) || !add_term(&f, b))
          return 0;
        if (letter == 'L') ++leakage_pairs;
        break;
      default: return 0;
    }
  }
  // Pairs are counted separately because "L0,1L1,0" would still leave just two terminals. The
  // caller's record is written only after this check.
  if (leakage_pairs > 1 || fault_terminals_problem(f)) return 0;
  *out = f;
  return 1;
}

int fault_terminals_problem(const FaultSpec& f) {
  switch (f.kind) {
    case FAULT_OPEN: return f.count < 1 ? 753 : 0;
    case FAULT_SHORT: return f.count < 2 ? 754 : 0;
    case FAULT_LEAKAGE: return f.count != 2 ? 755 : 0;
    default: return 0;
  }
}

std::string format_fault_string(const FaultSpec& f) {
  if (f.kind == FAULT_NONE) return "";
  std::string s;
  char part[64];
  // The resistance goes first, whatever the fault: 50 ohms with terminals 2 and 5 open gives
  // "Rl50O2O5".
  if (f.resistance != FAULT_DEFAULT_LEAKAGE) {
    std::snprintf(part, sizeof part, "Rl%g", f.resistance);
    s += part;
  }
  for (int i = 0; i < f.count; ++i) {
    switch (f.kind) {
      case FAULT_OPEN: std::snprintf(part, sizeof part, "O%d", f.terms[i]); break;
      case FAULT_SHORT:
        // Each pass pairs a terminal with the one before it, so the first writes nothing and n
        // terminals give n - 1 pairs.
        if (i == 0) continue;
        std::snprintf(part, sizeof part, "S%d,%d", f.terms[i - 1], f.terms[i]);
        break;
      default:
        if (i == 0) continue;
        std::snprintf(part, sizeof part, "L%d,%d", f.terms[0], f.terms[1]);
        break;
    }
    s += part;
  }
  return s;
}

int terminal_display_order(const PartKind* kind, int rotation, int* order, int max) {
  int n = kind ? kind->term_count : 0;
  if (n > max) n = max;
  // The table's order is filled in first, as it is the answer for each early return below.
  for (int i = 0; i < n; ++i) order[i] = i;
  const TermEntry* t = kind && rotation >= 0 && rotation < 4 ? kind->terms[rotation] : nullptr;
  if (!t || kind->term_count < kMinTermsForPinRows) return n;
  for (int i = 0; i < kind->term_count; ++i)
    if (t[i].side != SIDE_RIGHT && t[i].side != SIDE_LEFT) return n;
  // y grows upward: down the left side is falling y, up the right rising.
  std::vector<int> all(kind->term_count);
  // The whole table is sorted even when max is smaller, so the numbers handed out are those of the
  // full part.
  for (int i = 0; i < kind->term_count; ++i) all[i] = i;
  std::stable_sort(all.begin(), all.end(), [t](int a, int b) {
    // Left comes before right. With seven terminals a side, 1 is top left, 7 bottom left, 8 bottom
    // right and 14 top right; equal heights on a side keep the table's order.
    bool left_a = t[a].side == SIDE_LEFT, left_b = t[b].side == SIDE_LEFT;
    if (left_a != left_b) return left_a;
    return left_a ? t[a].y > t[b].y : t[a].y < t[b].y;
  });
  for (int i = 0; i < n; ++i) order[i] = all[i];
  return n;
}
