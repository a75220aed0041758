// The print and print set-up dialog of PrintDlgA, drawn by the layer: the
// printers the layer offers (its PDF printer and the configured print
// commands) and, for a printer that writes a file, the file's name, which
// the printer reads from the device mode's driver part.
#pragma once
#include "platform/comdlg_print.h"

// Shows the dialog for `pd` (its blocks may be there or not); on OK the
// blocks are replaced by ones for the chosen printer and file. The layer's
// PrintDlgA uses it unless another is set with comdlg_set_print_dialog.
BOOL comdlg_print_setup_dialog(PRINTDLGA* pd);
