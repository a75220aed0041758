#include "converters/vyrtopcb/frame/host_view.h"

#include "converters/common/converter_frame.h"
#include "converters/vyrtopcb/pcb_messages.h"
#include "ext/include/vyrext.h"

namespace pcb {

namespace {
std::string text(const char* t) { return t ? t : ""; }
}  // namespace

Handle HostView::first(Handle instance) { return VyrFirstComp(instance); }
Handle HostView::next(Handle element) { return VyrNextComp(element); }
int HostView::kind(Handle element) { return VyrGetCompNum(element); }
std::string HostView::type(Handle element) { return text(VyrGetCompType(element)); }
std::string HostView::label(Handle element) { return text(VyrGetCompLabel(element)); }
std::string HostView::model(Handle element) {
  char buf[277] = {};
  VyrGetCompModel(element, buf);
  buf[sizeof buf - 1] = 0;
  return buf;
}
double HostView::param(Handle element, int index) {
  double v = 0;
  VyrGetModelParam(element, index, &v);
  return v;
}
int HostView::terminals(Handle element) { return VyrGetNumTabs(element); }
Handle HostView::attached(Handle element, int terminal) {
  return VyrGetAttachedComp(element, terminal);
}
int HostView::attached_terminal(Handle element, int terminal) {
  return VyrGetAttachedTab(element, terminal);
}
int HostView::contact_pin(Handle contact) { return VyrGetAttachedTab(contact, 1); }
int HostView::x(Handle element) { return VyrGetCompX(element); }
int HostView::y(Handle element) { return VyrGetCompY(element); }
int HostView::orientation(Handle element) { return VyrGetCompDir(element); }
void HostView::unselect(Handle element) { VyrUnSelect(element); }
// Extension types are numbered from 1000 too: an instrument is the one
// without a type name.
bool HostView::is_instrument(Handle element) {
  return CircuitView::is_instrument(element) && type(element).empty();
}

void ErrorListMessages::report(int number, Handle component, const std::string& subject) {
  if (number == MSG_TEXT) {
    add_error(component, "%s", subject.c_str());
    return;
  }
  std::string t = ext_msg(number);
  if (size_t at = t.find("%s"); at != std::string::npos) t.replace(at, 2, subject);
  // Texts longer than the list's work buffer are cut there.
  add_error(component, "%.127s", t.c_str());
}

}  // namespace pcb
