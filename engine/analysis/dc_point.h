// The DC operating point of the built circuit.
#pragma once

// Solves the operating point (h = -1, t = -1) into the result store's node
// values; copies the solution into solution (the circuit's dimension) when
// given.
void dc_operating_point(double* solution);
