// The definition records that extension libraries register. The records
// stay the libraries'; the host keeps pointers to them, newest first, and
// component types find their record here by name.
#pragma once
#include "ext/include/vyrext.h"

struct ExtDefNode {  // tag "def"
  ExtDefNode* next;
  ExtCompDef* def;
};

// The newest registration first; NULL when none.
ExtDefNode* ext_definitions();
// The newest record of that name, NULL when none.
ExtCompDef* find_ext_definition(const char* name);
// Forgets every record (their libraries are gone).
void ext_forget_definitions();
