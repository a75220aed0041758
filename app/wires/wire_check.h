// The wiring's consistency after an operation was cut short (an exception
// out of an editing or simulation step): every terminal's wire must name
// that terminal as one of its ends, and the other end must hold the same
// wire. A terminal whose wire fails the test is detached from it; the wire
// record is left alone rather than freed, since another terminal may still
// own it.
#pragma once

struct Area;

// Repairs the terminals below area (its whole subtree); the number repaired.
int check_wiring(Area* area);
