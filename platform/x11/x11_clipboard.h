// The CLIPBOARD selection of an X display for the X11 backend: owning it
// with a text and answering other clients' requests (TARGETS, TIMESTAMP,
// UTF8_STRING, STRING, TEXT; large texts incrementally), and reading the
// text another client owns.
#pragma once
#include <X11/Xlib.h>
#include <list>
#include <string>

class X11Clipboard {
 public:
  // Makes its own unmapped window on `display`, which stays the caller's.
  explicit X11Clipboard(Display* display);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // Takes the selection with this UTF-8 text (NULL: owned, but no text to
  // give). False when the server did not make us the owner.
  bool own(const std::string* utf8);
  // Whether the server still has us as the owner.
  bool owned();
  // The text another client owns, converted to UTF-8 (STRING is taken as
  // Latin-1). False when nobody owns it, the owner has no text or does not
  // answer in time.
  bool read(std::string& utf8);
  // Takes the events that are the clipboard's (requests, loss of the
  // selection, incremental transfers); false for every other event.
  bool handle(const XEvent& ev);

 private:
  struct Transfer {  // an incremental answer under way
    Window requestor;
    Atom property, type;
    std::string data;
    size_t sent;
  };
  Time server_time();
  void answer(const XSelectionRequestEvent& req);
  bool put_property(Window w, Atom property, Atom type, const std::string& data);
  void continue_transfer(const XPropertyEvent& ev);
  bool wait_for(int type, XEvent& out, int timeout_ms);
  bool read_incremental(Atom property, std::string& out);
  // Reads and deletes a property of our window (8-bit data; other formats
  // give no bytes).
  bool take_property(Atom property, Atom* type, std::string* bytes);

  Display* display_;
  Window window_ = 0;
  Atom clipboard_, targets_, timestamp_, utf8_, string_, text_, incr_, atom_, integer_, property_;
  bool have_text_ = false;
  std::string text_utf8_;
  Time owned_since_ = CurrentTime;
  size_t max_chunk_ = 0;
  std::list<Transfer> transfers_;
};
