// Message-box answers over the window manager's answer hook.
#include "platform/harness/harness_msgbox.h"
#include <deque>
#include "platform/user_hooks.h"

namespace {

// Answers message boxes from a queue, falling back on a standing id when the queue is empty.
// answer_box picks the id, logs the box with it and returns it to the window manager. Setting an
// answer or reading the log installs the hook first; reset removes it and renews the shared state.
struct MsgBoxState {
  std::deque<int> queued;
  int standing = 0;
  std::vector<HarnessMessageBox> log;
  bool installed = false;
};

MsgBoxState& mb() {
  static MsgBoxState s;
  return s;
}

int answer_box(HWND owner, const char* text, const char* caption, UINT type) {
  MsgBoxState& s = mb();
  int id = s.standing;
  if (!s.queued.empty()) {
    id = s.queued.front();
    s.queued.pop_front();
  }
  // Null text or caption is logged as an empty string, since a std::string cannot be built from a
  // null pointer.
  s.log.push_back(HarnessMessageBox{owner, text ? text : "", caption ? caption : "", type, id});
  return id;
}

void install() {
  MsgBoxState& s = mb();
  if (s.installed) return;
  user_set_message_box_answer(answer_box);
  s.installed = true;
}

}  // namespace

void harness_msgbox_answer_next(int id) {
  install();
  mb().queued.push_back(id);
}

void harness_msgbox_set_default(int id) {
  install();
  mb().standing = id;
}

const std::vector<HarnessMessageBox>& harness_msgbox_log() {
  install();  // so that boxes are logged from the first look on
  return mb().log;
}

void harness_msgbox_clear() {
  // The hook and the standing answer stay in force; only reset drops them.
  mb().queued.clear();
  mb().log.clear();
}

// Used by harness_reset (harness.cpp).
void harness_msgbox_reset() {
  MsgBoxState& s = mb();
  if (s.installed) user_set_message_box_answer(nullptr);
  s = MsgBoxState{};
}
