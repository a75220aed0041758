// What the extension host gives the editor and the run: extension kinds,
// their components in circuit files, their devices.
#pragma once

// Fills the extension entries of the editor's services record, the model
// records' parameter source and the numbering's digital-kind test.
void ext_install_services();
