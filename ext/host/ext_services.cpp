// The extension host's entries in the editor's services records.
#include "ext/host/ext_services.h"

#include "app/circuit/app_services.h"
#include "app/models/model_record.h"
#include "app/simulate/node_numbering.h"
#include "ext/devices/ext_device.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"

namespace {

// Adapts extension types and components to the function pointers through which the editor reaches
// them. Entries that take a kind look its type up by number; those that take an existing component
// or element first pass it through as_live_ext_comp. Either way a failed look-up is answered with
// null or 0, or by doing nothing. Records, parameters and messages are handed out as pointers into
// the type, not as copies.
PartKind* kind_record(int kind) {
  ExtCompType* t = ext_type_by_number(kind);
  return t ? &t->kind : nullptr;
}

const ParamBlock* kind_params(int kind) {
  ExtCompType* t = ext_type_by_number(kind);
  // Null covers both an unknown kind and a type without parameters, so a caller cannot tell the
  // two apart.
  return t && t->params.size > 0 ? &t->params : nullptr;
}

int is_digital_kind(int kind) { return kind == KIND_EXT_DIGITAL; }

Component* create(Area* parent, const char* type, int x, int y, int rotation) {
  return static_cast<Component*>(create_ext_comp(&ExtComp_class, parent, type, x, y, rotation));
}

int type_label(Component* c, char* out, int size) {
  ExtComp* e = as_live_ext_comp(c);
  // A live component may still have no type, hence the second test before the label is asked for.
  return e && e->type ? ext_type_label(out, size, e->type) : 0;
}

const char* data(Component* c) {
  ExtComp* e = as_live_ext_comp(c);
  return e ? e->data : nullptr;
}

int set_data(Component* c, const char* text) {
  ExtComp* e = as_live_ext_comp(c);
  return e ? set_ext_comp_data(e, text) : 0;
}

// The parameter rows of an extension kind name their units and labels in
// the defining extension's own messages.
char** kind_messages(int kind) {
  ExtCompType* t = ext_type_by_number(kind);
  return t ? t->messages : nullptr;
}

int is_instrument(Element* e) {
  ExtComp* c = as_live_ext_comp(e);
  return c && c->type && (c->type->flags & EXT_INSTRUMENT) ? 1 : 0;
}

void shelve_instrument(Element* e) {
  // The test also rejects null results of as_live_ext_comp, so the second conversion yields a
  // component.
  if (is_instrument(e)) shelve_ext_instrument(as_live_ext_comp(e));
}

}  // namespace

// The device maker and the reset notice need no adapter and are entered directly.
void ext_install_services() {
  app_services.ext_kind_record = kind_record;
  app_services.ext_create_component = create;
  app_services.ext_type_label = type_label;
  app_services.ext_component_data = data;
  app_services.ext_set_component_data = set_data;
  app_services.make_ext_device = make_ext_device;
  app_services.ext_reset = notify_ext_reset;
  app_services.ext_kind_messages = kind_messages;
  app_services.is_ext_instrument = is_instrument;
  app_services.shelve_ext_instrument = shelve_instrument;
  set_ext_kind_params_source(kind_params);
  net_element_hooks.is_digital_ext_kind = is_digital_kind;
}
