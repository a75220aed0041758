// In-place editing of NUL-terminated strings by byte position.
#pragma once

// Removes len bytes at pos (nothing for len 0). pos must lie within the
// string and at least len bytes must follow it, else internal error. Returns s.
char* edit_delete(char* s, int pos, int len);

// Inserts text at pos (0 to strlen(s)), moving the rest up. The caller
// guarantees room for strlen(text) more bytes. Returns s.
char* edit_insert(char* s, const char* text, int pos);

// Replaces the len bytes at pos by text: copied over in place when text is
// exactly len bytes long, else edit_delete then edit_insert. Returns s.
char* edit_replace(char* s, const char* text, int pos, int len);
