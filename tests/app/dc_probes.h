// The operating-point voltages of probes ("LABEL.T") of a headless circuit,
// as an oscilloscope watching from the operating point sees them first.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/simulate/headless_run.h"

inline std::vector<double> dc_probe_voltages(Area* ws, const std::vector<std::string>& probes) {
  DriveOptions o;
  o.probes = probes;
  o.attach = ATTACH_SCOPE;
  o.analysis_type = 0;
  o.end_time = o.screen_time = 0.001;
  DriveResult r = simdrive_run(ws, o);
  std::vector<double> out;
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.error_text, "");
  for (const DriveProbe& p : r.probes) {
    EXPECT_GE(p.node, 0) << p.name;
    out.push_back(p.node >= 0 && size_t(p.node) < r.dc_point.size() ? r.dc_point[size_t(p.node)]
                                                                    : -1e9);
  }
  return out;
}
