/*
 * Builds the circuit of an imported netlist in the host's workspace, one level at a time. Parts
 * are created first, then given nets and values; place_level lays them out and wires them. level_
 * and components_ run in parallel, and a PartId is an index into both, so they must grow and be
 * cleared together. define_subcircuit and finish end a level, after which earlier PartIds no
 * longer hold.
 */
#include "converters/spicevyr/frame/host_sink.h"

#include <cstdio>

#include "converters/common/converter_frame.h"
#include "converters/spicevyr/frame/place_parts.h"
#include "converters/spicevyr/spice_messages.h"
#include "ext/include/vyrext.h"

namespace spice {

std::string format_message(const char* text, std::string_view subject) {
  std::string out = text ? text : "";
  // Only the first %s is replaced, and the text is never used as a printf format.
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, subject);
  return out;
}

std::string HostSink::message_text(int n) { return ext_msg(n); }

void HostSink::report(int number, std::string_view text) {
  // The finished text goes through "%s" because a name from the netlist may contain percent signs.
  add_error(nullptr, "%s", format_message(ext_msg(number), text).c_str());
}

void* HostSink::component(PartId part) const {
  return part >= 0 && (size_t)part < components_.size() ? components_[(size_t)part] : nullptr;
}

// Both lists are extended only after the host has made the component, so a failure leaves them in
// step.
bool HostSink::add_record(PartRecord record) {
  auto [x, y] = layout_.next_position(*this);
  record.x = record.prev_x = x;
  record.y = record.prev_y = y;
  void* c = create_centred(record);
  if (!c) return false;
  record.connections.clear();  // the import connects them one by one
  level_.push_back(std::move(record));
  components_.push_back(c);
  return true;
}

PartId HostSink::create_part(const PartRecord& record) {
  if (!add_record(record)) return kNoPart;
  return (PartId)level_.size() - 1;
}

int HostSink::part_kind(PartId part) { return VyrGetCompNum(component(part)); }

// Only notes the net in the record. Wires are made later, in place_level.
void HostSink::connect(PartId part, int terminal, const std::string& net) {
  if (part >= 0 && (size_t)part < level_.size()) level_[(size_t)part].connect(terminal, net);
}

void HostSink::set_model(PartId part, const std::string& model) {
  if (void* c = component(part)) VyrSetCompModel(c, model.c_str());
}

void HostSink::set_value(PartId part, int param, double value) {
  if (void* c = component(part)) VyrSetModelParam(c, param, value);
}

void HostSink::set_label(PartId part, const std::string& label) {
  if (void* c = component(part)) VyrSetCompLabel(c, label.c_str());
}

void HostSink::set_global(int index, double value) { Vyr_Set_Global_Vars(index, value); }

// The layout may append connector records to level_. components_ is then filled up with nulls to
// the same length before placing, and the loop labels just the records added after the first parts
// entries.
void HostSink::place_level() {
  const size_t parts = level_.size();
  layout_.run(level_, ext_msg(MSG_TYPE_CONNECTOR));
  components_.resize(level_.size(), nullptr);
  place_components(level_, components_, *this);
  for (size_t i = parts; i < level_.size(); i++)
    if (components_[i]) VyrSetCompLabel(components_[i], level_[i].label.substr(0, 13).c_str());
}

void HostSink::delete_level() {
  for (void* c : components_)
    if (c) VyrDeleteComp(c);
  level_.clear();
  components_.clear();
}

// Returns one terminal number per pin, in the order of pin_nets. An empty result means failure, or
// a subcircuit without pins. In either case the level is empty afterwards.
std::vector<int> HostSink::define_subcircuit(const std::string& name,
                                             const std::vector<std::string>& pin_nets) {
  // Each pin: a "macro tab" connector on a net of its own, joined to the
  // pin's net through a second connector.
  std::vector<size_t> tabs;
  for (size_t i = 0; i < pin_nets.size(); i++) {
    char label[32], net[300];
    std::snprintf(label, sizeof label, "macro tab(%d)", (int)i);
    // The index keeps these nets apart even when two pins share a net: pin 0 on net 5 gives T0_5.
    // A long name is cut to the buffer, but tab and link both use the cut text and still meet.
    std::snprintf(net, sizeof net, "T%d_%s", (int)i, pin_nets[i].c_str());
    PartRecord tab, link;
    tab.type = link.type = ext_msg(MSG_TYPE_CONNECTOR);
    tab.label = label;
    link.label = net;
    if (!add_record(tab) || !add_record(link)) {
      report(MSG_CANNOT_CREATE, tab.type);
      delete_level();
      return {};
    }
    VyrSetCompLabel(components_[components_.size() - 2], label);
    VyrSetCompLabel(components_.back(), link.label.substr(0, 13).c_str());
    // The tab was added just before its link, so it is the last but one. The link's terminal 0
    // goes to the tab and its terminal 1 to the pin's own net.
    level_[level_.size() - 2].connect(0, net);
    level_.back().connect(0, net);
    level_.back().connect(1, pin_nets[i]);
    tabs.push_back(level_.size() - 2);
  }
  place_level();

  // The workspace's components in order, the tabs left out; each pin names
  // the component and terminal its tab was wired to.
  std::vector<void*> elements;
  // One entry more than there are pins; the last keeps element -1.
  std::vector<VyrMacroTerminal> pins(tabs.size() + 1, VyrMacroTerminal{-1, 0, -1});
  std::vector<std::pair<void*, int>> wired(tabs.size(), {nullptr, 0});
  for (size_t p = 0; p < tabs.size(); p++) {
    void* tab = components_[tabs[p]];
    // The first of the tab's four terminals with something attached decides the pin. This must be
    // looked up while the tabs still exist.
    for (int t = 0; t < 4 && tab; t++)
      if (void* to = VyrGetAttachedComp(tab, t)) {
        wired[p] = {to, VyrGetAttachedTab(tab, t)};
        break;
      }
  }
  // An element's place in this list is the number the pins refer to, so tabs must be left out
  // before counting: with the tab first and two parts after it, the parts are 0 and 1.
  for (void* e = VyrFirstComp(nullptr); e; e = VyrNextComp(e)) {
    bool is_tab = false;
    for (size_t p = 0; p < tabs.size(); p++) is_tab |= e == components_[tabs[p]];
    if (!is_tab) elements.push_back(e);
  }
  for (size_t p = 0; p < tabs.size(); p++) {
    for (size_t k = 0; k < elements.size(); k++)
      if (elements[k] == wired[p].first) pins[p] = {(int32_t)k, wired[p].second, -1};
    // Still -1 when nothing was attached or when the attached component is not among the elements.
    if (pins[p].element < 0) {
      // A pin whose tab has no wire cannot be attached: the subcircuit is
      // not made.
      report(MSG_LAYOUT_ERROR, name);
      delete_level();
      return {};
    }
  }
  elements.push_back(nullptr);
  for (size_t p = 0; p < tabs.size(); p++) VyrDeleteComp(components_[tabs[p]]);
  // Cleared so that delete_level does not delete the tabs a second time if the macro cannot be
  // made.
  for (size_t p = 0; p < tabs.size(); p++) components_[tabs[p]] = nullptr;
  void* made = VyrDefineMacro("", name.c_str(), elements.data(), pins.data());
  std::vector<int> terminals;
  if (made) {
    for (size_t p = 0; p < tabs.size(); p++) terminals.push_back(pins[p].result);
    // On success the handles are dropped without deleting the components; only a failure deletes
    // them.
    level_.clear();
    components_.clear();
  } else {
    report(MSG_SUBCIRCUIT_NOT_MADE, name);
    delete_level();
  }
  return terminals;
}

// Places the level still open. Its components stay in the circuit, and only the bookkeeping is
// cleared.
void HostSink::finish() {
  if (!level_.empty()) place_level();
  level_.clear();
  components_.clear();
}

}  // namespace spice
