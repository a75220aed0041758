// Analysis statements to instruments and settings: .AC to the Bode
// plotter, .TRAN to the oscilloscope and the transient settings, .PLOT and
// .PROBE to the oscilloscope's channels, .PRINT to display parts, .OPTIONS
// RELTOL to the tolerance.
#include "converters/spicevyr/importer.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"

namespace spice {

namespace {

constexpr size_t kMaxPrintInputs = 32;
// Inputs per display part, on terminals 0 to 7, so the limit above fills four displays.
constexpr size_t kPrintGroup = 8;
constexpr double kScreenDivisions = 0.03571428571428571;  // 1 / 28

// Compared as prefixes, so a longer word that begins with one of these also counts as known.
constexpr const char* kUnsupported[] = {
    ".SENSE", ".FOUR",  ".MC",      ".NOISE",  ".TEMP",   ".IC",    ".TF",   ".WIDTH",
    ".STEP",  ".WCASE", ".NODESET", ".DISTRI", ".VECTOR", ".WATCH", ".STMU", ".TEXT",
};

// The first record with that label, or null. The pointer leads into records itself, so a caller
// can rewire the part in place.
PartRecord* find_label(Records& records, std::string_view label) {
  for (PartRecord& r : records)
    if (!r.label.empty() && iequal(r.label, label)) return &r;
  return nullptr;
}

}  // namespace

// Finds the record of this type or adds one, so statements share a single instrument: .TRAN sets
// the time scale of the same oscilloscope whose channels .PLOT connects.
PartRecord& Importer::instrument(Records& top, const char* type) {
  for (PartRecord& r : top)
    if (r.type == type) return r;
  PartRecord r;
  r.type = type;
  top.push_back(std::move(r));
  return top.back();
}

// The nets of a probe such as V(1), V(1,2), V([a]) or I(R1), in written
// order; false when nothing in it names a net.
bool Importer::add_probe(Records& top, const std::string& probe, std::vector<std::string>& nets) {
  // The first item is the V or I, so the names start at index 1, and at most two of them are read.
  Tokens items = tokenize(probe, kSeparators);
  for (size_t i = 1; i < items.size() && i <= 2; i++) {
    const std::string& item = items[i];
    if (is_letter(item[0])) {
      // An element's two terminals; a name that is no element is a net.
      if (PartRecord* e = find_label(top, item)) {
        // An unconnected terminal adds nothing. As each element can give two nets, V(R1,R2) may
        // give four.
        for (int terminal : {0, 1})
          if (const Connection* c = e->connection(terminal)) nets.push_back(c->net);
        continue;
      }
    }
    std::string net;
    for (char c : item)
      if (c != '[' && c != ']') net.push_back(c);
    if (!net.empty()) nets.push_back(net);
  }
  // The caller must pass an empty list, or a failed probe would go unnoticed here.
  if (nets.empty()) {
    sink_.report(MSG_NO_RULE, probe);
    return false;
  }
  return true;
}

// Handles the directives in written order. A statement that is too short or not supported is
// reported and skipped, and the rest still take effect.
void Importer::add_instruments(Records& top) {
  for (const std::string& s : directives_) {
    if (istarts(s, ".AC")) {
      Tokens t = tokenize(s);
      if (t.size() < 5) {
        sink_.report(MSG_NO_RULE, s);
        continue;
      }
      PartRecord& bode = instrument(top, "Bode");
      sink_.set_global(6, value(t[2]));
      int scale = iequal(t[1], "LIN") ? 2 : 1;
      bode.set_value(3, value(t[3]) * 10);
      bode.set_value(4, value(t[4]) * 10);
      bode.set_value(1, scale);
      bode.set_value(2, scale);
      bode.connect(1, "0");
    } else if (istarts(s, ".PLOT") || istarts(s, ".PROBE")) {
      Tokens t = tokenize(s, kProbeSeparators);
      size_t i = 1;
      if (istarts(s, ".PLOT")) {
        if (t.size() > 1 && istarts(t[1], "NOISE")) {
          sink_.report(MSG_UNSUPPORTED, "NOISE");
          continue;
        }
        // The word after .PLOT names the analysis, so its probes start one token later than those
        // of .PROBE.
        i = 2;
      }
      int channel = 0;
      // Each statement starts again at channel 0, so a later one replaces the channels it also
      // uses. Probes beyond the second channel are ignored.
      for (; i < t.size() && channel < 2; i++) {
        char kind = upper(t[i][0]);
        if (kind != 'V' && kind != 'I') continue;
        std::vector<std::string> nets;
        if (!add_probe(top, t[i], nets)) continue;
        std::string net = nets[0];
        if (nets.size() >= 2) {
          // A two-net probe: a controlled source turns it into one net.
          PartRecord p;
          p.label = "OS_" + nets[0] + "_" + nets[1];
          p.type = kind == 'V' ? "Voltage-Controlled Voltage Source"
                               : "Current-Controlled Voltage Source";
          p.set_value(0, 1);
          // Terminals 0 and 1 are the controlling side, 2 and 3 the output. V(1,2) on channel 0
          // puts nets 1 and 2 on the input, and OSO_0 against net 0 on the output.
          p.connect(2, "0");
          net = "OSO_" + std::to_string(channel);
          p.connect(3, net);
          p.connect(0, nets[0]);
          if (kind == 'V') {
            p.connect(1, nets[1]);
          } else {
            // The current has to flow through the source, so it goes in series with the element.
            // For R1 between nets 1 and 2, the source's input spans 1 and SCO_0, and R1's terminal
            // 0 moves from 1 to SCO_0. The counter outlives the statement, so each sensed current
            // gets a new net.
            std::string sense = "SCO_" + std::to_string(probe_nets_++);
            p.connect(1, sense);
            Tokens items = tokenize(t[i], kSeparators);
            if (items.size() > 1)
              if (PartRecord* e = find_label(top, items[1])) e->connect(0, sense);
          }
          top.push_back(std::move(p));
        }
        // Looked up only now because adding the source to top may move the records.
        instrument(top, "Oscilloscope").connect(channel, net);
        // Counted only for a probe that was connected, so a failed one leaves its channel to the
        // next.
        channel++;
      }
    } else if (istarts(s, ".PRINT")) {
      Tokens t = tokenize(s, kProbeSeparators);
      if (t.size() > 1 && istarts(t[1], "NOISE")) {
        sink_.report(MSG_UNSUPPORTED, "NOISE");
        continue;
      }
      std::vector<std::string> inputs;
      for (size_t i = 1; i < t.size(); i++) {
        // Skips the analysis name as well as current probes.
        if (upper(t[i][0]) != 'V') continue;
        std::vector<std::string> nets;
        if (!add_probe(top, t[i], nets)) continue;
        // The nets go in reverse order: V(1,2) adds 2, then 1.
        for (auto n = nets.rbegin(); n != nets.rend(); ++n) inputs.push_back(*n);
      }
      if (inputs.size() > kMaxPrintInputs) inputs.resize(kMaxPrintInputs);
      for (size_t i = 0; i < inputs.size(); i++) {
        if (i % kPrintGroup == 0) {
          // The letter keeps its value from one import to the next; it
          // stays a capital letter.
          int letter = state_.print_letter - 'A' + (int)(i / kPrintGroup);
          state_.print_letter = (char)('A' + letter % 26);
          PartRecord display;
          display.type = msg_type(MSG_TYPE_PROBE_DISPLAY);
          display.label = std::string(1, state_.print_letter);
          top.push_back(std::move(display));
        }
        // The last record is still the current display, as nothing else is added in this loop.
        // Input 10 goes to terminal 2 of the second display.
        top.back().connect((int)(i % kPrintGroup), inputs[i]);
      }
    } else if (istarts(s, ".OPTION")) {
      Tokens t = tokenize(s);
      // Stops one token early because the value follows the keyword; a RELTOL at the very end is
      // ignored.
      for (size_t i = 1; i + 1 < t.size(); i++)
        if (iequal(t[i], "RELTOL")) sink_.set_global(4, value(t[i + 1]) * 10);
    } else if (istarts(s, ".TRAN")) {
      Tokens t = tokenize(s);
      if (t.size() < 3) {
        sink_.report(MSG_NO_RULE, s);
        continue;
      }
      double tstep = value(t[1]), tstop = value(t[2]);
      PartRecord& scope = instrument(top, "Oscilloscope");
      bool uic = false;
      for (size_t i = 3; i < t.size(); i++) uic = uic || iequal(t[i], "UIC");
      // The number of steps: a step of 1e-6 up to 1e-3 gives 1000. A zero step gives 0 instead of
      // a division by zero.
      sink_.set_global(5, tstep != 0 ? tstop / tstep : 0);
      sink_.set_global(0, uic ? 1 : 0);
      // A stop time of 0.028 gives 0.001 per division.
      scope.set_value(0, tstop * kScreenDivisions);
      scope.connect(3, "0");
    } else {
      bool known = false;
      for (const char* u : kUnsupported) known = known || istarts(s, u);
      sink_.report(known ? MSG_UNSUPPORTED : MSG_NO_RULE, s);
    }
  }
}

}  // namespace spice
