// Readers that take the nets back out of each netlist layout, as the board
// tools would: net name to the "designator.pad" members.
#pragma once
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/converters/pcb_sexpr.h"

namespace pcb_test {

using Nets = std::map<std::string, std::set<std::string>>;

// Parses a written netlist back into a map from net name to its designator.pad members, so that
// different layouts can be compared in one form. read_nets picks the parser by writer number: 0
// goes through parse_sexpr, the rest work on lines and words. Where net names don't matter,
// groups_of reduces the result to the sets of members.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

inline std::string strip_amp(const std::string& s) {
  return s.size() && s[0] == '&' ? s.substr(1) : s;
}

inline Nets read_edif_nets(const std::string& text) {
  Nets nets;
  Sexpr doc = parse_sexpr(text);
  for (const Sexpr* net : doc.find_all("net")) {
    const std::string name = strip_amp(net->items.at(1).atom);
    for (const Sexpr* joined : net->children("joined"))
      for (const Sexpr* ref : joined->children("portRef")) {
        const Sexpr* inst = ref->child("instanceRef");
        nets[name].insert(strip_amp(inst->items.at(1).atom) + "." +
                          strip_amp(ref->items.at(1).atom));
      }
  }
  return nets;
}

// Writers 2 and 4: "(", the net name, one "D,P" or "D-P" line each, ")".
inline Nets read_bracket_nets(const std::string& text, char sep) {
  Nets nets;
  std::vector<std::string> l = lines_of(text);
  for (size_t i = 0; i < l.size(); i++) {
    if (l[i] != "(") continue;
    const std::string name = l.at(++i);
    for (i++; i < l.size() && l[i] != ")"; i++) {
      // Splitting at the last separator lets a designator contain one itself: R-1-2 with a dash
      // becomes R-1.2.
      const size_t at = l[i].rfind(sep);
      nets[name].insert(l[i].substr(0, at) + "." + l[i].substr(at + 1));
    }
  }
  return nets;
}

inline std::vector<std::string> quoted(const std::string& line) {
  std::vector<std::string> out;
  for (size_t i = line.find('\''); i != std::string::npos; i = line.find('\'', i + 1)) {
    const size_t close = line.find('\'', i + 1);
    out.push_back(line.substr(i + 1, close - i - 1));
    // Moving on to the closing quote keeps it from being taken as the next opening one.
    i = close;
  }
  return out;
}

// Writers 7 and 8 have their nets in the second file, and the others are read from the first. An
// unknown writer gives an empty map.
inline Nets read_nets(int writer, const std::string& first, const std::string& second) {
  Nets nets;
  switch (writer) {
    case 0: return read_edif_nets(first);
    case 1:
      for (const std::string& l : lines_of(first)) {
        std::vector<std::string> w = words_of(l);
        if (w.size() == 3) nets[w[0]].insert(w[1] + "." + w[2]);
      }
      break;
    case 2: return read_bracket_nets(first, ',');
    case 4: return read_bracket_nets(first, '-');
    case 3: {
      std::string net;
      for (const std::string& l : lines_of(first)) {
        std::vector<std::string> q = quoted(l);
        // A SIGNAL line holds the net name and its first member; dropping the name leaves the same
        // two words that a continuation line has.
        if (l.rfind("SIGNAL", 0) == 0 && q.size() == 3) net = q[0], q.erase(q.begin());
        else if (l.rfind("\t\t", 0) != 0 || q.size() != 2) continue;
        nets[net].insert(q[0] + "." + q[1]);
      }
      break;
    }
    case 5: {
      std::string net;
      bool in_nets = false;
      for (const std::string& l : lines_of(first)) {
        std::vector<std::string> w = words_of(l);
        if (l == "*NET*") in_nets = true;
        // Text before *NET* is skipped, since its words would otherwise be filed as members of a
        // net with no name.
        if (!in_nets || w.empty() || l == "*NET*" || l == "*END") continue;
        if (w[0] == "*SIGNAL*") {
          net = w.at(1);
          continue;
        }
        for (const std::string& x : w) nets[net].insert(x);
      }
      break;
    }
    case 6: {
      std::vector<std::string> l = lines_of(first);
      size_t i = 0;
      while (i < l.size() && l[i].rfind("*NETLIST,", 0) != 0) i++;
      for (i++; i < l.size(); i++) {
        if (l[i].empty()) continue;
        const size_t comma = l[i].find(',');
        const std::string name = l[i].substr(0, comma);
        const int count = std::stoi(l[i].substr(comma + 1));
        // The inner loop steps i itself and leaves it on the net's last member, so the outer i++
        // lands on the next name,count line.
        for (int k = 0; k < count; k++) {
          const std::string& e = l.at(++i);
          const size_t a = e.find(",PS,");
          nets[name].insert(e.substr(0, a) + "." + e.substr(a + 4));
        }
      }
      break;
    }
    case 7:
      for (const std::string& l : lines_of(second)) {
        if (l.empty() || l[0] != '/') continue;
        std::vector<std::string> w = words_of(l.substr(1));
        for (size_t k = 1; k < w.size(); k++) {
          // For R1(2) the bracket is at 2 and the length is 5, so the pad is 5 - 2 - 2 = 1
          // character long and the member becomes R1.2.
          const size_t open = w[k].find('(');
          nets[w[0]].insert(w[k].substr(0, open) + "." +
                            w[k].substr(open + 1, w[k].size() - open - 2));
        }
      }
      break;
    case 8: {
      std::string net;
      for (const std::string& l : lines_of(second)) {
        if (l.rfind("* ", 0) == 0) {
          net = l.substr(2);
          continue;
        }
        if (l.empty() || l[0] == '+' || l[0] == '=') continue;
        for (const std::string& x : words_of(l)) {
          const std::string item = x.substr(0, x.size() - 1);  // without its ","
          // R1-2, has lost its comma by now and splits at the last dash into R1.2.
          const size_t dash = item.rfind('-');
          nets[net].insert(item.substr(0, dash) + "." + item.substr(dash + 1));
        }
      }
      break;
    }
  }
  return nets;
}

// Gives the same form as Circuit::expected_nets, which has no net names, so the two can be
// compared directly.
inline std::set<std::set<std::string>> groups_of(const Nets& nets) {
  std::set<std::set<std::string>> out;
  for (auto& [n, g] : nets) out.insert(g);
  return out;
}

}  // namespace pcb_test
