// The "ScrollBar" class (filled in the next step).
#include "platform/ctl_common.h"
void ctl_register_scrollbar() {}
