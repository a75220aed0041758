// The printer list from the system profile.
#include "platform/printers.h"
#include <strings.h>
#include <cstdio>
#include <cstring>
#include "platform/gdi_printer.h"
#include "platform/profile.h"

// Builds the printer list afresh from the profile on each call, so a changed entry shows at the
// next one. printer_list puts the built-in printer first and then each usable entry of
// kCommandSection, with its command split by printer_split_command. printer_find searches that
// list, and printer_default falls back to the built-in printer when the configured name matches
// none.
const char* const kPdfPrinterName = "PDF";

namespace {

constexpr const char* kCommandSection = "PrintCommands";

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

PrinterInfo pdf_printer() { return PrinterInfo{kPdfPrinterName, "PDF", "FILE:", {}}; }

}  // namespace

std::vector<std::string> printer_split_command(const std::string& line) {
  std::vector<std::string> args;
  std::string cur;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts an argument, so "" gives an empty one; a" "b gives the single
      // argument a b.
      have = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (have) args.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) args.push_back(cur);
  return args;
}

std::vector<PrinterInfo> printer_list() {
  std::vector<PrinterInfo> list{pdf_printer()};
  std::vector<char> keys(8192);
  DWORD n = GetProfileStringA(kCommandSection, nullptr, "", keys.data(), DWORD(keys.size()));
  // The names lie one after the other, each with its terminator, and an empty one ends the list.
  for (const char* k = keys.data(); k < keys.data() + n && *k; k += strlen(k) + 1) {
    char value[1024] = "";
    GetProfileStringA(kCommandSection, k, "", value, sizeof value);
    std::vector<std::string> cmd = printer_split_command(value);
    // An entry without a command has nothing to run, and one named like the built-in printer would
    // be hidden behind it in printer_find.
    if (cmd.empty() || strcasecmp(k, kPdfPrinterName) == 0) continue;
    list.push_back(PrinterInfo{k, "PDF", "PIPE:", cmd});
  }
  return list;
}

bool printer_find(const char* name, PrinterInfo* out) {
  if (!name) return false;
  for (PrinterInfo& p : printer_list()) {
    if (strcasecmp(p.name.c_str(), name) == 0) {
      *out = p;
      return true;
    }
  }
  return false;
}

PrinterInfo printer_default() {
  char device[512] = "";
  GetProfileStringA("windows", "device", "", device, sizeof device);
  std::string line = device;
  PrinterInfo p;
  // The text is cut at its first comma; without a comma the whole of it is the name.
  if (printer_find(trim(line.substr(0, line.find(','))).c_str(), &p)) return p;
  return pdf_printer();
}

short printer_default_paper() {
  const char* env = getenv("PAPERSIZE");
  std::string name = env ? env : "";
  // The file is consulted only when PAPERSIZE is unset or empty.
  if (name.empty()) {
    if (FILE* f = fopen("/etc/papersize", "r")) {
      char buf[64];
      while (fgets(buf, sizeof buf, f)) {
        std::string l = trim(std::string(buf).substr(0, strcspn(buf, "\r\n")));
        if (!l.empty() && l[0] != '#') {
          name = l;
          break;
        }
      }
      fclose(f);
    }
  }
  return strcasecmp(name.c_str(), "letter") == 0 ? short(DMPAPER_LETTER) : short(DMPAPER_A4);
}
