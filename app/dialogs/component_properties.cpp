/*
 * Lets the user change a component's label, model or parameter values and gives the result to one
 * component or to every selected one. component_properties finds the target and its companions,
 * component_pages narrows the request to at most one page, and that page's edit function runs the
 * dialog. A cancelled dialog changes nothing; an accepted one is applied to each target in turn
 * and then marks the circuit modified. No state is kept between calls.
 */
#include "app/dialogs/component_properties.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/model_dialog.h"
#include "app/dialogs/param_dialog.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/models/model_library.h"
#include "app/models/model_record.h"
#include "app/program/sim_control.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/std_box.h"

namespace {

constexpr const char* MOD = "label";
constexpr int kLabelTitle = 297, kUntitled = 158, kValuesTitle = 254;

std::string with_kind_name(int message, const Component* c) {
  const char* name = c->kind && c->kind->name ? c->kind->name : program_string(kUntitled);
  const char* args[1] = {name};
  return app_message_format(program_string(message), args, 1);
}

// The components the dialog's values go to: the target alone, or every
// selected component of the window.
std::vector<Component*> targets_of(Component* target, Area* window) {
  if (!window) return {target};
  std::vector<Component*> out = selected_components(window);
  // All must be of the target's kind, since one set of values or one model, laid out for that
  // kind, goes to each of them.
  for (Component* c : out)
    if (c->kind != target->kind) internal_error("", MOD, __LINE__);
  return out;
}

// The last selected component of the window's child list.
Component* last_selected(Area* window) {
  std::vector<Component*> all = selected_components(window);
  return all.empty() ? nullptr : all.back();
}

bool named(const ModelRec* m) { return m && m->name && m->name[0]; }

int edit_label(Component* c, const std::vector<Component*>& targets) {
  std::string title = with_kind_name(kLabelTitle, c);
  char* text = nullptr;
  if (!std_input(title.c_str(), "", c->label ? c->label : "", COMPONENT_LABEL_MAX, &text)) return 0;
  // Double quotes are left out of the label, so A"1" becomes A1. The entered text belongs to this
  // function and is freed once filtered.
  std::string label;
  for (const char* p = text; *p; ++p)
    if (*p != '"') label += *p;
  mem_free(text);
  for (Component* t : targets) {
    // The two toggles bracket the change: the first acts on the old label, the second on the new
    // one. Both are needed to keep them balanced.
    toggle_component_texts(t);
    setComponentLabel(t, label.c_str());
    toggle_component_texts(t);
  }
  mark_modified(MODIFIED_CHANGED);
  return 1;
}

// The values into a component: its own unnamed model takes them; one with
// a named model (or none) gets a new private model of them.
void give_values(Component* t, const ModelRec* values) {
  // An unnamed model is changed in place, so the texts and bounds that depend on its values are
  // renewed here. A named model is left untouched, as other components may use it.
  if (t->model && !named(t->model)) {
    toggle_component_texts(t);
    copy_model_values(t->model, values, t->kind->kind);
    update_element_bounds(t);
    toggle_component_texts(t);
    return;
  }
  // The private model stays in the library of the one it replaces, or gets -1 without one. If it
  // can't be created, the component keeps its present model.
  int library = t->model ? t->model->library : -1;
  if (ModelRec* own = create_model(t->kind->kind, values, library, "")) set_component_model(t, own);
}

int edit_values(Component* c, const std::vector<Component*>& targets) {
  int kind = c->kind->kind;
  const ParamBlock* block = get_kind_params(kind);
  if (!block) return 0;
  // The dialog edits a scratch model, so that Cancel leaves everything.
  ModelRec* scratch = create_model(kind, c->model, -1, "");
  if (!scratch) return 0;
  // Paired with release_model at the end, which is reached on Cancel too; the scratch model must
  // last until give_values has read it for every target.
  use_model(scratch);
  MsgTable table = kind_message_table(kind);
  std::string title = with_kind_name(kValuesTitle, c);
  int changed = init_x(table, title.c_str(), block->rows, scratch->values, scratch->info->prefix,
                       block->count, 0);
  if (changed) {
    for (Component* t : targets) give_values(t, scratch);
    mark_modified(MODIFIED_SIMULATION);
  }
  release_model(scratch);
  return changed;
}

int choose_model(Component* c, const std::vector<Component*>& targets) {
  ModelRec* chosen = nullptr;
  // An accepted dialog that yields no model counts as no choice.
  if (!select_model(c->model, c->kind->kind, &chosen, nullptr, nullptr) || !chosen) return 0;
  for (Component* t : targets) set_component_model(t, chosen);
  mark_modified(MODIFIED_SIMULATION);
  return 1;
}

}  // namespace

int component_pages(Component* c, int pages) {
  // A kind without parameters can offer nothing but its label.
  if (!c || !c->kind || !get_kind_params(c->kind->kind)) return pages & PAGE_LABEL;
  // The label gives way to the other pages. A request of 7 thus becomes 6, and then the model page
  // for a named model or the values page for an unnamed or absent one.
  if (pages & (PAGE_MODEL | PAGE_VALUES)) pages &= ~PAGE_LABEL;
  if ((pages & PAGE_MODEL) && (pages & PAGE_VALUES))
    pages = named(c->model) ? PAGE_MODEL : PAGE_VALUES;
  return pages;
}

int component_properties(Component* component, int, int pages, Area* window) {
  Component* c = window ? last_selected(window) : component;
  if (!c || !c->kind) internal_error("", MOD, __LINE__);
  std::vector<Component*> targets = targets_of(c, window);
  pages = component_pages(c, pages);
  if (pages & PAGE_LABEL) return edit_label(c, targets);
  // Tested after the label page, so labels stay editable while values and models are hidden.
  if (restriction_flags & RESTRICT_HIDE_VALUES) return 0;
  if (pages & PAGE_VALUES) return edit_values(c, targets);
  if (pages & PAGE_MODEL) return choose_model(c, targets);
  return 0;
}

void component_properties_slot(Element* element, int pages, Area* window) {
  if (is_component(element))
    component_properties(static_cast<Component*>(element), 0, pages, window);
}
