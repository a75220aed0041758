#include "converters/vyrtopcb/packing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "converters/vyrtopcb/pcb_messages.h"

namespace pcb {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Blanks, control characters and bytes outside ASCII break the netlists'
// fields: they become "_".
bool clean_designator(std::string* d) {
  bool changed = false;
  for (char& c : *d) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 0x7f) c = '_', changed = true;
  }
  return changed;
}

void take_gate(Package& p, const PartEntry& part) {
  const int gate = p.gates_left - 1;
  for (PackagePin& pin : p.pins) {
    if (pin.state != PIN_GATE || pin.gate != gate) continue;
    if (pin.position < part.terminals && part.nodes[size_t(pin.position)] >= 0) {
      pin.state = PIN_NODE;
      pin.node = part.nodes[size_t(pin.position)];
    }
  }
  p.gates_left--;
}

}  // namespace

std::vector<Package> assign_packages(CircuitView& view, const PackageDb& db, int format,
                                     const std::vector<PartEntry>& parts, Messages& messages,
                                     bool* failed) {
  std::vector<Package> out;
  std::set<std::string> labels;
  for (const PartEntry& part : parts) {
    const std::string model = view.model(part.component);
    // The newest run of packages of this kind. All digital types share one
    // kind number: a gate joins only a package of its own type.
    Package* shared = nullptr;
    for (size_t i = out.size(); i-- > 0 && out[i].kind == part.kind;)
      if (out[i].gates_left > 0 && out[i].model == model && out[i].type == part.type)
        shared = &out[i];
    if (shared) {
      take_gate(*shared, part);
      continue;
    }
    std::string body, value_template;
    if (!db.find(part.kind, part.type, model, format, &body, &value_template)) {
      messages.report(MSG_NO_PACKAGE, part.component, part.type);
      *failed = true;
      continue;
    }
    Package p;
    int message = 0;
    if (!read_body_line(view, part.component, body, &p, &message)) {
      if (message == MSG_BODY_LINE) messages.report(MSG_TEXT, part.component, body);
      messages.report(message, part.component, part.type);
      *failed = true;
      continue;
    }
    p.component = part.component;
    p.kind = part.kind;
    p.type = part.type;
    p.model = model;
    const std::string label = view.label(part.component);
    if (!label.empty()) {
      p.designator = label.substr(0, 31);
      if (clean_designator(&p.designator)) messages.report(MSG_LABEL_BLANKS, part.component, label);
      // A label met twice (a subcircuit used more than once) would give two
      // packages one designator: the later ones are numbered instead.
      if (labels.insert(lower(p.designator)).second) {
        p.labelled = true;
      } else {
        messages.report(MSG_LABEL_TWICE, part.component, p.designator);
        p.designator.clear();
      }
    }
    if (!expand_value(view, part.component, value_template, &p.value)) {
      messages.report(MSG_VALUE_TEMPLATE, part.component, part.type);
      *failed = true;
      continue;
    }
    take_gate(p, part);
    out.push_back(std::move(p));
  }
  return out;
}

void name_nets(std::vector<Package>& packages) {
  char buf[32];
  for (Package& p : packages)
    for (PackagePin& pin : p.pins) {
      if (pin.state == PIN_NODE) {
        if (pin.node == 0) pin.net = "GND";
        else std::snprintf(buf, sizeof buf, "N%03u", unsigned(pin.node)), pin.net = buf;
      } else if (pin.state == PIN_POWER) {
        if (pin.volts > 0) std::snprintf(buf, sizeof buf, "VP%.3g", pin.volts), pin.net = buf;
        else if (pin.volts < 0) std::snprintf(buf, sizeof buf, "VN%.3g", -pin.volts), pin.net = buf;
        else pin.net = "GND";
      } else {
        continue;
      }
      pin.net = pin.net.substr(0, 9);
      pin.state = PIN_NAMED;
    }
}

void assign_designators(std::vector<Package>& packages) {
  std::set<std::string> taken;
  for (const Package& p : packages)
    if (p.labelled) taken.insert(lower(p.designator));
  std::map<std::string, unsigned> counts;
  char buf[64];
  for (Package& p : packages) {
    if (p.labelled) continue;
    unsigned& n = counts[lower(p.prefix)];
    do std::snprintf(buf, sizeof buf, "%s%u", p.prefix.c_str(), ++n);
    while (taken.count(lower(buf)));
    p.designator = buf;
  }
}

std::vector<PinEntry> collect_pins(std::vector<Package>& packages) {
  std::vector<PinEntry> out;
  for (Package& p : packages)
    for (size_t i = p.pins.size(); i-- > 0;)
      if (p.pins[i].state == PIN_NAMED) out.push_back({p.pins[i].net, &p, p.pins[i].pad});
  std::stable_sort(out.begin(), out.end(),
                   [](const PinEntry& a, const PinEntry& b) { return a.net < b.net; });
  for (size_t i = out.size(); i-- > 1;)
    if (out[i].net == out[i - 1].net) out[i].net.clear();
  return out;
}

}  // namespace pcb
