// The entries of the editor's services record that the editing, workspace
// and hand-wiring modules fill.
#pragma once

struct AppServices;

// The element and terminal event slots, the terminal highlight, and the
// workspace test when none is set yet.
void editing_fill_services(AppServices* services);
