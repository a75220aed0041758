/*
 * Keeps a part's connections and values as short lists searched from the front by terminal or
 * parameter number, so setting one overwrites the match or appends, and a lookup without a match
 * gives null.
 */
#include "converters/spicevyr/part_record.h"

#include <algorithm>

namespace spice {

void PartRecord::connect(int terminal, const std::string& net) {
  for (Connection& c : connections) {
    if (c.terminal == terminal) {
      // Only the name changes; a net_number already set stays.
      c.net = net;
      return;
    }
  }
  connections.push_back(Connection{net, 0, terminal});
}

void PartRecord::set_value(int param, double v) {
  for (Value& x : values) {
    if (x.param == param) {
      x.value = v;
      return;
    }
  }
  values.push_back(Value{param, v});
}

// The pointer leads into the vector, so adding or removing connections can invalidate it.
const Connection* PartRecord::connection(int terminal) const {
  for (const Connection& c : connections)
    if (c.terminal == terminal) return &c;
  return nullptr;
}

const Value* PartRecord::value(int param) const {
  for (const Value& v : values)
    if (v.param == param) return &v;
  return nullptr;
}

void PartRecord::remove_connection(int terminal) {
  std::erase_if(connections, [&](const Connection& c) { return c.terminal == terminal; });
}

}  // namespace spice
