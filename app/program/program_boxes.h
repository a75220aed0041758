// The program's message boxes: the files modules' message hook shown as the
// toolkit's standard boxes, and the boxes by program message number.
#pragma once

// Installs the files modules' message hook (the start-up does it once the
// message table is read).
void install_program_boxes();
