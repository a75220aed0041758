// Element lines to part records: subcircuit instances, POLY controlled
// sources, digital gates, independent sources and transmission lines by
// rule, everything else through the templates; then ground symbols, the
// series sensing of current-controlled sources and the parts of POLY
// subcircuits.
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "converters/spicevyr/importer.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"

namespace spice {

namespace {

// Peak to RMS: an AC magnitude of 10 is stored as about 7.07.
constexpr double kRms = 0.707106782373095;
// Marks a POLY subcircuit in a record's control field, where other records hold a source name;
// insert_sensing tells them apart by it.
constexpr const char* kPolyMacro = "POLY:MACRO";
constexpr int kMaxPolyFactors = 10;

// "%lf" and back: the six decimals the pulse source's settings keep.
double six_decimals(double v) {
  // A zero period makes the pulse frequency 1 / per infinite; it is kept as 0.
  if (!std::isfinite(v)) return 0;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%lf", v);
  return std::strtod(buf, nullptr);
}

// numbered("IN_V", 2) gives "IN_V_2"; expand_poly joins parts by building the same name twice.
std::string numbered(const char* word, int n) {
  return std::string(word) + "_" + std::to_string(n);
}

// Expects an upper-case letter.
bool current_controlled(char letter) { return letter == 'F' || letter == 'H'; }

}  // namespace

Records Importer::translate(const std::vector<std::string>& lines, LevelCounters& counters) {
  Records out;
  for (const std::string& line : lines) {
    // Stopping early keeps the records made so far, and they still get their grounds.
    if (!translate_line(line, out)) break;
  }
  add_grounds(out, counters, 0);
  return out;
}

// false: the rest of the level is not translated.
bool Importer::translate_line(const std::string& raw, Records& out) {
  // Skipping leading separators makes line[0] the first character of t[0], and t is then not
  // empty.
  size_t start = raw.find_first_not_of(kSeparators);
  if (start == std::string::npos) return true;
  std::string line = raw.substr(start);
  line[0] = upper(line[0]);
  Tokens t = tokenize(line);
  char letter = line[0];
  if (letter == 'X') {
    // Stops one past the subcircuit name: "X1 a b SUB PARAMS: R=1" gives end = 4, so SUB is the
    // type and a and b go to terminals 0 and 1.
    size_t end = 1;
    while (end < t.size() && !istarts(t[end], "TEXT:") && !istarts(t[end], "PARAMS:")) end++;
    if (end < 2) {
      sink_.report(MSG_NO_RULE, line);
      return true;
    }
    PartRecord r;
    r.label = t[0].substr(1);
    r.type = "(MACRO):" + t[end - 1];
    r.instance = true;
    for (size_t i = 1; i + 1 < end; i++) r.connect((int)i - 1, t[i]);
    out.push_back(std::move(r));
    return true;
  }
  if ((letter == 'E' || letter == 'F' || letter == 'G' || letter == 'H') && t.size() > 3 &&
      iequal(t[3], "POLY"))
    return translate_poly(t, out);
  if (letter == 'U' && t.size() > 1 &&
      (iequal(t[1], "AND") || iequal(t[1], "OR") || iequal(t[1], "NOR") || iequal(t[1], "NAND"))) {
    if (!translate_gate(t, out)) sink_.report(MSG_NO_RULE, line);
    return true;
  }
  if (letter == 'V' || letter == 'I') {
    if (!translate_source(t, out)) sink_.report(MSG_NO_RULE, line);
    return true;
  }
  if (letter == 'T') {
    if (t.size() < 6) {
      sink_.report(MSG_NO_RULE, line);
      return false;
    }
    return translate_transmission_line(t, out);
  }
  PartRecord r;
  if (templates_ &&
      templates_->match(
          model_tokens_, t, defs_, [this](int n) { return sink_.message_text(n); }, sink_, r)) {
    out.push_back(std::move(r));
  } else if (line[0] != '*' && line[0] != '.') {
    sink_.report(MSG_NO_RULE, line);
  }
  return true;
}

bool Importer::translate_gate(const Tokens& t, Records& out) {
  if (t.size() < 3) return false;
  double count = value(t[2]);
  // Written as a negation so that a NaN count is refused too.
  if (!(count >= 2 && count <= 9) || count != std::floor(count)) return false;
  size_t n = (size_t)count;
  // The last token read is t[7 + n]. With two inputs these are t[5] and t[6], the output is t[7]
  // and the family t[9], so ten tokens are needed.
  if (t.size() < 1 + n + 7) return false;
  PartRecord r;
  r.label = t[0].substr(1);
  r.type = "Digital:" + t[1] + std::to_string(n);
  r.family = t[7 + n];
  for (size_t i = 0; i < n; i++) r.connect((int)i, t[5 + i]);
  r.connect((int)n, t[5 + n]);
  out.push_back(std::move(r));
  return true;
}

bool Importer::translate_source(const Tokens& t, Records& out) {
  if (t.size() < 3) return false;
  bool voltage = upper(t[0][0]) == 'V';
  const std::string &plus = t[1], &minus = t[2];
  enum { DC, AC, SIN, PULSE } form = DC;
  size_t at = 0;  // the form's keyword
  // AC does not end the scan, so a SIN or PULSE further on wins over it; "DC 5 AC 1" takes the AC
  // form and its DC value is not used.
  for (size_t i = 3; i < t.size(); i++) {
    if (iequal(t[i], "AC")) {
      form = AC;
      at = i;
    } else if (iequal(t[i], "SIN")) {
      form = SIN;
      at = i;
      break;
    } else if (voltage && iequal(t[i], "PULSE")) {
      form = PULSE;
      at = i;
      break;
    } else if (iequal(t[i], "PWL") || iequal(t[i], "EXP") || iequal(t[i], "SFFM") ||
               iequal(t[i], "PULSE")) {
      sink_.report(MSG_UNSUPPORTED, t[i]);
    }
  }
  int dc_type = voltage ? MSG_TYPE_DC_VOLTAGE : MSG_TYPE_DC_CURRENT;
  int ac_type = voltage ? MSG_TYPE_AC_VOLTAGE : MSG_TYPE_AC_CURRENT;
  PartRecord r;
  // The whole element name is kept, first letter included, because insert_sensing looks sources up
  // by label.
  r.label = t[0];
  std::optional<PartRecord> dc;
  // A DC offset in series: the source's terminal 1 goes to a net named
  // after the element, the offset joins that net and n-.
  auto offset = [&](double v0) {
    if (v0 == 0) {
      r.connect(1, minus);
      return;
    }
    r.connect(1, t[0]);
    dc.emplace();
    dc->label = t[0];
    dc->type = msg_type(dc_type);
    // The value is stored positive and the sign goes into the wiring: an offset of -2 swaps the
    // two terminals and stores 2.
    dc->connect(v0 > 0 ? 0 : 1, t[0]);
    dc->connect(v0 > 0 ? 1 : 0, minus);
    dc->set_value(0, std::fabs(v0));
  };
  switch (form) {
    case DC: {
      size_t v = 3;
      if (v < t.size() && iequal(t[v], "DC")) v++;
      if (v >= t.size()) return false;
      // A leading minus is turned into swapped terminals: "V1 1 0 -5" puts net 0 on terminal 0,
      // net 1 on terminal 1 and stores 5.
      bool negative = t[v][0] == '-';
      r.type = msg_type(dc_type);
      r.connect(negative ? 1 : 0, plus);
      r.connect(negative ? 0 : 1, minus);
      r.set_value(0, value(negative ? std::string_view(t[v]).substr(1) : std::string_view(t[v])));
      break;
    }
    case AC:
      if (at + 1 >= t.size()) return false;
      r.type = msg_type(ac_type);
      r.connect(0, plus);
      r.connect(1, minus);
      r.set_value(0, value(t[at + 1]) * kRms);
      // A word starting with a letter is the next keyword, not a phase.
      if (at + 2 < t.size() && !is_letter(t[at + 2][0])) r.set_value(2, value(t[at + 2]));
      break;
    case SIN: {
      if (at + 3 >= t.size()) return false;
      r.type = msg_type(ac_type);
      r.connect(0, plus);
      // SIN(1 5 60) stores about 3.54 and 60, and the offset of 1 becomes a DC part of its own.
      r.set_value(0, value(t[at + 2]) * kRms);
      r.set_value(1, value(t[at + 3]));
      if (at + 6 < t.size()) r.set_value(2, value(t[at + 6]));
      offset(value(t[at + 1]));
      break;
    }
    case PULSE: {
      if (at + 3 >= t.size()) return false;
      double v1 = value(t[at + 1]), v2 = value(t[at + 2]);
      // A missing width or period falls back to the stop time.
      double pw = at + 6 < t.size() ? value(t[at + 6]) : state_.tstop;
      double per = at + 7 < t.size() ? value(t[at + 7]) : state_.tstop;
      r.type = msg_type(MSG_TYPE_PULSE);
      r.connect(0, plus);
      r.set_value(0, six_decimals(1 / per));
      // Duty cycle in percent: a width of 2e-6 in a period of 1e-5 gives 20, with a frequency of
      // 100000.
      r.set_value(1, six_decimals(pw * 100 / per));
      r.set_value(2, six_decimals(v2 - v1));
      offset(v1);
      break;
    }
  }
  // The source must precede its offset part: both carry the same label, and sensing takes the
  // first record that matches.
  out.push_back(std::move(r));
  if (dc) out.push_back(std::move(*dc));
  return true;
}

bool Importer::translate_transmission_line(const Tokens& t, Records& out) {
  PartRecord r;
  r.label = t[0];
  // The caller has checked for at least six tokens, so t[5] can be read below as well.
  for (int i = 0; i < 4; i++) r.connect(i, t[1 + (size_t)i]);
  bool lossless = false;
  auto pairs = [&](const Tokens& kv, size_t from) {
    // Unknown words are stepped over one at a time; a known key also consumes its value, and a key
    // at the very end is ignored.
    for (size_t i = from; i + 1 < kv.size(); i++) {
      const std::string& k = kv[i];
      int param = -1;
      if (iequal(k, "LEN")) {
        param = 0;
      } else if (iequal(k, "Z0") || iequal(k, "ZO")) {
        param = 0;
        lossless = true;
      } else if (iequal(k, "TD")) {
        param = 1;
        lossless = true;
      } else if (iequal(k, "R")) {
        param = 2;
      } else if (iequal(k, "L")) {
        param = 3;
      } else if (iequal(k, "C")) {
        param = 4;
      } else if (iequal(k, "G")) {
        param = 5;
      }
      if (param < 0) continue;
      r.set_value(param, value(kv[i + 1]));
      i++;
    }
  };
  size_t from = 5;
  // Otherwise t[5] is a model name, whose values are applied before those on the line itself.
  if (!iequal(t[5], "Z0") && !iequal(t[5], "ZO") && !iequal(t[5], "LEN")) {
    for (const Tokens& m : model_tokens_) {
      if (m.size() > 2 && iequal(m[1], t[5]) && iequal(m[2], "TRN")) {
        pairs(m, 3);
        break;
      }
    }
    from = 6;
    if (from < t.size() && !is_letter(t[from][0])) {
      r.set_value(0, value(t[from]));
      lossless = true;
      from++;
    }
  }
  pairs(t, from);
  // Z0, TD or a bare number after the model name selects the lossless part; LEN with only R, L, C
  // and G gives LOTRA.
  r.type = lossless ? "TRANS" : "LOTRA";
  r.set_value(lossless ? 2 : 1, 32);
  out.push_back(std::move(r));
  return true;
}

bool Importer::translate_poly(const Tokens& t, Records& out) {
  char letter = upper(t[0][0]);
  bool by_current = current_controlled(letter);
  std::string line;
  for (const std::string& s : t) line += s + " ";
  if (t.size() < 5 || !is_digit(t[4][0])) {
    sink_.report(MSG_NO_RULE, line);
    return false;
  }
  double count = value(t[4]);
  size_t controls = by_current ? 1 : 2;
  // Compared as doubles, before the cast, so a huge count cannot overflow; NaN fails the first
  // test. Current control needs one source name per input, voltage control two nets.
  if (!(count > 0) || count * (double)controls + 5 > (double)t.size()) {
    sink_.report(MSG_NO_RULE, line);
    return false;
  }
  size_t n = (size_t)count;
  // With two inputs the coefficients start at t[9] for E and G, and at t[7] for F and H.
  size_t first_coef = 5 + n * controls;
  size_t coefs = t.size() - first_coef;
  PartRecord r;
  r.label = t[0];
  if (letter == 'E' && ((n <= 2 && coefs <= 3 * n) || (n == 3 && coefs <= 10))) {
    // One polynomial source part.
    static constexpr int kParams1[] = {0, 1, 4};
    static constexpr int kParams2[] = {0, 1, 2, 4, 5, 7};
    r.type = msg_type(MSG_TYPE_POLYNOMIAL);
    r.connect(6, t[1]);
    r.connect(7, t[2]);
    for (size_t i = 0; i < 2 * n; i++) r.connect((int)i, t[5 + i]);
    for (size_t k = 0; k < coefs; k++) {
      // Slots follow the three-input order 1, x, y, z, xx, xy, xz, yy, yz, zz. Fewer inputs skip
      // the terms they lack, so with two inputs yy goes to slot 7. The coefficient limits above
      // keep k inside the tables.
      int param = n == 3 ? (int)k : (n == 1 ? kParams1[k] : kParams2[k]);
      r.set_value(param, value(t[first_coef + k]));
    }
    out.push_back(std::move(r));
    return true;
  }
  // A subcircuit of its own, built from the coefficients.
  r.type = "(MACRO):" + r.label;
  r.instance = true;
  r.poly = true;
  r.control = kPolyMacro;
  // The whole statement is kept for now; insert_sensing cuts it down to the coefficients.
  r.poly_text = line;
  r.connect(0, t[1]);
  r.connect(1, t[2]);
  for (size_t j = 0; j < n; j++) {
    if (by_current) {
      // Placeholder nets: the source name plus " 0" or " 1", which insert_sensing replaces with
      // the real sensing nets.
      r.connect(2 * (int)j + 2, t[5 + j] + " 0");
      r.connect(2 * (int)j + 3, t[5 + j] + " 1");
    } else {
      r.connect(2 * (int)j + 2, t[5 + 2 * j]);
      r.connect(2 * (int)j + 3, t[6 + 2 * j]);
    }
  }
  out.push_back(std::move(r));
  return true;
}

// Must run before expand_poly, which reads the poly_nodes and the shortened poly_text written
// here. No record is added, so the references into the list stay valid.
void Importer::insert_sensing(Records& records, LevelCounters& counters) {
  // The source's terminal 0 moves to a new net; the sensing input joins the
  // old net and the new one, in series with the source.
  auto sense = [&](const std::string& source, PartRecord& r, int t_in, int t_out) {
    for (PartRecord& v : records) {
      if (&v == &r || !iequal(v.label, source)) continue;
      const Connection* c = v.connection(0);
      // Copied before connect changes the connection. A source sensed twice forms a chain: the
      // first sensor spans the old net and CDV_0, the second CDV_0 and CDV_1, and the source ends
      // on CDV_1.
      std::string a = c ? c->net : std::string();
      std::string net = "CDV_" + std::to_string(counters.sensing++);
      v.connect(0, net);
      r.connect(t_in, a);
      r.connect(t_out, net);
      return;
    }
    sink_.report(MSG_NO_CONTROL_SOURCE, source);
  };
  for (PartRecord& r : records) {
    if (r.control.empty()) continue;
    if (r.control != kPolyMacro) {
      // Copied because control is cleared before the name is used.
      std::string source = r.control;
      r.control.clear();
      sense(source, r, 0, 1);
      continue;
    }
    Tokens t = tokenize(r.poly_text);
    char letter = upper(t[0][0]);
    bool by_current = current_controlled(letter);
    int highest = 0;
    // With outputs on 0 and 1 and a pair for each input, n inputs give 2n + 1.
    for (const Connection& c : r.connections) highest = std::max(highest, c.terminal);
    if (by_current) {
      for (int j = 2; j <= highest; j += 2) {
        const Connection* c = r.connection(j);
        if (!c || c->net.size() < 2 || c->net.compare(c->net.size() - 2, 2, " 0") != 0) continue;
        sense(c->net.substr(0, c->net.size() - 2), r, j, j + 1);
      }
    }
    // Finds translate_poly's first_coef again: two inputs give highest 5, hence 7 by current and 9
    // by voltage.
    size_t first = by_current ? (size_t)highest / 2 + 1 + 4 : (size_t)highest + 4;
    std::string coefs;
    for (size_t i = first; i < t.size(); i++) coefs += t[i] + " ";
    r.poly_text = coefs;
    r.poly_nodes.clear();
    for (int i = 0; i <= highest; i++) {
      const Connection* c = r.connection(i);
      assert(c && "a POLY terminal is missing");
      if (!c) continue;
      // The terminal number keeps node names distinct when terminals share a net: output and input
      // both across 3 and 0 give "X0_3 X1_0 X2_3 X3_0".
      r.poly_nodes += "X" + std::to_string(i) + "_" + c->net + " ";
    }
    r.control.clear();
  }
}

Records Importer::expand_poly(const PartRecord& source) {
  Records out;
  // Relies on the label still being the full element name, as translate_poly sets it.
  char letter = upper(source.label[0]);
  bool by_current = current_controlled(letter);
  Tokens nodes = tokenize(source.poly_nodes, " ");
  Tokens coefs = tokenize(source.poly_text, " ");
  // Two output nodes come first, then two for each input.
  size_t n = nodes.size() >= 2 ? (nodes.size() - 2) / 2 : 0;
  auto ground = [&](const std::string& net) {
    PartRecord g;
    g.type = msg_type(MSG_TYPE_GROUND);
    g.connect(0, net);
    out.push_back(std::move(g));
  };
  // Controlled sources: control + on 0, - on 1; output - on 2, + on 3.
  auto controlled = [&](std::string label, int type, double gain, const std::string& cp,
                        const std::string& cm, const std::string& op, const std::string& om) {
    PartRecord r;
    r.label = std::move(label);
    r.type = msg_type(type);
    r.set_value(0, gain);
    r.connect(0, cp);
    r.connect(1, cm);
    r.connect(3, op);
    r.connect(2, om);
    out.push_back(std::move(r));
  };
  for (size_t i = 0; i < n; i++) {
    std::string in_v = numbered("IN_V", (int)i), gin = numbered("GIN_", (int)i);
    // Each input is copied at gain 1 to a net referred to ground, so the products below need only
    // one net per input.
    controlled(numbered("SRC", (int)i), by_current ? MSG_TYPE_CCVS : MSG_TYPE_VCVS, 1,
               nodes[2 + 2 * i], nodes[3 + 2 * i], in_v, gin);
    ground(gin);
  }
  // The terms are stacked in series from this ground; chain is the top of the stack, carrying the
  // sum so far.
  std::string chain = "out_gr";
  ground(chain);
  // The products by degree, inputs non-decreasing: the SPICE order.
  std::vector<size_t> factors;
  // With two inputs the tuples run (), (0), (1), (0,0), (0,1), (1,1), (0,0,0).
  for (size_t s = 0; s < coefs.size() && n > 0; s++) {
    if (s > 0) {
      // The next tuple of inputs.
      size_t k = factors.size();
      while (k > 0 && factors[k - 1] == n - 1) k--;
      if (k == 0) {
        if (factors.size() >= kMaxPolyFactors) break;
        factors.assign(factors.size() + 1, 0);
      } else {
        size_t v = factors[k - 1] + 1;
        // Filling the tail with v keeps the tuple non-decreasing: with three inputs (0,2) is
        // followed by (1,1), not (1,0).
        for (size_t j = k - 1; j < factors.size(); j++) factors[j] = v;
      }
    }
    double c = value(coefs[s]);
    // Tested after the tuple has advanced, so a zero term adds no parts yet later coefficients
    // keep their products.
    if (coefs[s] == "0" || c == 0) continue;
    std::string term = numbered("TERM_", (int)s);
    if (s == 0) {
      PartRecord dc;
      dc.label = term;
      dc.type = msg_type(MSG_TYPE_DC_VOLTAGE);
      dc.connect(c > 0 ? 0 : 1, term);
      dc.connect(c > 0 ? 1 : 0, chain);
      dc.set_value(0, std::fabs(c));
      out.push_back(std::move(dc));
      chain = term;
      continue;
    }
    std::string product = numbered("IN_V", (int)factors[0]);
    // Degree d takes d - 1 multipliers, each output net named after its part: a squared single
    // input is Mx200, with IN_V_0 on both inputs.
    for (size_t f = 1; f < factors.size(); f++) {
      PartRecord m;
      m.label = "Mx" + std::to_string(s) + std::to_string(f - 1) + std::to_string(factors[f]);
      m.type = msg_type(MSG_TYPE_MULTIPLIER);
      m.connect(0, product);
      m.connect(1, numbered("IN_V", (int)factors[f]));
      m.connect(2, m.label);
      product = m.label;
      out.push_back(std::move(m));
    }
    std::string next = numbered("TN_", (int)s);
    // Raises next above chain by c times the product; the net named term is only the grounded side
    // of the control input.
    controlled(term, MSG_TYPE_VCVS, c, product, term, next, chain);
    ground(term);
    chain = next;
  }
  bool current_out = letter == 'F' || letter == 'G';
  // Drives the real output from the finished sum: as a current for F and G, as a voltage for E and
  // H.
  controlled("SRC_GEN", current_out ? MSG_TYPE_VCCS : MSG_TYPE_VCVS, 1, chain, "G_SRC_GEN",
             nodes.size() > 0 ? nodes[0] : "", nodes.size() > 1 ? nodes[1] : "");
  ground("G_SRC_GEN");
  return out;
}

}  // namespace spice
