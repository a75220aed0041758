// A small reader of bracketed text for the EDIF checks: atoms and quoted
// strings inside nested lists; unbalanced brackets are an error.
#pragma once
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcb_test {

// Holds bracketed text as a tree and finds lists in it by their first word. parse_sexpr builds the
// tree by recursive descent and throws std::runtime_error on malformed text; the search methods
// then walk it. They return pointers into the tree, so the parsed document has to outlive them and
// stay unchanged.
struct Sexpr {
  std::string atom;  // an atom or string (items empty)
  bool is_list = false;
  std::vector<Sexpr> items;

  const std::string& head() const {
    // head() returns a reference, so the empty result needs an object that outlives the call.
    static const std::string none;
    return is_list && !items.empty() && !items[0].is_list ? items[0].atom : none;
  }
  std::vector<const Sexpr*> children(const std::string& name) const {
    std::vector<const Sexpr*> out;
    for (const Sexpr& s : items)
      if (s.head() == name) out.push_back(&s);
    return out;
  }
  const Sexpr* child(const std::string& name) const {
    for (const Sexpr& s : items)
      if (s.head() == name) return &s;
    return nullptr;
  }
  // Every list of that head, at any depth.
  void collect(const std::string& name, std::vector<const Sexpr*>* out) const {
    if (head() == name) out->push_back(this);
    for (const Sexpr& s : items) s.collect(name, out);
  }
  std::vector<const Sexpr*> find_all(const std::string& name) const {
    std::vector<const Sexpr*> out;
    collect(name, &out);
    return out;
  }
};

inline Sexpr parse_sexpr(const std::string& text) {
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
  };
  // A std::function, because the lambda calls itself for nested lists. Each successful call leaves
  // i just past the item it read.
  std::function<Sexpr()> item = [&]() -> Sexpr {
    skip();
    if (i >= text.size()) throw std::runtime_error("unexpected end");
    Sexpr s;
    if (text[i] == '(') {
      s.is_list = true;
      i++;
      // Skipping blanks before each test lets a bracket after a space or line break still end the
      // list.
      for (skip(); i < text.size() && text[i] != ')'; skip()) s.items.push_back(item());
      if (i >= text.size()) throw std::runtime_error("unclosed bracket");
      i++;
    } else if (text[i] == ')') {
      throw std::runtime_error("unopened bracket");
    } else if (text[i] == '"') {
      // A string ends at the very next quote; there are no escapes.
      const size_t close = text.find('"', i + 1);
      if (close == std::string::npos) throw std::runtime_error("unclosed string");
      s.atom = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
             text[i] != '(' && text[i] != ')')
        i++;
      s.atom = text.substr(start, i - start);
    }
    return s;
  };
  Sexpr doc = item();
  skip();
  if (i != text.size()) throw std::runtime_error("text after the document");
  return doc;
}

}  // namespace pcb_test
