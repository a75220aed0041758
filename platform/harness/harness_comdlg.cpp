// Common-dialog answers over the layer's answer hook.
#include "platform/harness/harness_comdlg.h"
#include <deque>

namespace {

// Answers common dialogs from a first-in, first-out queue. The choose and cancel functions build
// an answer and hand it to queue(), which sets the hook on first use; the dialog layer then calls
// answer(), which pops the front entry and logs the dialog. Queue, log and installed flag live in
// one static state that reset replaces whole.
struct ComdlgState {
  std::deque<ComdlgAnswer> queued;
  std::vector<HarnessCommonDialog> log;
  bool installed = false;
};

ComdlgState& st() {
  static ComdlgState s;
  return s;
}

ComdlgAnswer answer(ComdlgKind kind, const char* title) {
  ComdlgState& s = st();
  ComdlgAnswer a;
  if (!s.queued.empty()) {
    a = s.queued.front();
    s.queued.pop_front();
  }
  s.log.push_back({kind, title, a.answered});
  return a;
}

void queue(ComdlgAnswer a) {
  ComdlgState& s = st();
  if (!s.installed) {
    comdlg_set_answer_hook(answer);
    s.installed = true;
  }
  // Set here so that each queued entry, a cancel included, carries the flag that answer() copies
  // into the log.
  a.answered = true;
  s.queued.push_back(std::move(a));
}

}  // namespace

void harness_comdlg_choose_file(const std::string& name) {
  ComdlgAnswer a;
  a.ok = true;
  a.text = name;
  queue(a);
}

void harness_comdlg_choose_colour(COLORREF colour) {
  ComdlgAnswer a;
  a.ok = true;
  a.colour = colour;
  queue(a);
}

void harness_comdlg_choose_printer(const std::string& printer, const std::string& output) {
  ComdlgAnswer a;
  a.ok = true;
  a.text = printer;
  a.output = output;
  queue(a);
}

void harness_comdlg_cancel_next() { queue(ComdlgAnswer{}); }

const std::vector<HarnessCommonDialog>& harness_comdlg_log() {
  ComdlgState& s = st();
  if (!s.installed) {
    comdlg_set_answer_hook(answer);  // so that dialogs are logged from the first look on
    s.installed = true;
  }
  return s.log;
}

void harness_comdlg_reset() {
  ComdlgState& s = st();
  if (s.installed) comdlg_set_answer_hook(nullptr);
  s = ComdlgState{};
}
