// Element templates: patterns read from the template file, compiled into a
// graph of token nodes, and matched against element lines to fill a part
// record (label, type, model, nets and values).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converters/spicevyr/message_log.h"
#include "converters/spicevyr/part_record.h"
#include "converters/spicevyr/spice_value.h"
#include "converters/spicevyr/tokens.h"

namespace spice {

// The text of message n of the library's table ("" when there is none).
using MessageText = std::function<std::string(int n)>;

class Templates {
 public:
  Templates() = default;
  Templates(const Templates&) = delete;
  Templates& operator=(const Templates&) = delete;

  // Reads the templates of a template file's text (replacing any held).
  void load(std::string_view data, const MessageText& messages);
  size_t size() const { return heads_.size(); }

  // Matches an element line against the templates in file order: true when
  // one matched (or, failing that, one had set a type before it failed);
  // record then holds the translation.
  bool match(const std::vector<Tokens>& models, const Tokens& tokens, const Definitions& defs,
             const MessageText& messages, MessageLog& log, PartRecord& record) const;

 private:
  struct Node {
    std::string text;
    Node* child = nullptr;  // what follows when this one matched
    Node* next = nullptr;  // the next alternative
    bool branch = false;  // a group's entry: never matches itself
    bool pass = false;  // matches without taking a token
  };
  struct Seq {
    Node* first = nullptr;
    std::vector<Node**> tails;  // the slots the following node goes into
  };
  Node* make(std::string text);
  bool compile(const Tokens& pattern, size_t& pos, bool in_group, Seq& out);
  void add_template(const Tokens& pattern);

  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<Node*> heads_;
  friend class Matcher;
};

}  // namespace spice
