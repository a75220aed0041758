// The passes over a netlist: the .MODEL statements, the definitions
// (.PARAM, .FUNC, subcircuit parameter defaults, the statements for the
// instruments), and the circuit levels, each subcircuit defined before the
// level that uses it.
#include "converters/spicevyr/netlist_import.h"

#include <filesystem>
#include <new>

#include "converters/spicevyr/importer.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"

namespace spice {

namespace {

// Entries past a table's limit are dropped with one message for the whole import, and those
// already stored stay in use. Names, labels and model texts are cut to their limit instead.
constexpr size_t kMaxTableEntries = 98;  // parameters, functions
constexpr size_t kMaxDirectives = 99;
constexpr size_t kMaxName = 34;
constexpr size_t kMaxFuncArgs = 10;
constexpr size_t kMaxModel = 1023;
constexpr size_t kMaxLabel = 13;
constexpr size_t kMaxInstanceType = 16;  // "(MACRO):" and 8 characters
constexpr size_t kMaxSubcircuitName = kMaxInstanceType - 8;
constexpr int kMaxNesting = 50;  // subcircuits inside subcircuits

// The file name of an .INC or .INCLUDE statement: the text after the
// keyword, or what a pair of quotes holds.
std::string include_name(std::string_view s) {
  // Skipping to the first blank passes over .INC and .INCLUDE alike. In .INC "a b.lib" the closing
  // quote is at index 8, so the 7 characters a b.lib are taken. A quote that is never closed takes
  // the rest of the statement, and an unquoted name loses only its trailing blanks.
  size_t i = 0;
  while (i < s.size() && !is_blank(s[i])) i++;
  std::string_view rest = skip_blanks(s.substr(i));
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    size_t close = rest.find(rest[0], 1);
    return std::string(rest.substr(1, close == rest.npos ? rest.npos : close - 1));
  }
  size_t end = rest.find_last_not_of(" \t");
  return end == rest.npos ? std::string() : std::string(rest.substr(0, end + 1));
}

// The words that close a pin list: in .SUBCKT amp in out PARAMS: G=2 the pins are in and out.
bool ends_pins(std::string_view t) {
  return istarts(t, "TEXT:") || istarts(t, "OPTIONAL:") || istarts(t, "PARAMS:");
}

const char* family_model(std::string_view family) {
  if (iequal(family, "IO_LS")) return "TTL:LS";
  if (iequal(family, "IO_LS_OC")) return "TTL:LS_OC";
  if (iequal(family, "IO_HC")) return "CMOS:HC";
  if (iequal(family, "HC_OC")) return "CMOS:HC_OD";
  return "DEFAULT:ideal";
}

}  // namespace

// Hands take the statements in reading order, as if each .INC line were replaced by the text of
// its file; .INC statements themselves are not passed on. The reader closes a file when next
// returns false, so its level is free again when walk returns.
void Importer::walk(const std::string& file, int depth, bool loud, NetlistReader& reader,
                    const std::function<void(const std::string&)>& take) {
  // Included files have no title line: their first line is a statement.
  if (!reader.open(file, 0, depth == 0)) return;
  std::string s;
  while (reader.next(file, s)) {
    if (!istarts(s, ".INC")) {
      take(s);
      continue;
    }
    std::string name = include_name(s);
    // The netlist has depth 0, so includes may reach depth 3, which fills the reader's 4 levels. A
    // deeper one is passed over and the including file is read on.
    if (depth + 1 >= kMaxLevels || reader.full()) {
      if (loud) sink_.report(MSG_INCLUDE_TOO_DEEP, name);
      continue;
    }
    // Relative names are found beside the including file first.
    std::filesystem::path p(name);
    std::string resolved = name;
    if (!name.empty() && p.is_relative()) {
      std::string beside = (std::filesystem::path(file).parent_path() / p).lexically_normal();
      // Opened only to see whether it is there: the stream is dropped at once and walk opens the
      // file again. Otherwise the name is tried as written.
      if (files_.open(beside)) resolved = beside;
    }
    // Besides stopping a file that includes itself, directly or through others, this keeps open
    // names distinct, which the reader needs because it finds its files by name.
    if (reader.is_open(resolved)) {
      if (loud) sink_.report(MSG_INCLUDE_LOOP, name);
      continue;
    }
    walk(resolved, depth + 1, loud, reader, take);
  }
}

// Reads the whole netlist again from the start with a reader of its own and keeps the statements
// that kind asks for. Only the pass for the models is loud, so the other passes do not repeat its
// messages about files and lines.
std::vector<std::string> Importer::collect(Block kind, const std::string& name, bool loud) {
  NetlistReader reader(files_, loud ? &sink_ : nullptr);
  BlockState b;
  b.kind = kind;
  b.name = name;
  walk(path_, 0, loud, reader, [&](const std::string& s) {
    // The walk cannot be stopped from here, so once done is set the remaining statements are read
    // and ignored. The first matching subcircuit therefore wins over later ones of the same name.
    if (b.done) return;
    switch (b.kind) {
      case Block::Models:
        if (istarts(s, ".MODEL")) b.out.push_back(s);
        break;
      case Block::Top:
        if (istarts(s, ".SUBCKT")) b.inside = true;
        else if (istarts(s, ".ENDS")) b.inside = false;
        else if (!b.inside && s[0] != '.') b.out.push_back(s);
        break;
      case Block::FirstSubcircuit:
        if (istarts(s, ".SUBCKT")) {
          b.out.push_back(s);
          b.done = true;
        }
        break;
      case Block::Subcircuit:
        if (!b.inside) {
          Tokens t = tokenize(s);
          if (istarts(s, ".SUBCKT") && t.size() > 1 && iequal(t[1], b.name)) {
            b.inside = true;
            // The header line goes in first: build_subcircuit takes the pins from element 0 and
            // then removes it.
            b.out.push_back(s);
          }
        } else if (istarts(s, ".ENDS")) {
          b.done = true;
        } else if (s[0] != '.') {
          b.out.push_back(s);
        }
        break;
    }
  });
  return b.out;
}

void Importer::resolve_ako() {
  for (std::string& s : models_) {
    // Position 7 is just after ".MODEL ", where the model's name begins.
    size_t p = ifind(s, "AKO:", 7);
    while (p != std::string::npos) {
      size_t k = p + 4;
      while (k < s.size() && is_blank(s[k])) k++;
      size_t id_start = k;
      while (k < s.size() && (is_letter(s[k]) || is_digit(s[k]) || s[k] == '_')) k++;
      std::string id = s.substr(id_start, k - id_start);
      if (id.empty()) return;
      const std::string* base = nullptr;
      std::string_view base_rest;
      for (const std::string& m : models_) {
        std::string_view after = skip_blanks(std::string_view(m).substr(6));
        if (!istarts(after, id)) continue;
        size_t name_end = after.find_first_of(" \t(");
        base = &m;
        base_rest = name_end == after.npos ? std::string_view() : after.substr(name_end);
        break;
      }
      if (base) {
        // The base's text after its name replaces the AKO reference, and the model's own
        // parameters follow it. With .MODEL Q1 NPN (BF=100), the statement .MODEL Q2 AKO:Q1
        // (BF=50) gets NPN (BF=100) (BF=50) after its name. Models are changed in place, so a base
        // earlier in the list has had its own reference replaced by then.
        s = (s.substr(0, p) + std::string(base_rest) + s.substr(k)).substr(0, kMaxModel);
        break;
      }
      p = ifind(s, "AKO:", p + 4);
    }
  }
}

void Importer::add_params(std::string_view statement) {
  Tokens t = tokenize(statement);
  // Names and values alternate after the keyword: the tokens .PARAM, R, 1k, C, {2*R} give R as a
  // number and C as an expression. A last name without a value is left out.
  for (size_t i = 1; i + 1 < t.size(); i += 2) {
    if (defs_.params.size() >= kMaxTableEntries) {
      if (!said_params_) sink_.report(MSG_TOO_MANY_PARAMS, statement);
      said_params_ = true;
      return;
    }
    int kind = t[i + 1][0] == '{' ? PARAM_EXPRESSION : PARAM_NUMBER;
    defs_.params.push_back(Param{cut(t[i], kMaxName), kind, t[i + 1]});
  }
}

// Takes no notice of subcircuit bounds, so definitions and analysis statements written inside a
// subcircuit count for the whole netlist.
void Importer::definition_pass() {
  NetlistReader reader(files_, nullptr);
  walk(path_, 0, false, reader, [&](const std::string& s) {
    if (s[0] != '.') return;
    if (istarts(s, ".FUNC")) {
      Tokens t = tokenize(s);
      // Token 1 is the function's name, and the tokens from 2 up to the first one that opens with
      // a brace are its arguments. A body at index 4 means two arguments; no body at all, or more
      // than 10 arguments, rejects the statement.
      size_t body = 2;
      while (body < t.size() && t[body][0] != '{') body++;
      if (t.size() < 2 || body >= t.size() || body - 2 > kMaxFuncArgs) {
        sink_.report(MSG_BAD_FUNC, s);
      } else if (defs_.functions.size() >= kMaxTableEntries) {
        if (!said_funcs_) sink_.report(MSG_TOO_MANY_FUNCS, s);
        said_funcs_ = true;
      } else {
        Function f{cut(t[1], kMaxName), {}, t[body]};
        for (size_t a = 2; a < body; a++) f.args.push_back(cut(t[a], kMaxName));
        defs_.functions.push_back(std::move(f));
      }
    } else if (istarts(s, ".PARAM")) {
      add_params(s);
    } else if (istarts(s, ".SUBCKT")) {
      // The subcircuit's parameter defaults become global parameters.
      size_t p = ifind(s, "PARAMS:");
      if (p == std::string::npos) return;
      size_t text = ifind(s, "TEXT:", p);
      // The 7 is the length of PARAMS:, and the text stops before TEXT: when that follows. PARAMS:
      // G=10 TEXT: M=1 passes on only G=10.
      std::string params = ".PARAM " + s.substr(p + 7, text == s.npos ? s.npos : text - p - 7);
      add_params(params);
    } else if (istarts(s, ".MODEL") || istarts(s, ".ENDS")) {
      return;
    } else {
      if (istarts(s, ".TRAN")) {
        // A short .TRAN is left to the statement pass's message; the
        // definitions after it are still read.
        Tokens t = tokenize(s);
        if (t.size() >= 3) {
          // Set before the table limit is tested, so the times are taken even when the statement
          // itself no longer fits. A later .TRAN replaces them, and they outlast this import in
          // state_.
          state_.tstep = value(t[1]);
          state_.tstop = value(t[2]);
        }
      }
      if (directives_.size() >= kMaxDirectives) {
        if (!said_directives_) sink_.report(MSG_TOO_MANY_STATEMENTS, s);
        said_directives_ = true;
        return;
      }
      directives_.push_back(s);
    }
  });
}

// Gives each terminal on net 0 a ground symbol of its own, joined by a private net: with the
// counter at 3, two such terminals become Gd_3 and Gd_4. Records before from are left alone.
void Importer::add_grounds(Records& records, LevelCounters& counters, size_t from) {
  // Collected apart, because appending to records inside the loop could move the connections that
  // c refers to.
  Records grounds;
  for (size_t i = from; i < records.size(); i++) {
    for (Connection& c : records[i].connections) {
      if (c.net != "0") continue;
      PartRecord g;
      g.type = msg_type(MSG_TYPE_GROUND);
      c.net = "Gd_" + std::to_string(counters.ground++);
      g.connect(0, c.net);
      grounds.push_back(std::move(g));
    }
  }
  for (PartRecord& g : grounds) records.push_back(std::move(g));
}

// A connection's terminal comes in as a position in the pin list and leaves as the terminal number
// the sink gave that pin. With terminals {3, 1}, position 0 becomes 3, position 1 stays 1 and
// position 2 is dropped. An empty table leaves the connections as they are.
void Importer::map_pins(PartRecord& instance, const std::vector<int>& terminals) {
  if (terminals.empty()) return;
  std::vector<Connection> mapped;
  for (const Connection& c : instance.connections) {
    if (c.terminal < 0 || (size_t)c.terminal >= terminals.size()) continue;
    Connection m = c;
    m.terminal = terminals[(size_t)c.terminal];
    mapped.push_back(m);
  }
  instance.connections = std::move(mapped);
}

void Importer::build_instances(Records& records, int depth) {
  for (PartRecord& r : records) {
    if (!r.instance) continue;
    build_subcircuit(r, depth + 1);
    // Matters when the build failed and the type still holds the netlist's full name; a successful
    // build sets a type that fits.
    if (r.type.size() > kMaxInstanceType) r.type.resize(kMaxInstanceType);
  }
}

std::string Importer::program_name(const std::string& name) {
  // The program keeps 8 characters of a subcircuit's name: two names that
  // agree in those would make one subcircuit of two, so a later one gets a
  // name of its own.
  std::string n = name.substr(0, kMaxSubcircuitName);
  // After amplifier1 has taken amplifie, amplifier2 becomes amplif~1: the tail shortens the stem
  // so that the result stays within 8 characters.
  for (int i = 1; program_names_.count(n); i++) {
    std::string tail = "~" + std::to_string(i);
    n = name.substr(0, kMaxSubcircuitName - tail.size()) + tail;
  }
  program_names_.insert(n);
  return n;
}

bool Importer::build_subcircuit(PartRecord& instance, int depth) {
  std::string name = instance.poly ? instance.label : instance.type.substr(8);
  std::string key = to_upper(name);
  // Each subcircuit is defined once, under its name in capitals; further instances only get their
  // pins mapped and the name it was defined under.
  if (auto it = pin_maps_.find(key); it != pin_maps_.end()) {
    map_pins(instance, it->second);
    instance.type = "(MACRO):" + defined_names_[key];
    return true;
  }
  // building_ holds the subcircuits whose contents are being built at this moment, so finding the
  // key there means that this one contains itself, directly or through others.
  if (building_.count(key) || depth > kMaxNesting) {
    sink_.report(MSG_SUBCIRCUIT_LOOP, name);
    return false;
  }
  Records records;
  std::vector<std::string> pins;
  if (instance.poly) {
    records = expand_poly(instance);
    pins = tokenize(instance.poly_nodes, " ");
  } else {
    std::vector<std::string> lines = collect(Block::Subcircuit, name, false);
    if (lines.empty()) {
      sink_.report(MSG_SUBCIRCUIT_NOT_FOUND, name);
      return false;
    }
    Tokens head = tokenize(lines[0]);
    for (size_t i = 2; i < head.size() && !ends_pins(head[i]); i++) pins.push_back(head[i]);
    lines.erase(lines.begin());
    LevelCounters counters;
    building_.insert(key);
    records = translate(lines, counters);
    if (!records.empty()) {
      insert_sensing(records, counters);
      // Inner subcircuits are made and defined completely before emit starts on this one, so the
      // parts created between two definitions belong to one subcircuit.
      build_instances(records, depth);
    }
    building_.erase(key);
    if (records.empty()) {
      sink_.report(MSG_SUBCIRCUIT_EMPTY, name);
      return false;
    }
  }
  emit(records);
  const std::string made = program_name(name);
  std::vector<int> terminals = sink_.define_subcircuit(made, pins);
  pin_maps_[key] = terminals;
  defined_names_[key] = made;
  instance.type = "(MACRO):" + made;
  map_pins(instance, terminals);
  return true;
}

void Importer::emit(const Records& records) {
  for (const PartRecord& r : records) {
    PartId id = sink_.create_part(r);
    // The part is passed over with its connections and values, and the others are still made.
    if (id == kNoPart) {
      // An instance's subcircuit may be missing: said where it was looked for.
      if (r.type.find("(MACRO)") == std::string::npos) sink_.report(MSG_CANNOT_CREATE, r.type);
      continue;
    }
    for (const Connection& c : r.connections) sink_.connect(id, c.terminal, c.net);
    if (!r.family.empty()) {
      sink_.set_model(id, family_model(r.family));
    } else if (int kind = sink_.part_kind(id); !r.model.empty() && kind != 36 && kind != 37) {
      std::string model = cut(r.model, kMaxLabel);
      if (r.model.size() > kMaxLabel) sink_.report(MSG_MODEL_NAME_CUT, model);
      sink_.set_model(id, "spice:" + model);
    } else if (!iequal(r.type, "Oscil") && !iequal(r.type, "Bode")) {
      sink_.set_model(id, "");
    }
    for (const Value& v : r.values) sink_.set_value(id, v.param, v.value);
    if (!r.label.empty()) {
      std::string label = cut(r.label, kMaxLabel);
      if (r.label.size() > kMaxLabel) sink_.report(MSG_LABEL_CUT, label);
      sink_.set_label(id, label);
    }
  }
}

bool Importer::run(const std::string& path) {
  path_ = path;
  if (!templates_) sink_.report(MSG_TEMPLATE_FILE_MISSING, "SPICEVYR.TPL");
  // The order counts: references between models are replaced before the texts are split into
  // tokens, and all definitions are read before a circuit level is translated.
  models_ = collect(Block::Models, "", true);
  resolve_ako();
  for (const std::string& m : models_) model_tokens_.push_back(tokenize(m));
  definition_pass();

  std::vector<std::string> top = collect(Block::Top, "", false);
  if (top.empty()) {
    // A file of one subcircuit imports as one instance of it.
    std::vector<std::string> first = collect(Block::FirstSubcircuit, "", false);
    if (first.empty()) {
      sink_.report(MSG_NOTHING_TO_IMPORT, path);
      return false;
    }
    Tokens t = tokenize(first[0]);
    if (t.size() < 2) {
      sink_.report(MSG_NOTHING_TO_IMPORT, path);
      return false;
    }
    // An X line has its nodes first and the subcircuit's name last: .SUBCKT amp in out PARAMS: G=2
    // gives Xsub1 in out amp, with the pin names serving as nets.
    std::string line = "Xsub1 ";
    for (size_t i = 2; i < t.size() && !ends_pins(t[i]); i++) line += t[i] + " ";
    top.push_back(line + t[1]);
  }
  LevelCounters counters;
  Records records = translate(top, counters);
  if (records.empty()) {
    sink_.report(MSG_TOP_LEVEL_EMPTY, path);
    return false;
  }
  insert_sensing(records, counters);
  build_instances(records, 0);
  size_t before = records.size();
  add_instruments(records);
  // The instruments' ground terminals get ground symbols like the parts'.
  add_grounds(records, counters, before);
  emit(records);
  return true;
}

bool import_netlist(const std::string& path, FileSource& files, const Templates* templates,
                    ImportState& state, ImportSink& sink) {
  Importer importer(files, templates, state, sink);
  try {
    return importer.run(path);
  } catch (const std::bad_alloc&) {
    // Nothing is undone here: parts and subcircuits already handed to the sink stay there.
    sink.report(MSG_OUT_OF_MEMORY, path);
    return false;
  }
}

}  // namespace spice
