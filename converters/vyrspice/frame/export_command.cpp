/*
 * Runs one export of the open circuit to a file, from a save dialog or from a C entry point. Both
 * ways clear the frame's error list and go through export_to_file, which loads the templates,
 * builds the netlist in memory and only then hands it to write_whole_file, so a failed export
 * touches no file. Messages gather in the error list by way of ListLog; the dialog command shows
 * them and the C function passes them to its callback.
 */
#include "converters/vyrspice/frame/export_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "converters/common/converter_frame.h"
#include "converters/vyrspice/device_templates.h"
#include "converters/vyrspice/export_messages.h"
#include "converters/vyrspice/netlist_export.h"

// A message's text is kept up to this length, then split into lines.
constexpr size_t kMessageMax = 511;

const ConverterMessages converter_messages = {vyrspice::MSG_COUNT,
                                              vyrspice::MSG_MORE_ERRORS,
                                              vyrspice::MSG_LIST_TITLE,
                                              vyrspice::MSG_LIST_PROMPT,
                                              kMessageMax,
                                              0};

namespace vyrspice {

namespace {

// The error list of the frame: one entry per line of a message.
class ListLog : public ExportLog {
 public:
  std::string text(int n) override { return ext_msg(n); }
  void add(std::string_view text, void* comp) override {
    text = text.substr(0, kMessageMax);
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start) {
        const std::string piece(text.substr(start, end - start));
        // The piece goes in as an argument, since a "%" in a label or path must not act as a
        // format.
        add_error(comp, "%s", piece.c_str());
      }
      start = end + 1;
    }
  }
};

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  char buf[32] = {};
  // In the C locale the widths add up to the header's 24 characters, 3+1+3+1+2+1+8+1+4, as %e pads
  // a one-digit day with a blank. If the time cannot be converted, the result is empty.
  if (localtime_r(&now, &tm)) std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
  return buf;
}

// "net.cir" gives "." and "/net.cir" gives "/". The temporary file thus lands in the target's own
// directory, as rename does not work across file systems.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_part(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A partly written file is overwritten with zero bytes before it goes.
void discard(int fd, const std::string& name, size_t written) {
  if (fd >= 0) {
    const std::vector<char> zeros(4096, 0);
    if (lseek(fd, 0, SEEK_SET) == 0)
      for (size_t done = 0; done < written;) {
        const ssize_t n = write(fd, zeros.data(), std::min(zeros.size(), written - done));
        if (n <= 0) break;
        done += size_t(n);
      }
    close(fd);
  }
  unlink(name.c_str());
}

}  // namespace

bool write_whole_file(const std::string& path, const std::string& text) {
  std::string temp = directory_of(path) + "/vyrsXXXXXX.$$$";
  // The 4 is the length of ".$$$" after the X's; mkstemps replaces the X's inside temp, which then
  // holds the real name.
  const int fd = mkstemps(temp.data(), 4);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      discard(fd, temp, done);
      return false;
    }
    done += size_t(n);
  }
  // The temporary name is made private; the netlist gets the usual mode.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so the old value goes straight back. A mask of 022
  // gives the file mode 0644.
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0) {
    discard(fd, temp, done);
    return false;
  }
  // Until this rename an existing file at path is untouched, and then it is replaced in one step.
  // The descriptor is closed by now, so on failure the temporary file is opened again for discard,
  // which merely unlinks it if that fails.
  if (close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    const int again = open(temp.c_str(), O_WRONLY);
    discard(again, temp, done);
    return false;
  }
  return true;
}

bool export_to_file(const std::string& path) {
  ListLog log;
  const std::string template_name = ext_msg(MSG_TEMPLATE_FILE);
  std::string template_text;
  if (!read_resource(template_name.c_str(), &template_text)) {
    log.add(message(log, MSG_NO_TEMPLATES, {template_name}), nullptr);
    return false;
  }
  const std::vector<DeviceTemplate> templates = read_templates(template_text);
  char circuit[260] = {};
  VyrCircuitFile(circuit);
  ExportSettings settings{circuit, local_date()};
  std::string netlist;
  if (!export_netlist(templates, settings, log, &netlist)) return false;
  if (!write_whole_file(path, netlist)) {
    log.add(message(log, MSG_NO_OUTPUT, {path}), nullptr);
    return false;
  }
  return true;
}

}  // namespace vyrspice

void converter_command() {
  using namespace vyrspice;
  clear_errors();
  char circuit[260] = {};
  VyrCircuitFile(circuit);
  std::string proposed = file_part(circuit);
  const std::string ext = ext_msg(MSG_SAVE_EXTENSION);
  // "amp.old" becomes "amp." plus the extension; a name without a dot is proposed unchanged.
  if (const size_t dot = proposed.rfind('.'); dot != std::string::npos)
    proposed = proposed.substr(0, dot + 1) + ext;
  const std::string filter =
      std::string(ext_msg(MSG_SAVE_FILTER_NAME)) + "|" + ext_msg(MSG_SAVE_FILTER);
  char chosen[260] = {};
  VyrFileSave(chosen, ext_msg(MSG_SAVE_TITLE), "", "", "", proposed.c_str(), filter.c_str(),
              ext.c_str());
  const std::string path = chosen;
  // An empty choice, or a file name that starts with a dot, writes nothing; show_errors still
  // runs.
  if (!path.empty() && file_part(path)[0] != '.') export_to_file(path);
  show_errors();
}

extern "C" VYR_EXPORT int32_t vyrspice_export_file(const char* path,
                                                   void (*message)(const char* text)) {
  if (!path || !path[0]) return 0;
  clear_errors();
  const bool ok = vyrspice::export_to_file(path);
  // Messages are passed on after a success too, as a written netlist can still have some, for
  // example for parts without a template.
  for (int i = 0; i < error_count(); i++)
    if (message && error_text(i)) message(error_text(i));
  clear_errors();
  return ok ? 1 : 0;
}
