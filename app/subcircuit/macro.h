// Subcircuits: a named circuit drawn in its own window (the definition, a
// MacroFace) and used in other circuits as one element (an instance, a
// MacroIcon) whose icon shows the name and carries one terminal per
// connector (MacroContact) of the definition. The definition's window shows
// one occurrence of it at a time.
#pragma once
#include <cstdint>
#include <cstdio>

#include "app/circuit/element.h"
#include "app/simulate/node_numbering.h"
#include "app/workspace/workspace.h"

struct Window;
struct MacroIcon;
struct MacroContact;

constexpr int MACRO_NAME_MAX = 8;
constexpr int MACRO_SLOTS = 128;  // terminal entries and contact slots of a definition
constexpr int MACRO_ICON_W = 78;
constexpr int MACRO_ICON_H = 24;
constexpr int MACRO_FLAG_REROUTE = 1;  // the inner wires are routed afresh on the first opening
constexpr int MACRO_HELP_CONTEXT = 417;
constexpr int MACRO_WINDOW_MIN_W = 100;

// A definition; its children are the definition's elements.
struct MacroFace : WorkSpace {
  char name[MACRO_NAME_MAX + 1];
  TermEntry entries[MACRO_SLOTS];  // side 0: free
  MacroContact* contacts[MACRO_SLOTS];
  int32_t instance_count;
  int32_t icon_w, icon_h;  // the icon's size; the picture is drawn from it
  MacroIcon* first_instance;
  int32_t flags;  // MACRO_FLAG_...
  MacroIcon* shown;  // the instance the window shows, or NULL
  Window* window;  // the definition's window (around the scroll pane); NULL without windows
  Area* frame;  // what is shown and hidden under the main area: the window, else the pane
};

// An instance.
struct MacroIcon : Element {
  MacroFace* face;
  char name[MACRO_NAME_MAX + 1];
  MacroNumbering numbering;  // node numbering's tables
  MacroIcon* next_instance;  // of the same definition
  void* host;  // the extension component that hosts it, or NULL
  int32_t counter;
};

// A connector inside a definition: one terminal facing into it.
struct MacroContact : Element {
  int32_t index;  // 0..127
  MacroFace* face;
};

extern FocusClass MacroFace_class;
extern ElementClass MacroIcon_class;
extern ElementClass MacroContact_class;

int is_macro_face(Area* area);
int is_macro_icon(Area* area);
int is_macro_contact_element(Area* area);
// The definition of an instance (internal error when it has none).
MacroFace* macro_of_component(Element* instance);
// The extension component that hosts the instance, or NULL.
void* get_macro_host(Element* instance);
// The definition window around an area of a definition, or NULL.
Window* get_macro_window(Area* area);
// The content (workspace) a window shows, or NULL.
Area* get_window_content(Window* window);
// The definition a child of the main area holds (its window or, where no
// platform window can be made, its pane), or NULL.
MacroFace* macro_face_in(Area* frame);

// ---- Definitions --------------------------------------------------------------
// The definition with exactly that name, or NULL.
MacroFace* find_macro(const char* name);
// The same passing over one definition (the new one that replaces it).
MacroFace* find_other_macro(const char* name, MacroFace* other);
// A definition in a new (hidden) window under the main area; the rect is in
// the main area's frame. With an old definition the new one takes over its
// icon, shown instance and instance list. NULL when memory runs out.
MacroFace* make_definition_window(const Rect* rect, const char* name, MacroFace* old);
// The same with a workspace of w x h at the top of a pane of the rect.
MacroFace* make_definition_window_sized(const Rect* pane, int w, int h, const char* name,
                                        MacroFace* old);
// The definition takes over the old one's icon, shown instance and
// instances (each instance then names it); their terminals are made again.
void take_over_definition(MacroFace* face, MacroFace* old);
// Destroys the window and the definition in it.
void destroy_definition_window(MacroFace* face);

// ---- Contacts and entries -------------------------------------------------------
// A contact at (x, y) on the nearest edge (side 0) or on the edge of the
// given side (the contact's terminal faces the other way); index < 0 takes
// the first free slot. NULL when all slots are used or memory runs out.
MacroContact* make_contact(MacroFace* face, int x, int y, int side, int index);
// The terminal entries from the contacts, scaled into the icon.
void compute_entries(MacroFace* face);
// Normalises entries for an icon of w x h (0 sides untouched).
void normalise_entries(TermEntry* entries, int w, int h);
// Every instance's terminals made again from the entries: terminals whose
// entry went go with their wires, new entries get terminals, moved ones
// are placed afresh and their wires routed again. 0 when memory ran out.
int rebuild_instance_terminals(MacroFace* face);
// Sizes the icon for its name and terminals and spreads the terminals
// evenly along each side; the contacts move to match.
void layout_icon(MacroFace* face);

// ---- Instances ------------------------------------------------------------------
// A new instance in the parent at (x, y). Without a definition one is made
// from the entries (NULL: none). NULL when nothing could be made.
MacroIcon* make_instance(Area* parent, int x, int y, const char* name, const TermEntry* entries,
                         MacroFace* face);
// The instance's open slot: hides another shown instance first, links the
// devices of this occurrence and shows the window.
void open_macro_window(Element* instance);
// Hides the definition's window (the close button).
void close_macro_window(MacroFace* face);

// ---- Making a subcircuit -----------------------------------------------------------
enum MacroMode { MACRO_COPY = 0, MACRO_MOVE = 1, MACRO_REPLACE = 2 };
// Makes a definition from the window's selection; asking: question 193 when
// the name exists. The new definition, or NULL (with its message shown).
MacroFace* make_macro(Area* window, const char* name, int mode, int asking);
// 1 when the instance's definition is the face or contains it, however deep.
int macro_contains(MacroFace* outer, MacroFace* inner);
// The Create-subcircuit command: message 181 without a selection, else the
// dialog asking the name and the way, then make_macro (asking).
void make_macro_dialog(Area* window);
// The dialog's control values (the button pressed is the way chosen).
enum MakeMacroDialogValue {
  MAKE_MACRO_NAME = 1,
  MAKE_MACRO_COPY = 2,
  MAKE_MACRO_MOVE = 3,
  MAKE_MACRO_REPLACE = 4,
  MAKE_MACRO_CANCEL = 5,
};
// 1 when the contact's terminal carries a wire in some instance.
int contact_wired_in_instance(Element* contact);
// Whether a contact may go: 1 unless it is wired in some instance and the
// user cancels message 322.
int confirm_contact_removal(Element* contact);

// ---- Records ----------------------------------------------------------------------
// F, M and N readers (the letter already read); the owners of the records.
Element* read_macro_definition(Area* window, FILE* stream, int letter, int form);
Element* read_macro_instance(Area* window, FILE* stream, int letter, int form);
Element* read_macro_contact(Area* window, FILE* stream, int letter, int form);
// The instance's save slot (M, then the definition's F block after the
// first instance of it in the window) and the contact's (N).
int macro_icon_save(Element* instance, FILE* stream);
int macro_contact_save(Element* contact, FILE* stream);
void install_macro_records();

// ---- The simulator ------------------------------------------------------------------
// The node-number offset of the occurrence the instance stands for: 1, or 0
// when there is no numbering.
int get_instance_node_offset(Element* instance, int* offset);
// Stores in every component of every shown definition the device built for
// it in the occurrence shown.
void link_macro_devices(Area* workspace);

// The subcircuit entries of the editor's services record and of node
// numbering's hooks.
struct AppServices;
void subcircuit_fill_services(AppServices* services);
