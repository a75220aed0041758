// What the property dialogs share: the state of open controls read back
// while their dialog runs, the texts of a prefix spinner, the message table
// of a kind's rows and the selected components of a window.
#pragma once
#include <string>
#include <vector>

#include "gprim/core/messages.h"

struct Area;
struct Component;
struct Ctrl;

// The value of a spin field, a check box's state and a drop-down list's
// selection, from the open control when there is one.
int open_spin_value(Ctrl* spin);
bool open_checked(Ctrl* check);
int open_popup_selection(Ctrl* popup);

// The nine texts of a prefix spinner over a unit (the spin field shows
// table()[value] for the prefix indexes 0..8).
class PrefixSpinTexts {
 public:
  explicit PrefixSpinTexts(int unit_symbol);
  void* table() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<const char*> pointers_;
};

// The message table of a kind's parameter rows: an extension kind's own,
// else NULL (the program's).
MsgTable kind_message_table(int kind);

// The selected components of a window, frontmost first.
std::vector<Component*> selected_components(Area* window);
