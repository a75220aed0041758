// The printers the layer offers: its PDF printer, which writes files, and
// one printer for each print command configured in the system profile
// ("win.ini", section [PrintCommands]: name=program and arguments, blanks
// between them, double quotes around an argument with blanks), which gets
// each finished PDF on its standard input. No command is configured by
// default. The default printer is the one the [windows] "device" entry
// names ("name,driver,port"), else the PDF printer.
#pragma once
#include <string>
#include <vector>

struct PrinterInfo {
  std::string name;  // device name
  std::string driver;  // "PDF"
  std::string port;  // "FILE:" or "PIPE:"
  std::vector<std::string> command;  // empty for the PDF printer
};

// The name of the layer's own printer.
extern const char* const kPdfPrinterName;

std::vector<PrinterInfo> printer_list();
// The printer of this device name (compared without regard to case); false
// when there is none.
bool printer_find(const char* name, PrinterInfo* out);
PrinterInfo printer_default();
// A command line split into its arguments (no shell is involved).
std::vector<std::string> printer_split_command(const std::string& line);
// The paper the machine uses (/etc/papersize: "letter" gives Letter), as a
// DMPAPER_ value; A4 otherwise.
short printer_default_paper();
