// Integer clamping shared by the rectangle code and the controls.
#pragma once

// Below min the value becomes min, else above max it becomes max. When
// min > max the min test wins, which the rect code relies on.
void clamp_int(int* value, int min, int max);
