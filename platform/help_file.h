// The program's help file: topics with context numbers, titles, keywords
// and text, in a readable form (data/wvyr.hlp).
//
//   # a comment line
//   @topic 321 The multimeter        a topic: its context number and title
//   @keywords multimeter; meter      optional, right after @topic
//   text lines ...                   the topic's text, up to the next @topic;
//                                    a line beginning with "@@" stands for "@"
//
// Context number 1 is the contents: it is shown for what is not found.
#pragma once
#include <string>
#include <vector>

struct HelpTopic {
  long context = 0;
  std::string title;
  std::vector<std::string> keywords;  // as written
  std::string text;  // lines joined with '\n'
};

struct HelpFile {
  std::vector<HelpTopic> topics;
  // The topic of a context number, the contents (1, else the first topic)
  // for an unknown one.
  const HelpTopic* by_context(long context) const;
  const HelpTopic* contents() const;
  // By keyword, without regard to case: the whole keyword, or (partial) a
  // keyword beginning with it. The contents when none matches.
  const HelpTopic* by_keyword(const std::string& key, bool partial) const;
};

// Parses a help text; false and "line N: why" on a fault.
bool help_parse(const std::string& text, HelpFile* out, std::string* error);
// Reads and parses a help file; false and a message naming the file.
bool help_load(const char* path, HelpFile* out, std::string* error);
