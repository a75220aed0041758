// Reading the help file and finding its topics.
#include "platform/help_file.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace {

// Turns the help text into a list of topics and looks topics up by context number or keyword.
// Loading reads the whole file and hands it to the line-by-line parser, which adds keywords and
// text to the topic opened last. The result is handed over only when the whole text is valid, so a
// failed load leaves the caller's object as it was. Lookups that find nothing fall back to the
// contents topic.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool starts_with_nocase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

// Null only when there are no topics, which a successful parse rules out. The pointer leads into
// the topics vector, so it is good only as long as the HelpFile lives unchanged.
const HelpTopic* HelpFile::contents() const {
  for (const HelpTopic& t : topics)
    if (t.context == 1) return &t;
  return topics.empty() ? nullptr : &topics.front();
}

const HelpTopic* HelpFile::by_context(long context) const {
  for (const HelpTopic& t : topics)
    if (t.context == context) return &t;
  return contents();
}

const HelpTopic* HelpFile::by_keyword(const std::string& key, bool partial) const {
  std::string k = trim(key);
  // An empty key goes straight to the contents; in a partial search it would otherwise match the
  // first keyword of all.
  if (!k.empty())
    for (const HelpTopic& t : topics)
      for (const std::string& w : t.keywords)
        if (partial ? starts_with_nocase(w, k) : strcasecmp(w.c_str(), k.c_str()) == 0) return &t;
  return contents();
}

bool help_parse(const std::string& text, HelpFile* out, std::string* error) {
  HelpFile f;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  bool keywords_allowed = false;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(n) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    n++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("@topic", 0) == 0) {
      std::string rest = trim(line.substr(6));
      char* end = nullptr;
      long ctx = strtol(rest.c_str(), &end, 10);
      // The number must end at a space or the line's end: "321 The multimeter" passes, "12abc"
      // does not. Negative numbers are refused.
      if (end == rest.c_str() || (*end && !isspace((unsigned char)*end)) || ctx < 0)
        return fail("@topic needs a context number");
      std::string title = trim(end);
      if (title.empty()) return fail("@topic needs a title");
      for (const HelpTopic& t : f.topics)
        if (t.context == ctx) return fail("context " + std::to_string(ctx) + " is given twice");
      f.topics.push_back(HelpTopic{ctx, title, {}, ""});
      keywords_allowed = true;
      continue;
    }
    if (line.rfind("@keywords", 0) == 0) {
      // Several @keywords lines in a row add up, and comments may stand between them, but any text
      // line, even a blank one, ends the place for them.
      if (!keywords_allowed) return fail("@keywords belongs right after its @topic");
      std::stringstream words(line.substr(9));
      std::string w;
      while (std::getline(words, w, ';'))
        if (!trim(w).empty()) f.topics.back().keywords.push_back(trim(w));
      continue;
    }
    if (line.rfind("@@", 0) == 0) line.erase(0, 1);
    else if (line.rfind("@", 0) == 0) return fail("unknown directive '" + trim(line) + "'");
    keywords_allowed = false;
    if (f.topics.empty()) {
      if (trim(line).empty()) continue;
      return fail("text before the first @topic");
    }
    std::string& body = f.topics.back().text;
    // Blank lines before the text are dropped and inner ones kept: "", "a", "", "b" gives
    // "a\n\nb". Blank lines at the end are cut after the loop.
    if (!body.empty() || !trim(line).empty()) body += (body.empty() ? "" : "\n") + line;
  }
  if (f.topics.empty()) return fail("the file has no topic");
  for (HelpTopic& t : f.topics)
    while (!t.text.empty() && (t.text.back() == '\n' || t.text.back() == ' ')) t.text.pop_back();
  *out = std::move(f);
  return true;
}

bool help_load(const char* path, HelpFile* out, std::string* error) {
  std::string name = path ? path : "";
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) {
    *error = name + ": cannot be read";
    return false;
  }
  std::string text;
  char buf[8192];
  size_t k;
  while ((k = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, k);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before the file is closed.
  bool bad = ferror(f);
  fclose(f);
  if (bad) {
    *error = name + ": cannot be read";
    return false;
  }
  std::string why;
  if (!help_parse(text, out, &why)) {
    *error = name + ": " + why;
    return false;
  }
  return true;
}
