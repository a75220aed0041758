// The message boxes' colours: none set until the program sets them.
#include "gprim/dialog/box_colours.h"

BoxColours tk_box_colours;
