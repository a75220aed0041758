// The menu rows the popups show: MenuSpec tables and MenuItem areas as the
// menu module defines them.
#pragma once
#include "gprim/menu/menu.h"
