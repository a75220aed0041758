// The CLIPBOARD selection: ownership with a text, answers to other clients,
// and reading another owner's text, incrementally when it is large.
#include "platform/x11/x11_clipboard.h"
#include <X11/Xatom.h>
#include <sys/select.h>
#include <time.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>
#include "platform/text_cp1252.h"

namespace {

// Bounds one wait, not a whole read: every call of wait_for with it starts a fresh 1500 ms.
constexpr int kAnswerTimeoutMs = 1500;

// Monotonic, so a change of the wall clock neither cuts short nor stretches a deadline in
// wait_for.
long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return long(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Latin-1 (STRING) from and to UTF-8; what Latin-1 lacks becomes '?'.
std::string latin1_to_utf8(const std::string& s) {
  std::string out;
  // Unsigned matters: as a signed char, 0xE9 would be negative and take the ASCII branch. As it
  // is, 0xE9 gives 0xC3 (0xC0 with the top two bits) and 0xA9 (0x80 with the low six).
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}
std::string utf8_to_latin1(const std::string& s) {
  // Code page 1252 agrees with Latin-1 except at 0x80 to 0x9F, where it has printable characters.
  // The euro sign comes back as 0x80, so the loop turns it into '?'.
  std::string out = utf8_to_cp1252(s);
  for (char& c : out)
    if ((unsigned char)c >= 0x80 && (unsigned char)c < 0xA0) c = '?';
  return out;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* display) : display_(display) {
  XSetWindowAttributes attrs{};
  // server_time and read_incremental wait for PropertyNotify on this window, which the server
  // sends only when this mask is selected.
  attrs.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, InputOnly,
                          CopyFromParent, CWEventMask, &attrs);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  timestamp_ = XInternAtom(display_, "TIMESTAMP", False);
  utf8_ = XInternAtom(display_, "UTF8_STRING", False);
  string_ = XA_STRING;
  text_ = XInternAtom(display_, "TEXT", False);
  incr_ = XInternAtom(display_, "INCR", False);
  atom_ = XA_ATOM;
  integer_ = XA_INTEGER;
  property_ = XInternAtom(display_, "VYR_CLIPBOARD", False);
  // The extended size is 0 when the server lacks big requests, hence the fallback. With 65535
  // units the chunk is 65535 * 4 - 1024 = 261116 bytes; larger limits are capped at 262144.
  long units = XExtendedMaxRequestSize(display_);
  if (units <= 0) units = XMaxRequestSize(display_);
  // Requests are counted in 4-byte units; leave room for the header.
  max_chunk_ = size_t(std::clamp(units * 4 - 1024, 4096L, 256L * 1024));
}

X11Clipboard::~X11Clipboard() {
  for (const Transfer& t : transfers_) XSelectInput(display_, t.requestor, NoEventMask);
  if (window_) XDestroyWindow(display_, window_);
}

// Removes only events of the given type for our own window, so the rest stay queued for the
// caller's event loop. The queue is checked before each select because Xlib may already have read
// the event from the socket, where select would no longer see it. The check also flushes pending
// requests when it finds nothing.
bool X11Clipboard::wait_for(int type, XEvent& out, int timeout_ms) {
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    if (XCheckTypedWindowEvent(display_, window_, type, &out)) return true;
    long left = deadline - now_ms();
    if (left <= 0) return false;
    int fd = ConnectionNumber(display_);
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    timeval tv{time_t(left / 1000), suseconds_t((left % 1000) * 1000)};
    // An interrupted select goes round again with the time left computed anew, so signals do not
    // extend the deadline.
    if (select(fd + 1, &fds, nullptr, nullptr, &tv) < 0 && errno != EINTR) return false;
  }
}

// The server's time, from the notice of an empty append to our own window
// (ownership should not be taken with CurrentTime).
Time X11Clipboard::server_time() {
  Atom stamp = XInternAtom(display_, "VYR_TIMESTAMP", False);
  // Appending zero bytes leaves the property's contents alone but still produces a PropertyNotify
  // carrying the server's time. If none arrives in time, the result is CurrentTime, which answer
  // takes as no lower limit on request times.
  XChangeProperty(display_, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent ev;
  while (wait_for(PropertyNotify, ev, kAnswerTimeoutMs))
    if (ev.xproperty.atom == stamp) return ev.xproperty.time;
  return CurrentTime;
}

// Drops incremental answers still under way, then stores the new text before claiming the
// selection. With NULL, answer offers only TARGETS and TIMESTAMP.
bool X11Clipboard::own(const std::string* utf8) {
  for (const Transfer& t : transfers_) XSelectInput(display_, t.requestor, NoEventMask);
  transfers_.clear();
  have_text_ = utf8 != nullptr;
  text_utf8_ = utf8 ? *utf8 : std::string();
  owned_since_ = server_time();
  XSetSelectionOwner(display_, clipboard_, window_, owned_since_);
  // XSetSelectionOwner reports no result, and the server ignores a claim with an outdated time, so
  // asking who owns the selection is how success is learned.
  bool ok = XGetSelectionOwner(display_, clipboard_) == window_;
  if (!ok) have_text_ = false;
  return ok;
}

bool X11Clipboard::owned() { return XGetSelectionOwner(display_, clipboard_) == window_; }

// True may mean that only the size has been announced; continue_transfer then sends the data as
// the requestor's deletions reach handle.
bool X11Clipboard::put_property(Window w, Atom property, Atom type, const std::string& data) {
  if (data.size() <= max_chunk_) {
    XChangeProperty(display_, w, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    return true;
  }
  // Too large for one request: the requestor deletes the property after each
  // piece and we put the next one, ending with an empty piece.
  XSelectInput(display_, w, PropertyChangeMask);
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  long size = long(std::min<size_t>(data.size(), LONG_MAX));
  XChangeProperty(display_, w, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  // The transfer keeps its own copy of the data, so losing the selection, which clears text_utf8_,
  // does not disturb it.
  transfers_.push_back(Transfer{w, property, type, data, 0});
  return true;
}

void X11Clipboard::continue_transfer(const XPropertyEvent& ev) {
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if (it->requestor != ev.window || it->property != ev.atom) continue;
    // With chunks of 262144, a text of 600000 bytes goes out as 262144, 262144 and 75712, and the
    // next deletion gets n = 0, the closing empty piece.
    size_t n = std::min(max_chunk_, it->data.size() - it->sent);
    XChangeProperty(display_, it->requestor, it->property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data.data() + it->sent), int(n));
    it->sent += n;
    if (n == 0) {  // the empty piece has gone: the transfer is complete
      XSelectInput(display_, it->requestor, NoEventMask);
      transfers_.erase(it);
    }
    XFlush(display_);
    return;
  }
}

// Every request gets a notice, refused ones with property None, so that the requestor need not
// wait for a timeout.
void X11Clipboard::answer(const XSelectionRequestEvent& req) {
  XSelectionEvent ev{};
  ev.type = SelectionNotify;
  ev.display = req.display;
  ev.requestor = req.requestor;
  ev.selection = req.selection;
  ev.target = req.target;
  ev.time = req.time;
  ev.property = None;
  // Clients from before the property field existed name none: use the target.
  Atom property = req.property != None ? req.property : req.target;
  // A request dated before we took ownership is refused: with owned_since_ at 5000, one dated 4000
  // fails and one dated 5000 passes.
  bool ours = req.selection == clipboard_ && req.owner == window_ &&
              (req.time == CurrentTime || owned_since_ == CurrentTime || req.time >= owned_since_);
  bool done = false;
  if (ours && req.target == targets_) {
    std::vector<Atom> list{targets_, timestamp_};
    if (have_text_) list.insert(list.end(), {utf8_, string_, text_});
    XChangeProperty(display_, req.requestor, property, atom_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    done = true;
  } else if (ours && req.target == timestamp_) {
    long t = long(owned_since_);
    XChangeProperty(display_, req.requestor, property, integer_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&t), 1);
    done = true;
  } else if (ours && have_text_ && (req.target == utf8_ || req.target == text_)) {
    // TEXT leaves the encoding to the owner; the property's type tells the requestor that it got
    // UTF-8.
    done = put_property(req.requestor, property, utf8_, text_utf8_);
  } else if (ours && have_text_ && req.target == string_) {
    done = put_property(req.requestor, property, string_, utf8_to_latin1(text_utf8_));
  }
  // The property is written before the notice is sent, since the requestor reads it as soon as the
  // notice arrives.
  if (done) ev.property = property;
  XSendEvent(display_, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&ev));
  XFlush(display_);
}

bool X11Clipboard::handle(const XEvent& ev) {
  switch (ev.type) {
    case SelectionRequest:
      if (ev.xselectionrequest.owner != window_) return false;
      answer(ev.xselectionrequest);
      return true;
    case SelectionClear:
      if (ev.xselectionclear.window != window_) return false;
      have_text_ = false;
      text_utf8_.clear();
      return true;
    case SelectionNotify:
      return ev.xselection.requestor == window_;  // an answer that came too late
    case PropertyNotify:
      // Notices about our own window that no wait picked up need no action, but are still claimed.
      if (ev.xproperty.window == window_) return true;
      // A deletion by the requestor means it has read the last piece and is ready for the next.
      if (ev.xproperty.state == PropertyDelete) continue_transfer(ev.xproperty);
      for (const Transfer& t : transfers_)
        if (t.requestor == ev.xproperty.window) return true;
      return false;
    default: return false;
  }
}

bool X11Clipboard::read_incremental(Atom property, std::string& out) {
  out.clear();
  for (;;) {
    XEvent ev;
    bool got = false;
    while (wait_for(PropertyNotify, ev, kAnswerTimeoutMs)) {
      if (ev.xproperty.atom == property && ev.xproperty.state == PropertyNewValue) {
        got = true;
        break;
      }
    }
    if (!got) return false;
    Atom type = None;
    std::string piece;
    if (!take_property(property, &type, &piece)) return false;
    if (piece.empty()) return true;
    out += piece;
  }
}

// The length counts 4-byte units, so LONG_MAX / 4 asks for the whole property at once, and True
// deletes it after reading. A missing property also returns true, with type None and no bytes. An
// INCR announcement has format 32, so it yields no bytes and is known by its type.
bool X11Clipboard::take_property(Atom property, Atom* type, std::string* bytes) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window_, property, 0, LONG_MAX / 4, True, AnyPropertyType, type,
                         &format, &items, &after, &data) != Success)
    return false;
  bytes->clear();
  if (data) {
    if (format == 8) bytes->assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  return true;
}

bool X11Clipboard::read(std::string& utf8) {
  Window owner = XGetSelectionOwner(display_, clipboard_);
  // Our own text is not read this way: the wait below takes only SelectionNotify, so our own
  // request would stay unanswered in the queue until it timed out.
  if (owner == None || owner == window_) return false;
  // STRING is tried only when the owner refuses UTF8_STRING. A timeout ends the read at once, so a
  // silent owner costs one wait and not two.
  for (Atom target : {utf8_, string_}) {
    // Clears any leftover from an earlier answer, so that it cannot be mistaken for this one.
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XEvent ev;
    if (!wait_for(SelectionNotify, ev, kAnswerTimeoutMs)) return false;
    if (ev.xselection.property == None) continue;
    Atom type = None;
    std::string bytes;
    if (!take_property(property_, &type, &bytes)) return false;
    if (type == incr_ && !read_incremental(property_, bytes)) return false;
    utf8 = target == string_ ? latin1_to_utf8(bytes) : bytes;
    return true;
  }
  return false;
}
