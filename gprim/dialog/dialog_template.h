// The dialog template of a Dlog: its layout in pixels turned into dialog
// units, written as DLGTEMPLATE and DLGITEMTEMPLATEs into global memory.
#pragma once
#include "gprim/dialog/dialog.h"
#include "platform/global_memory.h"

// The pixel rect of a control in the dialog (after its class's placed slot).
RECT dlg_control_rect(Dlog* dlog, Ctrl* ctrl);
// The dialog's size in pixels.
SIZE dlg_pixel_size(Dlog* dlog);
// A zero-filled global block holding the template; raises no-memory.
HGLOBAL dlg_build_template(Dlog* dlog);
