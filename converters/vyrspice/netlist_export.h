// The SPICE netlist of the open circuit: the header, every circuit level
// written through the device template records and the kinds' own writers,
// the subcircuits and model texts, and ".END".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converters/vyrspice/device_templates.h"
#include "converters/vyrspice/part_table.h"

namespace vyrspice {

// Where the export's messages go.
class ExportLog {
 public:
  virtual ~ExportLog() = default;
  // The text of message n ("" when there is none).
  virtual std::string text(int n) = 0;
  // One message for the error list, concerning comp (or nothing).
  virtual void add(std::string_view text, void* comp) = 0;
};

// Message n with its "%s" replaced by the arguments in order (message
// texts are not trusted as formats: other "%" codes stay as they are).
std::string message(ExportLog& log, int n, const std::vector<std::string>& args = {});

struct ExportSettings {
  std::string circuit_path;  // for the header
  std::string date;  // the 24-character local time of the header
};

// The whole netlist, or false when the main circuit or the subcircuits
// could not be written (its message is in the log).
bool export_netlist(const std::vector<DeviceTemplate>& templates, const ExportSettings& settings,
                    ExportLog& log, std::string* out);

// The header: message 28 with the date, the path written centred into its
// first 50 columns.
std::string header_text(const std::string& format, const std::string& date,
                        const std::string& path);

}  // namespace vyrspice
