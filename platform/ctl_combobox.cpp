// The "ComboBox" class (filled in the next step).
#include "platform/ctl_common.h"
void ctl_register_combobox() {}
