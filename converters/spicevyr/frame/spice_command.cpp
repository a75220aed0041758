/*
 * Runs a netlist import from the dialogs or from the exported function, both through
 * import_into_circuit. That function imports twice: first into CheckSink with a copy of the saved
 * state, then, if this succeeds and the open circuit may be closed, into HostSink with the real
 * state. Messages gather in the common error list, which both entry points clear before they start
 * and read at the end.
 */
#include "converters/spicevyr/frame/spice_command.h"

#include <ctime>
#include <string>

#include "converters/common/converter_frame.h"
#include "converters/spicevyr/frame/host_sink.h"
#include "converters/spicevyr/netlist_import.h"
#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/templates.h"

const ConverterMessages converter_messages = {113, spice::MSG_MORE_ERRORS, 82, 83, 2046, 70};

namespace spice {

namespace {

constexpr const char* kTemplateFile = "SPICEVYR.TPL";

// The program keeps the last import's .TRAN values and print letters.
ImportState g_state;

// Runs the import without touching the program: true when it would make
// the circuit; its messages are kept.
class CheckSink : public ImportSink {
 public:
  // Held back because they are needed only if the trial fails. After a good trial they are
  // dropped, and the real run reports its own.
  std::vector<std::pair<int, std::string>> messages;
  std::string message_text(int n) override { return ext_msg(n); }
  void report(int number, std::string_view text) override {
    messages.emplace_back(number, std::string(text));
  }
  PartId create_part(const PartRecord&) override { return next_++; }
  int part_kind(PartId) override { return 0; }
  void connect(PartId, int, const std::string&) override {}
  void set_model(PartId, const std::string&) override {}
  void set_value(PartId, int, double) override {}
  void set_label(PartId, const std::string&) override {}
  std::vector<int> define_subcircuit(const std::string&,
                                     const std::vector<std::string>& pins) override {
    // Gives pin i terminal i, since the import expects one terminal for each pin and takes an
    // empty list as a failure.
    std::vector<int> t;
    for (size_t i = 0; i < pins.size(); i++) t.push_back((int)i);
    return t;
  }
  void set_global(int, double) override {}

 private:
  PartId next_ = 0;
};

// The file name without folder and last extension: "work/amp.v2.cir" gives "amp.v2".
std::string title_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A choice of a list box: the index, -1 when cancelled.
int choose(int title, int prompt, std::vector<int> items, int initial) {
  std::vector<void*> texts;
  for (int n : items) texts.push_back(const_cast<char*>(ext_msg(n)));
  // The list carries no count; the null entry marks its end.
  texts.push_back(nullptr);
  return VyrListBoxSelectExt(ext_msg(title), ext_msg(prompt), ext_msg(80), ext_msg(81),
                             texts.data(), initial, nullptr, 40, 6, nullptr);
}

// False as soon as one box is cancelled, and the caller then imports nothing. *s may already have
// been reset to the defaults by then.
bool ask_layout(LayoutSettings* s) {
  int placement = choose(87, 84, {85, 86}, 0);
  if (placement < 0) return false;
  *s = LayoutSettings{};
  if (placement == 0) return true;
  // Each array runs parallel to the items of its box, so both must be reordered together.
  // Accepting every initial choice gives method 3, effort 30, spacing 1.0 and style 1.
  const int methods[] = {3, 2, 1}, efforts[] = {8, 30, 100}, styles[] = {1, 2};
  const double spacings[] = {0.5, 0.75, 1.0, 1.5, 3.0};
  int m = choose(87, 88, {91, 90, 89}, 0);
  if (m < 0) return false;
  int e = choose(92, 93, {94, 95, 96}, 1);
  if (e < 0) return false;
  int sp = choose(97, 98, {99, 100, 101, 102, 103}, 2);
  if (sp < 0) return false;
  int st = choose(104, 105, {106, 107}, 0);
  if (st < 0) return false;
  *s = {methods[m], efforts[e], spacings[sp], styles[st]};
  return true;
}

bool clear_by_host(const std::string& title) { return VyrClearWS(title.c_str()) != 0; }

}  // namespace

bool import_into_circuit(const std::string& path, const LayoutSettings& settings, unsigned seed,
                         bool (*clear)(const std::string& title)) {
  std::string text;
  Templates templates;
  const bool have = read_resource(kTemplateFile, &text);
  if (have) templates.load(text, [](int n) { return std::string(ext_msg(n)); });
  DiskFiles disk;
  // A trial run first: the open circuit stays as it is unless the netlist
  // imports.
  CheckSink check;
  // The import may change the state, so the trial works on a copy: a failed import leaves g_state
  // as it was, and the real run starts from the same values.
  ImportState trial = g_state;
  if (!import_netlist(path, disk, have ? &templates : nullptr, trial, check)) {
    // The finished text goes in as an argument, so a "%" from the netlist is not read as a format.
    for (auto& [n, subject] : check.messages)
      add_error(nullptr, "%s", format_message(ext_msg(n), subject).c_str());
    return false;
  }
  // Asked only after a good trial. A null clear skips the step and leaves the circuit as it is.
  if (clear && !clear(title_of(path))) return false;
  Layout layout(seed);
  layout.set(settings);
  HostSink sink(layout);
  bool ok = import_netlist(path, disk, have ? &templates : nullptr, g_state, sink);
  // Called even when the second run fails, so that the parts it did create are still laid out.
  sink.finish();
  return ok;
}

}  // namespace spice

void converter_command() {
  clear_errors();
  char path[260] = {};
  std::string filter = std::string(ext_msg(77)) + "|" + ext_msg(79) + "|" + ext_msg(78) + "|*.*";
  VyrFileLoad(path, ext_msg(76), "", "", "", filter.c_str(), ext_msg(79));
  spice::LayoutSettings settings;
  // An empty path skips both the layout questions and the import; show_errors runs in either case.
  if (path[0] && spice::ask_layout(&settings))
    spice::import_into_circuit(path, settings, (unsigned)std::time(nullptr), spice::clear_by_host);
  show_errors();
}

extern "C" VYR_EXPORT int32_t spicevyr_import_file(const char* path, uint32_t seed,
                                                   void (*message)(const char* text)) {
  if (!path) return 0;
  clear_errors();
  // No clear function is passed, so the caller has to provide an empty circuit.
  const bool ok = spice::import_into_circuit(path, spice::LayoutSettings{}, seed, nullptr);
  for (int i = 0; i < error_count(); i++)
    if (message && error_text(i)) message(error_text(i));
  // The list is emptied once the callbacks are done, so message should copy a text it wants to
  // keep.
  clear_errors();
  return ok ? 1 : 0;
}
