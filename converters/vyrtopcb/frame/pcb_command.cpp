// The export's menu command and its entry for batch use.
#include <ctime>
#include <new>
#include <string>

#include "converters/common/converter_frame.h"
#include "converters/vyrtopcb/frame/host_view.h"
#include "converters/vyrtopcb/package_db.h"
#include "converters/vyrtopcb/pcb_export.h"
#include "converters/vyrtopcb/pcb_messages.h"

const ConverterMessages converter_messages = {
    pcb::MSG_COUNT, pcb::MSG_MORE_ERRORS, pcb::MSG_LIST_TITLE, pcb::MSG_LIST_PROMPT, 127, 0};

namespace pcb {

namespace {

int g_format = 0;  // the format chosen last, kept between commands

std::string file_part(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string proposed_name(const std::string& circuit, const std::string& extension) {
  if (circuit.empty()) return "Untitled." + extension;
  const std::string name = file_part(circuit);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot + 1) + extension;
}

std::tm local_now() {
  const std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  return now;
}

// The database and format list; false (message 5) when it does not open.
bool read_database(std::string* text) {
  if (read_resource(ext_msg(MSG_DATABASE_NAME), text)) return true;
  ErrorListMessages().report(MSG_NO_DATABASE, nullptr, ext_msg(MSG_DATABASE_NAME));
  return false;
}

int run_export(const std::string& path, int format) {
  std::string database;
  if (!read_database(&database)) return -1;
  HostView view;
  ErrorListMessages messages;
  try {
    return export_netlist(view, database, format, path, local_now(), messages);
  } catch (const std::bad_alloc&) {
    // Nothing was renamed into place: the file under the name is as it was.
    messages.report(MSG_NO_MEMORY, nullptr, "");
    messages.report(MSG_EXPORT_FAILED, nullptr, path);
    return -1;
  }
}

}  // namespace

}  // namespace pcb

void converter_command() {
  using namespace pcb;
  clear_errors();
  std::string database;
  if (!read_database(&database)) {
    show_errors();
    return;
  }
  const std::vector<Format> formats = read_formats(database);
  if (formats.empty()) {
    ErrorListMessages().report(MSG_BAD_WRITER, nullptr, "0");
    show_errors();
    return;
  }
  if (size_t(g_format) >= formats.size()) g_format = 0;
  std::string filter;
  for (const Format& f : formats) filter += f.file_type;
  char circuit[4096] = {};
  VyrCircuitFile(circuit);
  const Format& current = formats[size_t(g_format)];
  const std::string name = proposed_name(circuit, current.extension);
  char chosen[4096] = {};
  const int r = VyrFileSaveI(chosen, ext_msg(MSG_SAVE_TITLE), ext_msg(MSG_SAVE_PROMPT), "",
                             current.extension.c_str(), name.c_str(), filter.c_str(), g_format + 1);
  const std::string path = chosen;
  if (path.empty() || file_part(path).empty() || file_part(path)[0] == '.') return;
  g_format = r >= 1 && size_t(r - 1) < formats.size() ? r - 1 : formats.size() > 1 ? 1 : 0;
  run_export(path, g_format);
  show_errors();
}

// For batch use: exports the open circuit in format index `format` of the
// format list; 1 when written. The messages go to message() one by one.
extern "C" VYR_EXPORT int32_t vyrtopcb_export_file(const char* path, int32_t format,
                                                   void (*message)(const char* text)) {
  if (!path) return 0;
  clear_errors();
  const int status = pcb::run_export(path, format);
  for (int i = 0; i < error_count(); i++)
    if (message && error_text(i)) message(error_text(i));
  clear_errors();
  return status == 0 ? 1 : 0;
}
