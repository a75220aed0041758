/*
 * Turns one level's records into placed and wired components of the program. Records and
 * components share an index, and a component that could not be made stays null and is skipped by
 * the later steps. The order in place_components matters: create or move, centre, align, turn,
 * separate overlaps, then pick connector terminals, so that wires are attached after the last
 * move. Wires are found through net_number, which must already be set for these records.
 */
#include "converters/spicevyr/frame/place_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>

#include "converters/common/converter_frame.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"
#include "ext/include/vyrext.h"

namespace spice {

namespace {

constexpr int kConnectorKind = 9;
constexpr int kScopeKind = 1002;
constexpr int kGap = 10;  // kept free around every component
constexpr int kCell = 64;  // of the overlap grid

struct Rect {
  int x, y, w, h;
  // The gap counts on both axes. For a part of width 50 at x 0, a part on the same row overlaps at
  // x 59 and is clear at x 60.
  bool overlaps(const Rect& o) const {
    return x < o.x + o.w + kGap && o.x < x + w + kGap && y < o.y + o.h + kGap && o.y < y + h + kGap;
  }
};

Rect rect_of(void* c) {
  return {VyrGetCompX(c), VyrGetCompY(c), VyrGetCompWidth(c), VyrGetCompHeight(c)};
}

void centre_x_y(void* c, int* x, int* y) {
  *x = VyrGetCompX(c) + VyrGetCompWidth(c) / 2;
  *y = VyrGetCompY(c) + VyrGetCompHeight(c) / 2;
}

bool two_terminal(int kind) {
  return (kind >= 0 && kind <= 4) || kind == 6 || kind == 7 || kind == 10;
}

// Components already placed, bucketed by grid cell.
class OccupiedGrid {
 public:
  // Looks through the cells of r widened by kGap, because add stores a rectangle only under the
  // cells it covers itself; without the widening, a neighbour just across a cell border would be
  // missed. A rectangle found in several cells is simply tested again.
  bool free(const Rect& r) const {
    for (long cx = cell(r.x - kGap); cx <= cell(r.x + r.w + kGap); cx++)
      for (long cy = cell(r.y - kGap); cy <= cell(r.y + r.h + kGap); cy++) {
        auto it = cells_.find(key(cx, cy));
        if (it == cells_.end()) continue;
        for (size_t i : it->second)
          if (rects_[i].overlaps(r)) return false;
      }
    return true;
  }
  void add(const Rect& r) {
    size_t i = rects_.size();
    rects_.push_back(r);
    for (long cx = cell(r.x); cx <= cell(r.x + r.w); cx++)
      for (long cy = cell(r.y); cy <= cell(r.y + r.h); cy++) cells_[key(cx, cy)].push_back(i);
  }

 private:
  // Rounds down, so -1 falls in cell -1, where integer division would give 0.
  static long cell(int v) { return (long)std::floor((double)v / kCell); }
  // Two cells may share a key without harm: free tests the rectangles themselves, so a collision
  // costs only extra comparisons.
  static long long key(long x, long y) { return (long long)x * 1000003LL + y; }
  std::vector<Rect> rects_;
  std::unordered_map<long long, std::vector<size_t>> cells_;
};

// The nearest free place for r, searched on square rings around it.
Rect free_place(const OccupiedGrid& grid, Rect r) {
  if (grid.free(r)) return r;
  const int step = 10;
  // Ring n holds the places whose larger offset is n steps of 10. The corners are tried first, so
  // (-10, 10) comes before (0, 10).
  for (int ring = 1; ring < 2000; ring++) {
    for (int i = -ring; i <= ring; i++) {
      const int offsets[4][2] = {{i, ring}, {i, -ring}, {ring, i}, {-ring, i}};
      for (auto& o : offsets) {
        Rect t = r;
        t.x += o[0] * step, t.y += o[1] * step;
        if (grid.free(t)) return t;
      }
    }
  }
  // Nothing was free within 19,990 units: the part keeps its place and the overlap is accepted.
  return r;
}

// The other member of each connection's net (record, terminal), by net number.
std::map<int, std::vector<std::pair<size_t, int>>> net_members(
    const std::vector<PartRecord>& records) {
  // Members are listed in record order, so the first end of a wire belongs to the earlier record.
  std::map<int, std::vector<std::pair<size_t, int>>> nets;
  for (size_t i = 0; i < records.size(); i++)
    for (const Connection& c : records[i].connections)
      nets[c.net_number].emplace_back(i, c.terminal);
  return nets;
}

void orient(const std::vector<PartRecord>& records, const std::vector<void*>& components,
            std::map<int, std::vector<std::pair<size_t, int>>>& nets) {
  const std::string pulse = ext_msg(MSG_TYPE_PULSE);
  // The first other record on the terminal's net that has a component. Null when the terminal is
  // unconnected or leads only back to the same record.
  auto neighbour = [&](size_t i, int terminal) -> void* {
    const Connection* c = records[i].connection(terminal);
    if (!c) return nullptr;
    for (auto [j, t] : nets[c->net_number])
      if (j != i && components[j]) return components[j];
    return nullptr;
  };
  for (size_t i = 0; i < records.size(); i++) {
    void* c = components[i];
    if (!c) continue;
    const int kind = VyrGetCompNum(c);
    void* other = nullptr;
    int b = 0;
    if (two_terminal(kind) || iequal(VyrGetCompName(c), pulse)) {
      other = neighbour(i, 0);
      // Terminal 1 counts only when terminal 0 has no neighbour. The part then has to face the
      // other way, hence the half turn of b = 2.
      if (!other) other = neighbour(i, 1), b = 2;
    } else if (kind == 5 || kind == 11) {
      other = neighbour(i, 0), b = -1;
    }
    if (!other) continue;
    int ox, oy, x, y;
    centre_x_y(other, &ox, &oy);
    centre_x_y(c, &x, &y);
    int dx = ox - x, dy = oy - y;
    // Coincident centres become (1, 1), which the test below treats as a neighbour at larger y.
    if (dx == 0) dx = 1;
    if (dy == 0) dy = 1;
    if (std::abs(dy) >= std::abs(dx)) {
      dx = 0, dy = dy > 0 ? 1 : -1;
    } else {
      dy = 0, dx = dx > 0 ? 1 : -1;
    }
    // With b = 0 this gives 0 for a neighbour at smaller x, 1 at smaller y, 2 at larger x and 3 at
    // larger y. With b = -1 and a neighbour at smaller x it gives -1, which the wrap below turns
    // into 3.
    const int h = std::abs(dy) + dy + b + dx + 1;
    VyrSetCompDir(c, ((h % 4) + 4) % 4);
  }
}

// A wire between two components: each end's record index and terminal.
using WireEnds = std::array<std::pair<size_t, int>, 2>;

// The terminals of a connector at (x, y) that face its wires to the
// components centred at the given points (in terminal order): each wire,
// nearest first, takes the first free terminal of its preferred order.
std::vector<int> connector_sides(int x, int y, const std::vector<std::pair<int, int>>& centres) {
  struct Wire {
    size_t index;
    int dx, dy;
    double distance;
  };
  std::vector<Wire> wires;
  for (size_t i = 0; i < centres.size(); i++) {
    const int dx = centres[i].first - x, dy = centres[i].second - y;
    wires.push_back({i, dx, dy, std::hypot(dx, dy)});
  }
  // A stable sort, so wires of equal length keep their terminal order and the result does not
  // change from run to run.
  std::stable_sort(wires.begin(), wires.end(),
                   [](const Wire& a, const Wire& b) { return a.distance < b.distance; });
  // Relies on at most four centres: one terminal is taken per wire, so the search below then finds
  // a free one.
  bool taken[4] = {};
  std::vector<int> chosen(centres.size(), 0);
  for (const Wire& w : wires) {
    // Terminal 0 faces smaller x, 1 larger y, 2 larger x and 3 smaller y.
    int preferred;
    if (std::abs(w.dy) >= std::abs(w.dx)) preferred = w.dy > 0 ? 1 : 3;
    else preferred = w.dx < 0 ? 0 : 2;
    const bool differ = (w.dx < 0) != (w.dy < 0);
    const bool first_order = (differ && std::abs(w.dy) < std::abs(w.dx)) ||
                             ((long)w.dx * w.dy >= 0 && std::abs(w.dx) < std::abs(w.dy));
    // Offsets from the preferred terminal, with the opposite side last in both rows. The row is
    // chosen so that the second choice faces the wire's smaller offset: for (30, 10) the order is
    // 2, 1, 3, 0, and for (30, -10) it is 2, 3, 1, 0.
    const int order[2][4] = {{0, 3, 1, 2}, {0, 1, 3, 2}};
    int t = -1;
    for (int k : order[first_order ? 1 : 0])
      if (!taken[(preferred + k) % 4]) {
        t = (preferred + k) % 4;
        break;
      }
    taken[t] = true;
    chosen[w.index] = t;
  }
  return chosen;
}

// Moves the connectors' ends of the wires onto the terminals that face
// them. Done before any wire is routed, so each is routed once: the choice
// depends only on where the components stand, and routing is the larger
// part of a large import's time.
void arrange_connector_sides(std::vector<WireEnds>& wires, const std::vector<void*>& components) {
  // A wire between two connectors is listed under both, once for each end. Wires have non-null
  // components at both ends, so the kind can be read without a check.
  std::map<size_t, std::vector<std::pair<size_t, int>>> ends;  // connector: (wire, end)
  for (size_t w = 0; w < wires.size(); w++)
    for (int e = 0; e < 2; e++) {
      const size_t r = wires[w][(size_t)e].first;
      if (VyrGetCompNum(components[r]) == kConnectorKind) ends[r].emplace_back(w, e);
    }
  for (auto& [r, list] : ends) {
    // Puts the ends in order of their present terminals, the order in which connector_sides
    // settles ties.
    std::stable_sort(list.begin(), list.end(), [&](auto a, auto b) {
      return wires[a.first][(size_t)a.second].second < wires[b.first][(size_t)b.second].second;
    });
    std::vector<std::pair<int, int>> centres;
    for (auto [w, e] : list) {
      int ox, oy;
      centre_x_y(components[wires[w][(size_t)(1 - e)].first], &ox, &oy);
      centres.emplace_back(ox, oy);
    }
    int x, y;
    centre_x_y(components[r], &x, &y);
    const std::vector<int> sides = connector_sides(x, y, centres);
    for (size_t k = 0; k < list.size(); k++)
      wires[list[k].first][(size_t)list[k].second].second = sides[k];
  }
}

// Lines up parts that nearly share a column (or a row): within each run of
// parts whose x (y) lie close, a part well apart from its neighbours along
// the run takes the run's first x (y).
void align(const std::vector<void*>& components) {
  struct Entry {
    void* c;
    int x, y;
  };
  // Parts beyond these limits are left where they stand.
  constexpr size_t kMaxList = 500, kMaxBlocks = 200;
  std::vector<Entry> columns, rows;
  for (void* c : components) {
    if (!c) continue;
    const int kind = VyrGetCompNum(c);
    if (kind < 0 || kind >= 38) continue;
    Entry e{c, 0, 0};
    centre_x_y(c, &e.x, &e.y);
    // A two-terminal part joins only one list, columns when its direction is odd and rows when it
    // is even; other parts join both.
    const bool odd = VyrGetCompDir(c) % 2 != 0;
    if ((!two_terminal(kind) || odd) && columns.size() < kMaxList) columns.push_back(e);
    if ((!two_terminal(kind) || !odd) && rows.size() < kMaxList) rows.push_back(e);
  }
  // The average spacing, taken from the first and last entries, so the list must be sorted first.
  // Centres at x 100, 130 and 400 give 300 / 3 = 100, and cx becomes 66.
  auto gap_of = [](const std::vector<Entry>& list, bool by_x) {
    if (list.size() < 2) return 0;
    const int span = by_x ? list.back().x - list.front().x : list.back().y - list.front().y;
    return span / (int)list.size();
  };
  std::sort(columns.begin(), columns.end(), [](auto& a, auto& b) { return a.x < b.x; });
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.y < b.y; });
  const int cx = gap_of(columns, true) * 2 / 3, cy = gap_of(rows, false);
  // along_x: the runs are of close x, the parts in a run are ordered by y.
  auto blocks = [&](std::vector<Entry>& list, bool along_x) {
    size_t made = 0;
    // A run is a chain of small steps: each entry lies close to the one before it, so the whole
    // run can be wider than the limit.
    for (size_t start = 0; start < list.size() && made < kMaxBlocks;) {
      size_t end = start;
      while (end + 1 < list.size() &&
             (along_x ? list[end + 1].x - list[end].x <= cx : list[end + 1].y - list[end].y <= cy))
        end++;
      if (end > start) {
        made++;
        std::vector<Entry> run(list.begin() + (long)start, list.begin() + (long)end + 1);
        // Read before the run is sorted the other way, while its first entry still has the
        // smallest x (or y).
        const int first = along_x ? run[0].x : run[0].y;
        std::sort(run.begin(), run.end(),
                  [&](auto& a, auto& b) { return along_x ? a.y < b.y : a.x < b.x; });
        const int apart = along_x ? cy : cx;
        auto pos = [&](const Entry& e) { return along_x ? e.y : e.x; };
        // The first part along the run stays put, and a part with a close neighbour on either side
        // is left alone, since moving it could disturb that pair.
        for (size_t k = 1; k < run.size(); k++) {
          const bool before = pos(run[k]) - pos(run[k - 1]) > apart;
          const bool after = k + 1 == run.size() || pos(run[k + 1]) - pos(run[k]) > apart;
          if (!before || !after) continue;
          void* c = run[k].c;
          if (along_x) VyrMoveComp(c, VyrGetCompX(c) + first - run[k].x, VyrGetCompY(c));
          else VyrMoveComp(c, VyrGetCompX(c), VyrGetCompY(c) + first - run[k].y);
        }
      }
      start = end + 1;
    }
  };
  // Entries keep the centres read at the start. This pass changes only x, so the y values that the
  // second pass moves by still hold.
  blocks(columns, true);
  blocks(rows, false);
}

}  // namespace

void* create_centred(const PartRecord& record) {
  // The size can be read only once the component exists, so it is made first and then shifted by
  // half its size: a 40 by 20 part for (500, 300) ends with its corner at (480, 290).
  void* c = VyrCreateComp("", record.type.c_str(), (int)record.x, (int)record.y, 0);
  if (!c) return nullptr;
  VyrMoveComp(c, (int)record.x - VyrGetCompWidth(c) / 2, (int)record.y - VyrGetCompHeight(c) / 2);
  return c;
}

void place_components(std::vector<PartRecord>& records, std::vector<void*>& components,
                      MessageLog& log) {
  // Fills a shorter list up with nulls, which mark the components to be created here.
  components.resize(records.size(), nullptr);
  for (size_t i = 0; i < records.size(); i++) {
    if (!components[i]) {
      components[i] = create_centred(records[i]);
      if (!components[i]) log.report(MSG_CANNOT_CREATE, records[i].type);
    } else {
      void* c = components[i];
      VyrMoveComp(c, (int)records[i].x - VyrGetCompWidth(c) / 2,
                  (int)records[i].y - VyrGetCompHeight(c) / 2);
    }
  }
  // Centre the level on the workspace's middle.
  double mx = 0, my = 0;
  int n = 0;
  for (void* c : components)
    if (c) mx += VyrGetCompX(c), my += VyrGetCompY(c), n++;
  // Without any component there is nothing to wire, and the mean below would divide by zero.
  if (n == 0) return;
  mx /= n, my /= n;
  for (void* c : components) {
    if (!c) continue;
    // Shifts the mean corner to (1000, 300). With a mean x of 900, a part at 950 goes to 1050.
    // Parts pressed together by the limits are separated further down.
    const int x = std::clamp((int)(VyrGetCompX(c) + 1000 - mx), 100, 1900);
    const int y = std::clamp((int)(VyrGetCompY(c) + 300 - my), 100, 600);
    VyrMoveComp(c, x, y);
  }
  align(components);
  auto nets = net_members(records);
  orient(records, components, nets);
  // The relaxation keeps parts near each other, not apart: each is moved
  // to the nearest place where it overlaps none placed before it.
  OccupiedGrid grid;
  // Earlier components keep their places and later ones give way. Rectangles are read after
  // orient, so they describe the parts as turned.
  for (void* c : components) {
    if (!c) continue;
    Rect r = rect_of(c), to = free_place(grid, r);
    if (to.x != r.x || to.y != r.y) VyrMoveComp(c, to.x, to.y);
    grid.add(to);
  }
  std::vector<WireEnds> wires;
  for (auto& [number, members] : nets) {
    // Stops collecting at the first net with too many members; the wires gathered so far are still
    // attached.
    if (members.size() > 2) {
      log.report(MSG_LAYOUT_ERROR, "1");
      break;
    }
    if (members.size() < 2) continue;
    if (!components[members[0].first] || !components[members[1].first]) continue;
    wires.push_back({members[0], members[1]});
  }
  arrange_connector_sides(wires, components);
  // However many wires fail, this loop reports it once and still tries the rest.
  bool said = false;
  for (const WireEnds& w : wires) {
    if (!VyrAttach(components[w[0].first], w[0].second, components[w[1].first], w[1].second, 0) &&
        !said) {
      said = true;
      log.report(MSG_LAYOUT_ERROR, "1");
    }
  }
  // Has to follow the wiring, because it reads the far end of each existing wire and attaches it
  // again with a different last argument.
  for (void* c : components) {
    if (!c || VyrGetCompNum(c) != kScopeKind) continue;
    for (int t = 0; t < 2; t++)
      if (void* to = VyrGetAttachedComp(c, t))
        VyrAttach(c, t, to, VyrGetAttachedTab(c, t), t == 0 ? 9 : 12);
  }
}

}  // namespace spice
