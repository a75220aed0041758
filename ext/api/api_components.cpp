// The exported interface on single elements: identity, label, data,
// values, models and faults. Every handle is looked up first; a handle that
// names no live element gives the "other element" answer.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/simulate/node_numbering.h"
#include "ext/api/api_handles.h"
#include "ext/include/vyrext.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/core/messages.h"
#include "instruments/bode_plotter.h"
#include "instruments/function_generator.h"
#include "instruments/instrument_table.h"
#include "instruments/logic_analyzer.h"
#include "instruments/multimeter.h"
#include "instruments/oscilloscope.h"
#include "instruments/word_generator.h"

namespace {

// Texts handed out stay valid until the next call that returns one.
char g_text[512];

// Null becomes an empty text and anything beyond 511 characters is cut. The text passed in must
// not lie in g_text itself, since snprintf may not copy between overlapping buffers.
const char* kept(const char* text) {
  snprintf(g_text, sizeof g_text, "%s", text ? text : "");
  return g_text;
}

// Without the hook the answer is -1, the same as for an element that is no instrument, so callers
// need only test for >= 0.
int instrument_index(Element* e) {
  return net_element_hooks.instrument_index ? net_element_hooks.instrument_index(e) : -1;
}
bool is_instance(Element* e) {
  return app_services.is_subcircuit_instance && app_services.is_subcircuit_instance(e);
}
bool is_contact(Element* e) {
  return app_services.is_subcircuit_connector && app_services.is_subcircuit_connector(e);
}

// A non-null result also proves that c and c->model are set. The callers below rely on this and
// use c->model without testing it again.
const ParamBlock* params_of(const Component* c) {
  return c && c->model ? get_kind_params(c->model->kind) : nullptr;
}

// Sets the stored value of parameter i so that its SI value is v: the
// prefix that makes it so (minus the row's base) and the mantissa 1.
void set_si_value(Component* c, int i, double v, bool keep_prefix) {
  ModelRec* m = c->model;
  // The two toggles bracket the change: the first must run while the old value is stored, the
  // second once the new one is. Leaving between them would keep the texts toggled.
  toggle_component_texts(c);
  if (keep_prefix) {
    // Only the number is replaced; the prefix stays, so v counts in the unit the component already
    // has.
    m->values[i] = v;
  } else {
    const ParamBlock* block = params_of(c);
    // Prefix and base cancel out: a base of -6 gets the prefix 6, and v is stored unscaled.
    m->info->prefix[i] = -block->rows[i].base;
    m->values[i] = v;
  }
  toggle_component_texts(c);
}

}  // namespace

extern "C" {

// The kinds are tried in turn: component, instrument, subcircuit instance, contact. An element
// that is none of them gives an empty text, as an unknown handle does.
VYR_EXPORT const char* VyrGetCompName(void* element) {
  Element* e = api_element(element);
  if (!e) return kept("");
  if (Component* c = api_component(e)) return kept(c->kind ? c->kind->name : "");
  // The index is -1 for anything but an instrument; the later tests are reached only because
  // instrument_row then gives null.
  if (const InstrumentRow* row = instrument_row(instrument_index(e))) {
    const char* title =
        app_services.program_message ? app_services.program_message(row->title_message) : nullptr;
    // The class name stands in when the program supplies no message text for the title.
    return kept(title ? title : row->class_name);
  }
  if (is_instance(e)) return kept("<Subcircuit>");
  if (is_contact(e)) return kept("<Contact>");
  return kept("");
}

// An extension's component answers with its type name, any other component with one fixed text,
// and everything else with an empty one.
VYR_EXPORT const char* VyrGetCompType(void* element) {
  if (ExtComp* x = as_live_ext_comp(element)) return kept(x->type ? x->type->type_name : "");
  return kept(api_component(element) ? "<<< builtin component >>>" : "");
}

VYR_EXPORT int32_t VyrGetCompNum(void* element) {
  Element* e = api_element(element);
  if (!e) return -1;
  if (api_component(e)) return get_component_kind(e);
  // Instruments are numbered upward from KIND_INSTRUMENT, so the instrument with index 2 answers
  // KIND_INSTRUMENT + 2.
  if (const int i = instrument_index(e); i >= 0) return KIND_INSTRUMENT + i;
  if (is_instance(e)) return KIND_SUBCIRCUIT;
  if (is_contact(e)) return KIND_SUBCIRCUIT_CONNECTOR;
  return -1;
}

VYR_EXPORT const char* VyrGetCompLabel(void* element) {
  if (Component* c = api_component(element)) return kept(c->label);
  Element* e = api_element(element);
  const char* name = nullptr;
  // An instance has no label of its own here; it answers with the name that instance_definition
  // writes through its second argument.
  if (e && is_instance(e) && app_services.instance_definition)
    app_services.instance_definition(e, &name);
  return kept(name ? name : "");
}

VYR_EXPORT int32_t VyrSetCompLabel(void* element, const char* text) {
  Component* c = api_component(element);
  if (!c) return 0;
  const char* old = c->label ? c->label : "";
  // A null text and an empty label count as equal. An unchanged label is reported as success
  // without toggling the texts.
  if (strcmp(old, text ? text : "") == 0) return 1;
  toggle_component_texts(c);
  const int ok = setComponentLabel(c, text);
  toggle_component_texts(c);
  return ok;
}

// Hands out the component's own pointer rather than the shared text, so it is not cut at 511
// characters and later calls that return texts do not overwrite it. Null means the element is not
// an extension's component.
VYR_EXPORT const char* VyrGetCompData(void* element) {
  ExtComp* x = as_live_ext_comp(element);
  return x ? x->data : nullptr;
}

VYR_EXPORT int32_t VyrSetCompData(void* element, const char* text) {
  ExtComp* x = as_live_ext_comp(element);
  return x ? set_ext_comp_data(x, text) : 0;
}

VYR_EXPORT int32_t VyrGetCompInfo(void* element) {
  ExtComp* x = as_live_ext_comp(element);
  return x ? x->info : 0;
}

VYR_EXPORT void VyrSetCompInfo(void* element, int32_t info) {
  if (ExtComp* x = as_live_ext_comp(element)) x->info = info;
}

// Table 0 is the messages of the element's own extension type, 1 the toolkit's, and any other
// number the program's. The element matters only for table 0.
VYR_EXPORT const char* VyrGetMessage(void* element, int32_t table, int32_t n) {
  if (table == 0) {
    ExtComp* x = as_live_ext_comp(element);
    return x && x->type ? m_text(x->type->messages, n) : nullptr;
  }
  if (table == 1) return m_text(toolkit_msgs, n);
  return app_services.program_message ? app_services.program_message(n) : nullptr;
}

// Gives the stored number of the first parameter without its prefix: 4.7 with a kilo prefix reads
// 4.7. The result tells whether there is a value at all, so out may be null for a mere test.
VYR_EXPORT int32_t VyrGetCompValue(void* element, double* out) {
  if (out) *out = 0.0;
  Component* c = api_component(element);
  const ParamBlock* block = params_of(c);
  if (!block || block->count <= 0) return 0;
  if (out) *out = c->model->values[0];
  return 1;
}

VYR_EXPORT int32_t VyrSetCompValue(void* element, double v) {
  Component* c = api_component(element);
  const ParamBlock* block = params_of(c);
  if (!block || block->count <= 0) return 0;
  if (get_component_value(c) != v) set_si_value(c, 0, v, true);
  return 1;
}

// No size is passed, so out must have room for the longest reference format_model_ref can write.
// It becomes an empty text when there is no model.
VYR_EXPORT void VyrGetCompModel(void* element, char* out) {
  if (!out) return;
  out[0] = 0;
  if (Component* c = api_component(element); c && c->model) format_model_ref(c->model, out);
}

VYR_EXPORT void VyrSetCompModel(void* element, const char* name) {
  Component* c = api_component(element);
  if (!c || !name || !c->kind) return;
  // The name is looked up among models of the component's own kind; an unknown name leaves the
  // model as it was, and the caller is not told.
  if (ModelRec* m = find_model(c->kind->kind, name)) set_component_model(c, m);
}

VYR_EXPORT void VyrGetModelParam(void* element, int32_t i, double* out) {
  if (!out) return;
  *out = 0.0;
  Element* e = api_element(element);
  // Instruments answer through their own settings access (those that have
  // one; the others read 0).
  switch (e ? instrument_index(e) : -1) {
    case INST_MULTIMETER: meter_get_param(i, out); return;
    case INST_FUNCTION_GENERATOR: fgen_get_param(i, out); return;
    case INST_OSCILLOSCOPE: oscilloscope().scope_get_param(i, out); return;
    case INST_BODE_PLOTTER: bode_plotter().bode_get_param(i, out); return;
    case INST_WORD_GENERATOR: wgen_model_param(i, out); return;
    case INST_LOGIC_ANALYZER: logic_analyzer().logic_get_param(i, out); return;
    default: break;
  }
  Component* c = api_component(element);
  const ParamBlock* block = params_of(c);
  if (block && i >= 0 && i < block->count) *out = get_param_value(c->model, i);
}

VYR_EXPORT void VyrSetModelParam(void* element, int32_t i, double v) {
  Element* e = api_element(element);
  // Only these two instruments can be set. For the others the switch falls through to the
  // component path, where the missing parameter block ends the call.
  switch (e ? instrument_index(e) : -1) {
    case INST_OSCILLOSCOPE: oscilloscope().scope_set_param(i, v); return;
    case INST_BODE_PLOTTER: bode_plotter().bode_set_param(i, v); return;
    default: break;
  }
  Component* c = api_component(element);
  const ParamBlock* block = params_of(c);
  if (!block || i < 0 || i >= block->count) return;
  // An equal value is not written again, which keeps its prefix. A new value is stored as plain SI
  // and resets the prefix.
  if (get_param_value(c->model, i) != v) set_si_value(c, i, v, false);
}

VYR_EXPORT const char* VyrGetCompFault(void* element) {
  Component* c = api_component(element);
  return c ? c->fault : nullptr;
}

VYR_EXPORT void VyrSetCompFault(void* element, const char* text) {
  Component* c = api_component(element);
  if (!c) return;
  // Hidden before the fault changes and shown again afterwards, so that the old picture is taken
  // away while it still matches the component.
  a_hide(c);
  set_component_fault(c, text);
  a_show(c);
}

}  // extern "C"
