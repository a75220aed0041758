// Reference waveforms made by the reference simulator (tests/fixtures/reference/
// and tests/fixtures/examples_reference/): a header line of column names, then
// one line per time point: the time and one value per column.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ReferenceWaveform {
  std::vector<double> t;
  std::vector<std::vector<double>> v;  // per column after time

  // Linear interpolation of column c at time x.
  double at(int c, double x) const {
    size_t k = std::lower_bound(t.begin(), t.end(), x) - t.begin();
    if (k == 0) return v[c][0];
    if (k >= t.size()) return v[c].back();
    double f = (x - t[k - 1]) / (t[k] - t[k - 1]);
    return v[c][k - 1] + f * (v[c][k] - v[c][k - 1]);
  }
  // The largest value of column c (sign 1) or the smallest (sign -1).
  double extreme(int c, double sign) const {
    double e = -1e300;
    for (double x : v[c]) e = std::max(e, sign * x);
    return sign * e;
  }
};

inline ReferenceWaveform load_reference_waveform(const std::string& path) {
  ReferenceWaveform r;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream s(line);
    double t, x;
    if (!(s >> t)) continue;
    r.t.push_back(t);
    for (size_t c = 0; s >> x; c++) {
      if (r.v.size() <= c) r.v.emplace_back();
      r.v[c].push_back(x);
    }
  }
  return r;
}
