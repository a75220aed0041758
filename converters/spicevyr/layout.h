// Automatic placement of imported parts: start positions on a square
// spiral, a force relaxation (nets pull their members together, parts push
// each other apart, a weak pull holds everything near the middle of the
// workspace) with a spacing chosen by a density target, and the splitting
// of every net of three or more members into connectors, so that each wire
// joins exactly two terminals. Positions only: the frame creates, moves and
// wires the components.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "converters/spicevyr/message_log.h"
#include "converters/spicevyr/part_record.h"

namespace spice {

struct LayoutSettings {
  int method = 3;  // 1, 2 or 3
  int effort = 30;  // 8, 30 or 100
  double spacing = 1.0;  // target records per 100 x 100 units
  int style = 1;  // 1 trees of connectors, 2 chains
};

struct LayoutNet {
  int kind = 0;  // 0 free, 1 bar
  double x1 = 0, y = 0, x2 = 0;
  double weight = 1.0;
  std::vector<std::pair<size_t, size_t>> members;  // record, connection
};

class Layout {
 public:
  explicit Layout(unsigned seed) : rng_(seed) {}
  void set(const LayoutSettings& settings) { settings_ = settings; }
  const LayoutSettings& settings() const { return settings_; }
  // Levels of up to this many records sum the repulsion pair by pair,
  // larger ones through the far field (RepulsionField).
  void set_exact_limit(size_t records) { exact_limit_ = records; }

  // The n-th start position (n from 0).
  std::pair<double, double> spiral_position(int n, MessageLog& log);
  // The next start position of this import.
  std::pair<double, double> next_position(MessageLog& log) {
    return spiral_position(spiral_++, log);
  }
  void reset() { spiral_ = 0; }

  // Lays out one level's records with the chosen method; the connectors
  // that split the nets (of connector_type, labelled with their net) are
  // appended. Every net then has at most two members.
  void run(std::vector<PartRecord>& records, const std::string& connector_type);

  // Nets numbered by name (case ignored), and the table of their members.
  static std::vector<LayoutNet> number_nets(std::vector<PartRecord>& records);
  static double density(const std::vector<PartRecord>& records);
  static void rescale(std::vector<PartRecord>& records);
  void relax(std::vector<PartRecord>& records, std::vector<LayoutNet>& nets, int n, double k);
  double fit_density(std::vector<PartRecord>& records, std::vector<LayoutNet>& nets, double target);
  void split_nets(std::vector<PartRecord>& records, const std::string& connector_type);

 private:
  unsigned random() { return unsigned(rng_()); }
  void make_bars(std::vector<PartRecord>& records, std::vector<LayoutNet>& nets);

  std::mt19937 rng_;
  LayoutSettings settings_;
  int spiral_ = 0;
  size_t exact_limit_ = 150;
};

}  // namespace spice
