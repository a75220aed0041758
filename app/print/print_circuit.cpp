// The sections of a printed circuit and the job around them.
#include "app/print/print_circuit.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/files/circuit_records.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/print/parts_list.h"
#include "app/print/print_dialog.h"
#include "engine/analysis/sim_host.h"
#include "gprim/core/no_memory.h"
#include "gprim/core/object.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/std_box.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/draw/rect.h"
#include "gprim/print/print.h"
#include "gprim/startup/startup_state.h"

namespace {

constexpr int MSG_DATE_FORMAT = 42;
constexpr int MSG_LIBRARY = 151;
constexpr int MSG_DESCRIPTION = 157;
constexpr int MSG_CIRCUIT = 178;
constexpr int MSG_UNTITLED = 158;
constexpr int MSG_MODEL = 165;
constexpr int MSG_PARTS = 195;
constexpr int MSG_SUBCIRCUITS = 197;
constexpr int MSG_INSTRUMENTS = 209;
constexpr int MSG_LABELS = 220;
constexpr int MSG_OPTIONS = 191;
constexpr int MSG_OPTIONS_FIRST_LABEL = 233;
constexpr int MSG_NOTHING_TO_PRINT = 291;
constexpr int MSG_PAGE = 634;
constexpr int MSG_CONVERTER = 204;
constexpr int MSG_SCOPE_DATA = 724;
// Passed to instrument_print directly, without going through instrument_print_section, when both
// converter parts are chosen.
constexpr int CONVERTER_BOTH_SECTION = 10;  // app_services.instrument_print

constexpr int DATE_MAX = 50;
// The page's edges move in by this much on either side (hundredths of an inch).
constexpr int PRINT_EDGE_INSET = 75;
// The description pane of the preview: as wide as a page of text.
constexpr int DESCRIPTION_PREVIEW_W = 640, DESCRIPTION_LINE_H = 12;
// Columns of the list rows and of the model rows (hundredths of an inch).
constexpr int COL_COUNT = 20, COL_NAME = 150, COL_VALUES = 450;
constexpr int COL_ROW_LABEL = 100, COL_ROW_VALUE = 520, COL_ROW_UNIT = 590;
constexpr int COL_OPTION_TEXT = 25;
constexpr size_t LABEL_MAX = 39, NAME_MAX = 35, VALUES_MAX = 79;

// Indexed by tolerance_choice, so the order must match the rows of the analysis options dialog.
constexpr const char* tolerance_texts[] = {"10 %",   "1 %",    "0.1 %",  "0.01 %",
                                           "1e-3 %", "1e-4 %", "1e-5 %", "1e-6 %",
                                           "1e-7 %", "1e-8 %", "1e-9 %"};

// True while print_circuit is at work; a second call made during the job returns 0 at once.
bool printing = false;
// Filled once per job, so everything that reads it through print_date_text gets the same moment,
// however long the printing takes.
char date_text[DATE_MAX + 1] = "";

std::string text(int n) {
  const char* t = program_text(n);
  return t ? t : "";
}

// Counts bytes, not the printed width; it keeps a long text from running far into the next column.
std::string cut(const std::string& s, size_t max) { return s.size() > max ? s.substr(0, max) : s; }

const char* description() {
  const char* d = app_services.description_text ? app_services.description_text() : nullptr;
  return d ? d : "";
}

// An empty title is treated like a missing one, so the header and the job name have the untitled
// text to fall back on.
std::string circuit_title() {
  const char* t = app_services.circuit_title ? app_services.circuit_title() : nullptr;
  return t && t[0] ? t : text(MSG_UNTITLED);
}

// The format comes from the message texts, so the compiler cannot check it. With no format or no
// local time the date stays empty.
void make_date_text() {
  std::string format = text(MSG_DATE_FORMAT);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  date_text[0] = 0;
  if (format.empty() || !localtime_r(&now, &local)) return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // strftime returns 0 when the result does not fit and then leaves the buffer's contents
  // undefined, so it is emptied.
  if (!std::strftime(date_text, sizeof date_text, format.c_str(), &local)) date_text[0] = 0;
#pragma GCC diagnostic pop
}

// The union of the shown elements' bounds, clipped to the window; false
// when there is none.
bool elements_bounds(Area* window, Rect* out) {
  bool any = false;
  Rect all{};
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a) || (a->flags & A_HIDDEN)) continue;
    const Rect& b = static_cast<Element*>(a)->bounds;
    // The first element starts the union by plain copy; joining it with the zero rectangle could
    // stretch the picture to the window's origin.
    if (any) r_union(&all, &b, &all);
    else all = b;
    any = true;
  }
  // The window's own rectangle is taken from 0,0 because the elements' bounds are in its
  // coordinates, not in its parent's.
  Rect own = {0, 0, window->rect.w, window->rect.h};
  return any && r_common(&own, &all, out);
}

// A window without visible elements counts as success, so the job continues with its other
// sections.
int print_window_picture(Area* window, const char* caption) {
  Rect part;
  if (!elements_bounds(window, &part)) return 1;
  return print_area_captioned(window, &part, 0, caption);
}

// Three columns of one row; 0 when output stopped.
int print_row(const std::string& first, const std::string& name, const std::string& values) {
  // The first two calls pass 0 to stay on the line and the last passes 1 to end it. The && chain
  // stops at the first failure, and print_sections carries that up to the abort.
  return print_text(first.c_str(), PRINT_LEFT, 0, COL_COUNT) &&
         print_text(cut(name, NAME_MAX).c_str(), PRINT_LEFT, 0, COL_NAME) &&
         print_text(cut(values, VALUES_MAX).c_str(), PRINT_LEFT, 1, COL_VALUES);
}

// An empty list prints no heading and is no failure. Subcircuit rows have a count and a name but
// an empty values column, as their part is NULL.
int print_parts(const std::vector<PartsEntry>& parts) {
  if (parts.empty()) return 1;
  if (!print_underlined(text(MSG_PARTS).c_str())) return 0;
  for (const PartsEntry& e : parts)
    if (!print_row(std::to_string(e.count), e.name, part_values_text(e.part))) return 0;
  return 1;
}

// Same layout as the parts list, with the label in the place of the count.
int print_labels(const std::vector<PartsEntry>& labels) {
  if (labels.empty()) return 1;
  if (!print_underlined(text(MSG_LABELS).c_str())) return 0;
  for (const PartsEntry& e : labels)
    if (!print_row(cut(e.label, LABEL_MAX), e.name, part_values_text(e.part))) return 0;
  return 1;
}

// Needs a named model: print_models calls it only for entries with list_model set, which
// mark_models sets for no others.
int print_model(const PartsEntry& e) {
  const ModelRec* m = e.model;
  // A model without a library still gets its heading, with an empty name between the quotes.
  const ModelFile* library = model_library(m->library);
  std::string heading = e.name + " " + text(MSG_MODEL) + " \"" + m->name + "\"  " +
                        text(MSG_LIBRARY) + " \"" + (library ? library->name : "") + "\"";
  if (!print_underlined(heading.c_str())) return 0;
  const ParamBlock* block = get_kind_params(m->kind);
  for (int i = 0; block && i < block->count; i++) {
    const ParamRow& row = block->rows[i];
    if (row.flags & PF_HIDDEN) continue;
    char value[32];
    // Three significant digits, right-aligned in nine characters: 4700 prints as "  4.7e+03".
    std::snprintf(value, sizeof value, "%9.3g", get_param_value(m, i));
    if (!print_text(text(row.label).c_str(), PRINT_LEFT, 0, COL_ROW_LABEL) ||
        !print_text(value, PRINT_LEFT, 0, COL_ROW_VALUE) ||
        !print_text(row.unit_symbol ? text(row.unit_symbol).c_str() : "", PRINT_LEFT, 1,
                    COL_ROW_UNIT))
      return 0;
  }
  return 1;
}

// Takes the parts list, not a list of its own: list_model already picks each model of the same
// kind and name once.
int print_models(const std::vector<PartsEntry>& parts) {
  for (const PartsEntry& e : parts)
    if (e.list_model && !print_model(e)) return 0;
  return 1;
}

// The description's picture in the preview: its lines in the toolkit font.
void draw_description(Area* area, void* value) {
  Font* font = g_toolkit_font;
  if (!font) return;
  const std::string all = static_cast<const char*>(value);
  // y grows upwards, so the first line sits one line height below the top. Three lines of height
  // 12 make an area of 36 and are drawn at 24, 12 and 0.
  int y = area->rect.h - font->height;
  // at may equal the length, so that an empty last line still takes its place; the step to end + 1
  // after it ends the loop.
  for (size_t at = 0; at <= all.size() && y >= 0; y -= font->height) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    a_text(area, 0, y, font, all.data() + at, int(end - at), PEN_FG);
    at = end + 1;
  }
}

int print_description(const char* text_crlf) {
  if (!text_crlf[0]) return 1;
  // The description's CR LF line ends are the printer's line feeds.
  std::string lines_text;
  for (const char* p = text_crlf; *p; p++)
    if (*p != '\r') lines_text += *p;
  const char* desc = lines_text.c_str();
  if (print_previewing()) {
    // One line more than there are line feeds, the same count that draw_description steps through,
    // so the last line lands at the bottom of the picture.
    int lines = 1;
    for (const char* p = desc; *p; p++) lines += *p == '\n';
    const int h = lines * (g_toolkit_font ? g_toolkit_font->height : DESCRIPTION_LINE_H);
    // The cast only fits the callback's void* parameter; draw_description copies the text and does
    // not change it.
    return print_picture(DESCRIPTION_PREVIEW_W, h, const_cast<char*>(desc),
                         text(MSG_DESCRIPTION).c_str(), draw_description);
  }
  // On the real output the printer lays out the text itself, justified, instead of taking a
  // picture.
  return print_underlined(text(MSG_DESCRIPTION).c_str()) && print_text(desc, PRINT_JUSTIFY, 1, 0);
}

// Every definition the window's instances use, once, depth first.
int print_definitions(Area* window, std::set<Area*>& printed, int depth) {
  // Without the subcircuit services there is nothing to follow, which counts as success rather
  // than as a failed job.
  if (!window || depth > RECORD_NESTING_MAX || !app_services.is_subcircuit_instance ||
      !app_services.instance_definition)
    return 1;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_element(a) || !app_services.is_subcircuit_instance(static_cast<Element*>(a))) continue;
    const char* name = nullptr;
    Area* definition = app_services.instance_definition(static_cast<Element*>(a), &name);
    // The definition is entered in the set before its own contents are visited. That prints a
    // shared definition once and also stops one that contains itself.
    if (!definition || !printed.insert(definition).second) continue;
    if (!print_advance(2) || !print_window_picture(definition, name ? name : "") ||
        !print_advance(2) || !print_definitions(definition, printed, depth + 1))
      return 0;
  }
  return 1;
}

// Returns 0 when the service is absent, which ends the whole job, unlike an empty list.
int print_instrument(int section) {
  return app_services.instrument_print &&
         app_services.instrument_print(instrument_print_section(section), 1);
}

// The message numbers passed here are the identifiers of the same boxes in the analysis options
// dialog, so the paper and the dialog show the same words.
int option_line(int on, int message) {
  return print_text(on ? "[X]" : "[  ]", PRINT_LEFT, 0, 0) &&
         print_text(text(message).c_str(), PRINT_LEFT, 1, COL_OPTION_TEXT);
}

// The format must take a string first and then exactly a T: "%s %d" for an int, "%s %ld" for a
// long. The compiler's check is off here, so a mismatch would go unnoticed.
template <typename T>
int value_line(const char* format, int message, T value) {
  char line[200];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(line, sizeof line, format, text(message).c_str(), value);
#pragma GCC diagnostic pop
  return print_text(line, PRINT_LEFT, 1, 0);
}

// The chosen sections in their order; 0 when one failed.
int print_sections(Area* window, const char* desc, const int chosen[]) {
  // Tells whether an earlier section was handled; only the scope data at the end depends on it.
  bool printed = false;
  if (chosen[PS_CIRCUIT]) {
    const std::string caption = text(MSG_CIRCUIT);
    // Only the preview gets a caption for the circuit; on the real output it is left out.
    if (!print_window_picture(window, print_previewing() ? caption.c_str() : nullptr)) return 0;
    printed = true;
  }
  if (chosen[PS_DESCRIPTION] || chosen[PS_PARTS] || chosen[PS_LABELS] || chosen[PS_MODELS]) {
    // Built once for all four sections, so the rows and the model marks come from the same walk of
    // the window.
    PartsLists lists = build_parts_lists(window);
    if ((chosen[PS_DESCRIPTION] && !print_description(desc)) ||
        (chosen[PS_PARTS] && !print_parts(lists.parts)) ||
        (chosen[PS_LABELS] && !print_labels(lists.labels)) ||
        (chosen[PS_MODELS] && !print_models(lists.parts)))
      return 0;
    printed = true;
  }
  if (chosen[PS_SUBCIRCUITS]) {
    print_status(text(MSG_SUBCIRCUITS).c_str());
    // Shared by the whole recursion, so a definition used at several levels still appears only
    // once.
    std::set<Area*> done;
    if (!print_definitions(window, done, 0)) return 0;
    printed = true;
  }
  // The status text is given once, before the first chosen instrument, and not at all when none is
  // chosen.
  bool status_shown = false;
  // Relies on the instrument sections having consecutive numbers from PS_MULTIMETER to
  // PS_LOGIC_ANALYZER.
  for (int s = PS_MULTIMETER; s <= PS_LOGIC_ANALYZER; s++) {
    if (!chosen[s]) continue;
    if (!status_shown) print_status(text(MSG_INSTRUMENTS).c_str());
    status_shown = true;
    if (!print_instrument(s)) return 0;
    printed = true;
  }
  if (chosen[PS_OPTIONS]) {
    if (!print_analysis_options()) return 0;
    printed = true;
  }
  if (chosen[PS_CONVERTER_FIRST] || chosen[PS_CONVERTER_SECOND]) {
    print_status(text(MSG_CONVERTER).c_str());
    // Both parts are laid out together (the converter decides their order).
    if (chosen[PS_CONVERTER_FIRST] && chosen[PS_CONVERTER_SECOND]) {
      if (!app_services.instrument_print ||
          !app_services.instrument_print(CONVERTER_BOTH_SECTION, 1))
        return 0;
    } else if ((chosen[PS_CONVERTER_FIRST] && !print_instrument(PS_CONVERTER_FIRST)) ||
               (chosen[PS_CONVERTER_SECOND] && !print_instrument(PS_CONVERTER_SECOND))) {
      return 0;
    }
    printed = true;
  }
  if (chosen[PS_SCOPE_DATA]) {
    print_status(text(MSG_SCOPE_DATA).c_str());
    // The scope data starts on a new page only after an earlier section; alone, it uses the first
    // page instead of leaving it blank.
    if ((printed && !print_new_page()) || !print_instrument(PS_SCOPE_DATA)) return 0;
  }
  return 1;
}

// The dialog, made and freed around the job; its answer and choices.
struct PrintDialog {
  Dlog* dialog = nullptr;
  // Frees the dialog on every way out of print_circuit, including the early returns and a
  // NoMemory.
  ~PrintDialog() {
    if (dialog) o_free(dialog);
  }
};

}  // namespace

const char* print_date_text() { return date_text; }

// The title and the page number share one line: the title passes 0 and stays on it, the number
// passes 1 and ends it. "%-2d" pads a single digit on the right, so page 3 gives "3 ".
void print_page_header() {
  std::string page = text(MSG_PAGE);
  char number[64];
  std::snprintf(number, sizeof number, "%s %-2d", page.c_str(), print_page_number());
  print_text(circuit_title().c_str(), PRINT_LEFT, 0, 0);
  print_text(number, PRINT_RIGHT, 1, 0);
  print_rule();
  print_advance(2);
}

void install_page_header() { print_set_header(print_page_header); }

int print_analysis_options() {
  const SimSettings& s = sim_host().settings;
  int choice = s.tolerance_choice;
  // An index outside the table falls back to its first text, so a damaged setting cannot read past
  // the end.
  if (choice < 0 || choice >= int(std::size(tolerance_texts))) choice = 0;
  // One chain in the order of the dialog's rows; the first failed line skips the rest and gives 0.
  // The memory is shown in whole megabytes, rounded down.
  return print_advance(2) && print_underlined(text(MSG_OPTIONS).c_str()) &&
         print_text(text(MSG_OPTIONS_FIRST_LABEL).c_str(), PRINT_LEFT, 1, 0) &&
         option_line(s.analysis_type == 1, 15) && option_line(s.analysis_type == 0, 17) &&
         print_text(text(11).c_str(), PRINT_LEFT, 1, 0) && option_line(s.phasor_option, 18) &&
         print_text(text(21).c_str(), PRINT_LEFT, 1, 0) && option_line(s.pause_after_screen, 23) &&
         option_line(s.wide_results, 769) && value_line("%s %s", 24, tolerance_texts[choice]) &&
         value_line("%s %d", 25, s.time_points) && value_line("%s %d", 686, s.bode_points) &&
         value_line("%s %ld", 759, long(s.result_memory >> 20));
}

int print_circuit() {
  if (printing) return 0;
  Area* window = get_circuit_workspace();
  const char* desc = description();
  int enabled[PRINT_SECTION_COUNT];
  print_sections_enabled(window, desc, enabled);
  // Either the circuit or a description is enough to go on; with neither, the user is told and no
  // dialog is made.
  if (!enabled[PS_CIRCUIT] && !enabled[PS_DESCRIPTION]) {
    std_info(text(MSG_NOTHING_TO_PRINT).c_str());
    return 0;
  }
  printing = true;
  // Clears the flag on every return below. It is declared before dlg and so destroyed after it:
  // the dialog is already gone when a new job may start.
  struct Done {
    ~Done() { printing = false; }
  } done;
  PrintDialog dlg;
  int chosen[PRINT_SECTION_COUNT];
  try {
    dlg.dialog = make_print_dialog(enabled);
    if (!dlg.dialog) return 0;
    // Installed before print_start, which receives the dialog that this runner works on.
    print_set_dialog_runner(run_print_dialog);
    if (!print_start(circuit_title().c_str(), dlg.dialog, nullptr)) return 0;
  } catch (const NoMemory&) {
    return 0;
  }
  print_set_edges(PRINT_EDGE_INSET, PRINT_EDGE_INSET);
  // Read after print_start has succeeded, while the dialog still exists; enabled is passed along
  // with it.
  take_print_choices(dlg.dialog, enabled, chosen);
  // Has to come before the sections, so that the date is ready for whatever prints it.
  make_date_text();
  if (!print_sections(window, desc, chosen)) {
    print_abort();  // nothing half printed is left
    return 0;
  }
  return print_end();
}

int print_circuit_command() { return print_available() ? print_circuit() : 0; }
