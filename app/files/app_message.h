// Messages that the circuit and model files show to the user, by number.
//
// The files modules do not format or show texts themselves: they hand the
// message number, the table it belongs to, the kind of box and the
// arguments to a hook. The program's start-up installs the hook that looks
// the number up in the message table and shows the box; without a hook a
// line goes to the error stream and every question gets its safe answer
// (No, or Cancel where there is one).
#pragma once
#include <string>

enum AppMsgTable { MSGT_PROGRAM = 0, MSGT_TOOLKIT = 1 };

enum AppMsgStyle {
  MSGS_ERROR = 0,  // an error box
  MSGS_INFO = 1,  // an information box
  MSGS_YES_NO = 2,  // a question: Yes or No
  MSGS_YES_NO_CANCEL = 3,  // a question: Yes, No or Cancel
};

// Answers to questions.
constexpr int MSG_ANSWER_NO = 0;
constexpr int MSG_ANSWER_YES = 1;
constexpr int MSG_ANSWER_CANCEL = 2;

struct AppMessage {
  int table;  // AppMsgTable
  int number;  // message number in that table; -1: text[0] is the whole text
  int style;  // AppMsgStyle
  int title;  // program message number of the box title, 0 for the default
  int value;  // an integer argument where the message takes one (see the numbers below)
  const char* text[3];  // string arguments in the order the message formats them (NULL: none)
};

// The hook shows the message and returns the answer (questions) or 0.
typedef int (*AppMessageHook)(const AppMessage& msg);

// Sets the hook (NULL restores the default); returns the previous one.
AppMessageHook app_message_set_hook(AppMessageHook hook);

// Shows a message through the hook. For a question the answer is returned.
int app_message(int table, int number, int style, const char* a = nullptr, const char* b = nullptr,
                const char* c = nullptr, int value = 0, int title = 0);

// The program's message table ("wvyr.msg"), NULL until the start-up (or the
// driver) has read it.
extern char** program_msg_table;
// The text of program message n; NULL when there is none.
const char* program_msg(int n);
// A message's text with its arguments: put into the format where the text
// has conversions for exactly them, else appended after it.
std::string app_message_format(const char* text, const char* const* args, int count);
// The whole text of a message as a box shows it (the number in words when
// the table has no text for it).
std::string app_message_text(const AppMessage& msg);

// Numbers the files modules use, with their arguments:
//  program  34  info   the circuit could not be read; text[0] the detail line (may be NULL)
//  program 151  yes/no/cancel  save the modified model library? value = component kind,
//                      text[0] the library name, title 215 or 216; the subject is
//                      "%s %s '%s'" with the kind's name, message 151 and the library name
//  program 169  error  a model name may not be empty
//  program 235  error  the file was written by a newer version; text[0] the version text
//  program 500  error  a file could not be written; text[0] the directory (or "TMP DIR")
//  program 681  info   the name was given the circuit extension; text[0] the file name
//  program 770  error  a model library is damaged; text[0] the file name, text[1] the detail
//  program 773  error  a model library could not be written; text[0] the file name
//  toolkit  12  error  a file could not be opened (no last-error text)
//  toolkit  40  yes/no the file exists: overwrite it? text[0] the file name
//  toolkit  78  error  the file is write-protected; text[0] the file name
//  -1       error  text[0] the whole text (the last file error's text)
