// The menu bar's five menus (File, Edit, Circuit, Window, Help): their
// tables, enabling rules and commands.
#pragma once

struct MenuGroup;
struct MenuSpec;

// Localises the five tables and puts them on the bar: 1 (a start-up step).
int build_menus();
// The same tables as the groups an application descriptor hands the
// toolkit's start (localised; titles from the message table once it is
// loaded). The right group is empty.
void program_menu_groups(const MenuGroup** left, const MenuGroup** right);
// The row whose item text is program message msg (NULL when none), and its
// state after its update function ran: enabled 1 / 0.
MenuSpec* program_menu_row(int msg);
int program_menu_enabled(int msg);
// The Window menu's parts-bin rows as shown (updated), at most max: how many.
int program_menu_bins(MenuSpec* rows, int max);
// Runs the row's command as the bar would: 1 when the row was run.
int program_menu_run(int msg);
// Fills the menus' services entries (the hot keys).
void menus_install_services();
