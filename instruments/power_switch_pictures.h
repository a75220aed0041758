// The power switch's two pictures from the icon archive "wvyra.ica" (null
// until load_icon_archive has read it). The top line shows them.
#pragma once

struct Bitmap;

// running 1: the picture while a run is in progress; 0: while idle.
Bitmap* power_switch_picture(int running);
