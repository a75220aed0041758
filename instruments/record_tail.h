// The later-added tail of an instrument record: the rest of the line after
// the numbers every form has, at most 81 characters, leading blanks
// skipped.
#pragma once

// out receives the tail (text from offset used on); returns out.
const char* record_tail(const char* text, int used, char out[82]);
