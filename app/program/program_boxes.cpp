// Message boxes with the texts of the program's message table.
#include "app/program/program_boxes.h"

#include <string>

#include "app/files/app_message.h"
#include "app/program/start_up.h"
#include "gprim/dialog/std_box.h"
#include "platform/user_msgbox.h"

namespace {

// Shows message-table texts and the files modules' messages in the toolkit's standard boxes, with
// "message 12" standing in when number 12 has no text.
std::string text_of(int n) {
  const char* t = program_msg(n);
  return t && *t ? t : "message " + std::to_string(n);
}

int show_app_message(const AppMessage& m) {
  const std::string text = app_message_text(m);
  switch (m.style) {
    case MSGS_YES_NO: return std_yes_no(text.c_str()) ? MSG_ANSWER_YES : MSG_ANSWER_NO;
    case MSGS_YES_NO_CANCEL: {
      const int r = std_box(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
      // Anything other than Yes or No counts as Cancel, so an unexpected result does not pass for
      // a No.
      return r == IDYES ? MSG_ANSWER_YES : r == IDNO ? MSG_ANSWER_NO : MSG_ANSWER_CANCEL;
    }
    case MSGS_INFO: std_info(text.c_str()); return 0;
    // A style not listed above is shown as an error and answers 0.
    default: std_error(text.c_str()); return 0;
  }
}

}  // namespace

void install_program_boxes() { app_message_set_hook(show_app_message); }

int msg_yes_no(int n) { return std_yes_no(text_of(n).c_str()); }
int msg_ok_cancel(int n) { return std_ok_cancel(text_of(n).c_str()); }
int msg_info(int n) {
  std_info(text_of(n).c_str());
  return 1;
}
