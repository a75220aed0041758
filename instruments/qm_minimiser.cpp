/*
 * Turns a truth table of up to 8 inputs into a sum of products by the Quine-McCluskey method.
 * minimise_table settles constant and single-input tables directly; for the rest, pair_level and
 * next_level merge minterms into larger implicants until those that cannot grow remain as primes.
 * It then takes the primes that alone cover some row and adds others greedily for the rows left,
 * so the sum is correct but need not be the shortest. row_product writes each chosen prime as
 * letters.
 */
#include "instruments/qm_minimiser.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

struct Implicant {
  int mask = 0;  // the bits that vary
  int group = 0;  // ones count of its first minterm
  int base = 0;  // its first minterm: the varying bits 0
  int sum = 0;  // of its minterms, to find duplicates
  bool combined = false;
  std::vector<int> minterms;  // removed entries hold the sentinel
};

using Group = std::vector<Implicant>;
struct Level {
  Group groups[8];
  std::vector<Implicant> primes;
};

bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

Implicant make(int mask, std::vector<int> minterms) {
  Implicant i;
  i.mask = mask;
  i.base = minterms.front();
  i.group = std::popcount(unsigned(i.base));
  for (int m : minterms) i.sum += m;
  i.minterms = std::move(minterms);
  return i;
}

// Pairs of minterms one bit apart, and the minterms that pair with none.
Level pair_level(const std::vector<int>& minterms) {
  Level level;
  if (minterms.size() == 1) {
    level.groups[0].push_back(make(0, {minterms[0]}));
    return level;
  }
  std::vector<bool> combined(minterms.size(), false);
  for (size_t i = 0; i < minterms.size(); ++i) {
    const int q = minterms[i];
    for (size_t j = i + 1; j < minterms.size(); ++j) {
      const int r = minterms[j];
      // Both tests are needed: 1 and 2 differ by a power of two but have equally many ones, while
      // 1 and 6 differ by one in ones but in three bits. Looking only at later entries suffices
      // because the list is sorted by ones.
      if (std::popcount(unsigned(r)) != std::popcount(unsigned(q)) + 1 || !power_of_two(r - q))
        continue;
      Implicant pair = make(r - q, {q, r});
      level.groups[pair.group].push_back(std::move(pair));
      combined[i] = combined[j] = true;
    }
  }
  for (size_t i = 0; i < minterms.size(); ++i)
    if (!combined[i]) level.primes.push_back(make(0, {minterms[i]}));
  return level;
}

// Under one mask the implicants have equally many minterms, so the sum fixes the base: {0,1,2,3}
// and {0,2,1,3} both have mask 3 and sum 6.
bool has_duplicate(const Group& group, const Implicant& x) {
  for (const Implicant& y : group)
    if (y.sum == x.sum && y.mask == x.mask) return true;
  return false;
}

// One pass: neighbouring groups combined into the next level.
Level next_level(Level& cur) {
  Level next;
  std::vector<Implicant> new_primes;
  auto retire = [&](Group& g) {
    for (Implicant& x : g)
      if (!x.combined) new_primes.push_back(x);
  };
  for (int g = 0; g < 7; ++g) {
    for (Implicant& r : cur.groups[g]) {
      for (Implicant& s : cur.groups[g + 1]) {
        // {0,1} and {2,3} share mask 1 and their bases differ by 2, so they merge into {0,1,2,3}
        // with mask 3. Both count as combined even when the result is a duplicate, since it covers
        // them all the same.
        const int e = s.base - r.base;
        if (r.mask != s.mask || !power_of_two(e)) continue;
        std::vector<int> m = r.minterms;
        m.insert(m.end(), s.minterms.begin(), s.minterms.end());
        Implicant x = make(r.mask | e, std::move(m));
        x.group = g;
        if (!has_duplicate(next.groups[g], x)) next.groups[g].push_back(std::move(x));
        r.combined = s.combined = true;
      }
    }
    retire(cur.groups[g]);
  }
  retire(cur.groups[7]);
  next.primes = std::move(new_primes);
  // Newly retired primes are larger than those carried along, so going first makes them win ties
  // in the greedy cover.
  next.primes.insert(next.primes.end(), cur.primes.begin(), cur.primes.end());
  return next;
}

}  // namespace

std::string row_product(int row, int mask, int n, const char* letters) {
  std::string text;
  for (int j = 0; j < n; ++j) {
    // letters[0] belongs to the highest bit: row 4 with mask 1 and letters ABC gives AB'.
    const int bit = 1 << (n - 1 - j);
    if (mask & bit) continue;
    text.push_back(letters[j]);
    if (!(row & bit)) text.push_back('\'');
  }
  return text;
}

MinimiseResult minimise_table(const uint8_t* outputs, int n, const char* letters, int limit,
                              std::string* out) {
  if (n < 1 || n > 8) return MINIMISE_BAD_TABLE;
  const int rows = 1 << n;
  std::vector<int> value(rows);
  std::vector<bool> dont_care(rows, false);
  int ones = 0, d = 0;
  for (int r = 0; r < rows; ++r) {
    const uint8_t v = outputs[r];
    if (v != 0 && v != 1 && v != TRUTH_DONT_CARE) return MINIMISE_BAD_TABLE;
    dont_care[r] = v == TRUTH_DONT_CARE;
    // A don't care counts as 1 here so that it can enlarge implicants. The test for "0" below
    // comes first, so a table of nothing but don't cares gives "0".
    value[r] = v != 0;
    ones += value[r];
    d += dont_care[r];
  }
  if (ones - d == 0) {
    *out = "0";
    return MINIMISE_OK;
  }
  if (ones == rows) {
    *out = "1";
    return MINIMISE_OK;
  }
  if (n == 1) {
    *out = std::string(1, letters[0]) + (value[1] ? "" : "'");
    return MINIMISE_OK;
  }

  std::vector<int> minterms;
  for (int r = 0; r < rows; ++r)
    if (value[r]) minterms.push_back(r);
  std::stable_sort(minterms.begin(), minterms.end(), [](int a, int b) {
    return std::popcount(unsigned(a)) < std::popcount(unsigned(b));
  });
  // A row whose output is 0 is in no implicant, so its number can mark removed entries; one exists
  // because the all-ones table has already returned.
  const int sentinel = int(std::find(value.begin(), value.end(), 0) - value.begin());

  Level level = pair_level(minterms);
  // Pairs hold 2 minterms and each pass doubles that, up to 2^(n-1); a full 2^n would be the
  // constant 1.
  for (int l = 3; l <= n; ++l) level = next_level(level);
  std::vector<Implicant> primes;
  for (Group& g : level.groups)
    for (Implicant& x : g) primes.push_back(std::move(x));
  for (Implicant& x : level.primes) primes.push_back(std::move(x));

  // The chart: don't cares need no cover.
  std::vector<int> count(rows, 0);
  for (Implicant& x : primes)
    for (int& m : x.minterms) {
      if (dont_care[m]) m = sentinel;
      else ++count[m];
    }
  // Strips the rows that a chosen prime covers from the other primes, so that only rows still open
  // count for them. The counts in the chart stay unchanged.
  auto remove_rows_of = [&](const Implicant& from, std::vector<Implicant>& all, auto skip) {
    for (size_t k = 0; k < all.size(); ++k) {
      Implicant& other = all[k];
      if (&other == &from || skip(k)) continue;
      for (int& m : other.minterms)
        if (m != sentinel && count[m] != 1 &&
            std::find(from.minterms.begin(), from.minterms.end(), m) != from.minterms.end())
          m = sentinel;
    }
  };
  std::vector<bool> essential(primes.size(), false), selected(primes.size(), false);
  for (size_t k = 0; k < primes.size(); ++k)
    for (int m : primes[k].minterms)
      if (m != sentinel && count[m] == 1) essential[k] = true;
  for (size_t k = 0; k < primes.size(); ++k)
    if (essential[k]) remove_rows_of(primes[k], primes, [](size_t) { return false; });

  // Greedy cover of the rest, the first in prime-list order on ties.
  auto remaining = [&](const Implicant& x) {
    return int(
        std::count_if(x.minterms.begin(), x.minterms.end(), [&](int m) { return m != sentinel; }));
  };
  for (;;) {
    int best = -1, best_rows = 0;
    for (size_t k = 0; k < primes.size(); ++k) {
      if (essential[k] || selected[k]) continue;
      const int r = remaining(primes[k]);
      // Starting from 0 with a strict comparison, a prime with no open row is never picked, which
      // also ends the loop.
      if (r > best_rows) best = int(k), best_rows = r;
    }
    if (best < 0) break;
    selected[best] = true;
    remove_rows_of(primes[best], primes, [&](size_t k) { return essential[k] || selected[k]; });
  }

  // Each product is placed at the row of its last remaining minterm.
  std::vector<std::pair<int, size_t>> placed;
  for (size_t k = 0; k < primes.size(); ++k) {
    if (!essential[k] && !selected[k]) continue;
    // For A or B, with rows 1, 2 and 3 set, {1,3} keeps row 3 and {2,3} is left with row 2. The
    // latter is placed first, and the text is A+B.
    int last = -1;
    for (int m : primes[k].minterms)
      if (m != sentinel) last = m;
    if (last >= 0) placed.emplace_back(last, k);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [row, k] : placed) {
    (void)row;
    const Implicant& x = primes[k];
    if (!text.empty()) text.push_back('+');
    text += row_product(x.base, x.mask, n, letters);
  }
  if (int(text.size()) > limit) return MINIMISE_TOO_LONG;
  *out = text;
  return MINIMISE_OK;
}
