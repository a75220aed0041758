// The print set-up dialog: a printer combo box and an output file field.
// The chosen set-up replaces the caller's device-mode and device-names
// blocks; the other device-mode fields are kept.
#include "platform/comdlg_print_setup.h"
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include "platform/comdlg_common.h"
#include "platform/comdlg_error.h"
#include "platform/comdlg_file_names.h"
#include "platform/global_memory.h"
#include "platform/printers.h"
#include "platform/user_dialog_builder.h"
#include "platform/user_message.h"
#include "platform/user_window.h"

namespace {

// The device name and output file of the caller's blocks ("" when none).
std::string current_device(const PRINTDLGA* pd) {
  std::string name;
  // A missing handle counts as size 0, so the block is locked only when it can hold the header.
  size_t size = pd->hDevNames ? GlobalSize(pd->hDevNames) : 0;
  const char* base =
      size >= sizeof(DEVNAMES) ? static_cast<const char*>(GlobalLock(pd->hDevNames)) : nullptr;
  if (base) {
    WORD off = reinterpret_cast<const DEVNAMES*>(base)->wDeviceOffset;
    if (off < size) name.assign(base + off, strnlen(base + off, size - off));
    GlobalUnlock(pd->hDevNames);
  }
  return name;
}

std::string current_output(const PRINTDLGA* pd) {
  std::string out;
  size_t size = pd->hDevMode ? GlobalSize(pd->hDevMode) : 0;
  if (size < sizeof(DEVMODEA) + sizeof(PdfDriverExtra)) return out;
  const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(pd->hDevMode));
  // The driver's part is found at dm + 1, which is right only when dmSize is exactly that of
  // DEVMODEA.
  if (dm && dm->dmSize == sizeof(DEVMODEA) && dm->dmDriverExtra >= sizeof(PdfDriverExtra)) {
    const auto* extra = reinterpret_cast<const PdfDriverExtra*>(dm + 1);
    // The length is bounded by the array in case the stored name has no NUL.
    out.assign(extra->output, strnlen(extra->output, sizeof extra->output));
  }
  if (dm) GlobalUnlock(pd->hDevMode);
  return out;
}

// New blocks for the printer and file in place of the caller's; false
// (nothing changed) when memory runs out or the name is too long.
bool apply(PRINTDLGA* pd, const PrinterInfo& p, std::string output) {
  if (!p.command.empty()) output.clear();  // a print command gets the PDF, not a file
  if (!output.empty()) {
    std::error_code ec;
    // Makes the name absolute, so a later change of the current directory does not move the
    // output: "out.pdf" in "/home/a" becomes "/home/a/out.pdf".
    output = comdlg_resolve(std::filesystem::current_path(ec).string(), output);
  }
  // A name as long as the array leaves no room for its NUL. Checking before the blocks are made
  // means there is nothing to free here.
  if (output.size() >= sizeof(PdfDriverExtra::output)) {
    comdlg_set_error(CDERR_INITIALIZATION);
    return false;
  }
  HGLOBAL dm = comdlg_make_devmode(p.name.c_str());
  HGLOBAL dn = comdlg_make_devnames(p.driver.c_str(), p.name.c_str(), p.port.c_str(),
                                    p.name == printer_default().name);
  if (!dm || !dn) {
    if (dm) GlobalFree(dm);
    if (dn) GlobalFree(dn);
    comdlg_set_error(CDERR_MEMALLOCFAILURE);
    return false;
  }
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(dm));
  // Keep what the old set-up said about paper, orientation and copies.
  if (pd->hDevMode && GlobalSize(pd->hDevMode) >= sizeof(DEVMODEA)) {
    const auto* old = static_cast<const DEVMODEA*>(GlobalLock(pd->hDevMode));
    if (old && old->dmSize == sizeof(DEVMODEA)) {
      // The copy of the old structure overwrites everything in DEVMODEA, so the new printer's name
      // and the size of the driver's part are saved and put back.
      BYTE name[CCHDEVICENAME];
      memcpy(name, mode->dmDeviceName, sizeof name);
      WORD extra = mode->dmDriverExtra;
      *mode = *old;
      memcpy(mode->dmDeviceName, name, sizeof name);
      mode->dmDriverExtra = extra;
    }
    if (old) GlobalUnlock(pd->hDevMode);
  }
  // The driver's part lies after the structure just copied, so it still belongs to the new block
  // and only needs its output file.
  auto* extra = reinterpret_cast<PdfDriverExtra*>(mode + 1);
  memcpy(extra->output, output.c_str(), output.size() + 1);
  GlobalUnlock(dm);
  // The old blocks go only now that nothing can fail any more. Handles the caller copied earlier
  // are no longer valid after this.
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = dm;
  pd->hDevNames = dn;
  return true;
}

// Turns a name into an index of list: printer_find looks it up, and the name it reports is then
// sought in the list. Gives -1 when either step fails.
int find_printer(const std::vector<PrinterInfo>& list, const std::string& name) {
  PrinterInfo p;
  if (!printer_find(name.c_str(), &p)) return -1;
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].name == p.name) return (int)i;
  return -1;
}

std::vector<uint8_t> setup_template(const char* title, bool help) {
  DialogTemplateBuilder t(
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, title, 230, 64);
  t.add(DLG_STATIC, SS_LEFT, 6, 8, 50, 9, stc1, "&Printer:")
      .add(DLG_COMBOBOX, WS_TABSTOP | CBS_DROPDOWNLIST, 58, 6, 110, 60, cmb4)
      .add(DLG_STATIC, SS_LEFT, 6, 26, 50, 9, stc2, "Output &file:")
      .add(DLG_EDIT, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 58, 24, 110, 12, edt1)
      .add(DLG_STATIC, SS_LEFT | SS_NOPREFIX, 58, 40, 110, 18, stc3)
      .add(DLG_BUTTON, WS_TABSTOP | BS_DEFPUSHBUTTON, 176, 6, 48, 14, IDOK, "OK")
      .add(DLG_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 176, 24, 48, 14, IDCANCEL, "Cancel");
  if (help) t.add(DLG_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 176, 42, 48, 14, pshHelp, "&Help");
  return t.bytes();
}

// The output field is for printers that write a file.
void show_printer(HWND dlg, const PrinterInfo& p) {
  // A printer with a command takes no file name, so the field is disabled; apply also drops any
  // text left in it.
  EnableWindow(GetDlgItem(dlg, edt1), p.command.empty());
  std::string note = p.command.empty() ? "Writes a PDF file (empty: the document title)."
                                       : "Sends the PDF to " + p.command[0] + ".";
  SetDlgItemTextA(dlg, stc3, note.c_str());
}

}  // namespace

BOOL comdlg_print_setup_dialog(PRINTDLGA* pd) {
  bool setup = pd->Flags & PD_PRINTSETUP;
  const char* title = setup ? "Print Setup" : "Print";
  std::vector<PrinterInfo> list = printer_list();
  std::string device = current_device(pd);
  int chosen = find_printer(list, device.empty() ? printer_default().name : device);
  // A device named in the caller's blocks but not found falls back to the first entry. The list
  // may still be empty here, which both ways below check before using the index.
  if (chosen < 0) chosen = 0;
  std::string output = current_output(pd);

  ComdlgAnswer a = comdlg_answer(ComdlgKind::PrintSetup, title);
  if (a.answered) {
    if (!a.ok) return FALSE;
    // An empty name keeps the printer found above; an unknown one gives -1 and fails, with no
    // fallback to the first entry.
    if (!a.text.empty()) chosen = find_printer(list, a.text);
    if (chosen < 0 || list.empty()) {
      comdlg_set_error(PDERR_PRINTERNOTFOUND);
      return FALSE;
    }
    // An empty output in the answer keeps the caller's current file.
    return apply(pd, list[(size_t)chosen], a.output.empty() ? output : a.output);
  }
  if (list.empty()) {
    comdlg_set_error(PDERR_NODEFAULTPRN);
    return FALSE;
  }

  ComdlgRun run;
  // The two forms of the dialog have separate hooks, each used only when its own flag is set.
  if (setup) run.hook = (pd->Flags & PD_ENABLESETUPHOOK) ? pd->lpfnSetupHook : nullptr;
  else run.hook = (pd->Flags & PD_ENABLEPRINTHOOK) ? pd->lpfnPrintHook : nullptr;
  run.data = (LPARAM)pd;
  run.owner = pd->hwndOwner;
  // Changes chosen and output by reference. They are only working values: the caller's blocks stay
  // untouched until the dialog has ended with OK.
  run.handle = [&](HWND h, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
    HWND combo = GetDlgItem(h, cmb4);
    if (msg == WM_INITDIALOG) {
      for (const PrinterInfo& p : list)
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)p.name.c_str());
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)chosen, 0);
      SetDlgItemTextA(h, edt1, output.c_str());
      // Indexing is possible because the list is not empty and chosen is at least 0 by now.
      show_printer(h, list[(size_t)chosen]);
      return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    WORD id = LOWORD(wp), code = HIWORD(wp);
    if (id == cmb4 && code == CBN_SELCHANGE) {
      LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
      if (i >= 0 && (size_t)i < list.size()) {
        chosen = (int)i;
        show_printer(h, list[(size_t)i]);
      }
    } else if (id == IDOK) {
      // One byte larger than the driver's field, so a name that is too long is read with enough
      // characters for apply to refuse it instead of being cut to fit unnoticed.
      char text[sizeof(PdfDriverExtra::output) + 1] = "";
      GetDlgItemTextA(h, edt1, text, sizeof text);
      output = text;
      EndDialog(h, IDOK);
    } else {
      // Commands not handled here, Cancel among them, are left to comdlg_run.
      return FALSE;
    }
    return TRUE;
  };
  // A cancelled dialog skips apply. A failed apply also gives FALSE, but with the last error set.
  return comdlg_run(setup_template(title, pd->Flags & PD_SHOWHELP), run) &&
         apply(pd, list[(size_t)chosen], output);
}
