/*
 * Edits the four meter settings, each row a text field and a unit popup. The stored values are
 * first turned into local texts and unit indexes; each pass builds the dialog from these, runs it
 * and frees it, and meter_dialog_accept then checks what came back. A refused row brings a message
 * and another pass with the typed texts, so the shared settings change only when all four rows
 * pass.
 */
#include "instruments/meter_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/circuit/display_settings.h"
#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "gprim/core/no_memory.h"
#include "gprim/dialog/dialog.h"
#include "instruments/instruments_init.h"
#include "messages/wvyr_msg.h"

namespace {

// The microampere literal is split because a hex escape takes in every hex digit that follows, and
// A is one. V is not, so "\xb5V" can stay whole.
const char* const kUnits[4][5] = {
    {"p\x81", "n\x81", "\xb5\x81", "m\x81", "\x81"},
    {"\x81", "k\x81", "M\x81", "G\x81", "T\x81"},
    {"\xb5"
     "A",
     "mA", "A", "kA", nullptr},
    {"\xb5V", "mV", "V", "kV", nullptr},
};
constexpr int kLabels[4] = {159, 160, 161, 162};
const char* const kFallback[4] = {"ammeter resistance", "voltmeter resistance", "ohmmeter current",
                                  "decibel reference"};

const char* label(int row) {
  const char* t = program_text(kLabels[row]);
  return t && *t ? t : kFallback[row];
}

const char* item_text(void* item) { return static_cast<const char*>(item); }

}  // namespace

const char* meter_unit_text(int setting, int unit) {
  if (setting < 0 || setting > 3 || unit < 0 || unit >= meter_unit_count(setting)) return "";
  return kUnits[setting][unit] ? kUnits[setting][unit] : "";
}

int meter_dialog_accept(const std::string texts[4], const int units[4], MeterSettings* settings,
                        int* bad) {
  // Rows are collected in a copy, so a bad row 3 does not leave rows 0 to 2 already stored.
  MeterSettings next = *settings;
  for (int i = 0; i < 4; ++i) {
    const char* s = texts[i].c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    while (end && *end == ' ') ++end;
    // An empty text gives end == s, and "5 k" stops at the k; both are refused, while "5 " passes
    // thanks to the loop above. isfinite is needed because strtod accepts "inf" and "nan" and
    // turns "1e999" into infinity.
    if (end == s || !end || *end || !std::isfinite(v) || v <= 0 || units[i] < 0 ||
        units[i] >= meter_unit_count(i)) {
      *bad = i;
      return 0;
    }
    next.values[i] = v;
    next.units[i] = units[i];
  }
  *settings = next;
  return 1;
}

int meter_settings_dialog() {
  MeterSettings& settings = meter_settings();
  std::string texts[4];
  int units[4];
  for (int i = 0; i < 4; ++i) {
    char v[32];
    std::snprintf(v, sizeof v, "%g", settings.values[i]);
    texts[i] = v;
    units[i] = settings.units[i];
  }
  // Until the values are taken or the dialog is cancelled: a refused value
  // is said and the dialog comes back with what was typed.
  for (;;) {
    Dlog* d = nullptr;
    int result = DLG_CANCEL;
    try {
      const char* title = program_text(100);
      d = dlog_create(title && *title ? title : "Multimeter", 1, nullptr);
      CText* fields[4];
      CPopup* popups[4];
      for (int i = 0; i < 4; ++i) {
        fields[i] = ctext_add(d, 1 + 2 * i, label(i), 10, texts[i].c_str(), nullptr);
        // Six zeroed slots for at most five units leave a null after the last entry; cpopup_add is
        // given no count.
        void* items[6] = {};
        for (int u = 0; u < meter_unit_count(i); ++u)
          items[u] = const_cast<char*>(meter_unit_text(i, u));
        popups[i] = cpopup_add(d, 2 + 2 * i, "", units[i], items, item_text, nullptr);
        dlg_right_of(popups[i], fields[i], 1);
      }
      dlg_ok_cancel(d, cbutton_end_with_value);
      result = dlog_run(d);
      if (result == DLG_OK)
        for (int i = 0; i < 4; ++i) {
          // The texts and selections are copied out before o_free below releases the dialog.
          texts[i] = ctext_get(fields[i]);
          units[i] = popups[i]->selection;
        }
    } catch (const NoMemory&) {
      result = DLG_CANCEL;
    }
    if (d) o_free(d);
    if (result != DLG_OK) return 0;
    int bad = -1;
    if (meter_dialog_accept(texts, units, &settings, &bad)) break;
    app_message(MSGT_PROGRAM, MSG_METER_SETTING_REFUSED, MSGS_INFO, label(bad));
  }
  refresh_multimeter();
  mark_modified(3);
  return 1;
}
