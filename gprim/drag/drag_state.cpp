// The toolkit-wide mark of a running tracking loop.
#include "gprim/drag/drag.h"

namespace {
int running = 0;
}

int drag_running() { return running; }
void drag_set_running(int on) { running = on; }
