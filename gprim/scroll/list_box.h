// List boxes drawn by the toolkit: one row area per shown row of the
// caller's list, inside a scroll pane of their own. The owner given to the
// callbacks is the area that holds the pane.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"
#include "gprim/scroll/scroll_pane.h"

struct Font;

// The row text written into buffer (size bytes) or any string of the
// caller's; NULL: the row is not drawn. Longer texts are cut to the buffer.
typedef const char* (*ListRowTextFn)(char* buffer, int size, ListNode* row);
typedef void (*ListRowFn)(Area* owner, ListNode* row);
typedef int (*ListFilterFn)(Area* list, ListNode* row);

// The buffer that a row's text is drawn from.
constexpr int LISTBOX_ROW_TEXT = 84;

struct ListBox : Area {
  ListNode* rows;
  Font* font;
  ListRowTextFn row_text;
  ListRowFn select;
  ListRowFn double_click;
  int32_t owns_rows;
  ListFilterFn filter;  // NULL: every row is shown
};

struct ListBoxNode : Area {
  ListNode* row;
  int32_t normal;  // 1 not selected; 0 selected (drawn inverted)
};

extern AreaClass ListBox_class;
extern AreaClass ListBoxNode_class;
void listbox_class_init(ClassRec* rec);

ListBox* listbox_create(AreaClass* cls, Area* parent, const Rect* rect, ListRowTextFn row_text,
                        ListRowFn select, ListRowFn double_click, Font* font);
// 1, or 0 when a row area cannot be made.
int listbox_set_rows(ListBox* list, ListNode* rows, int owns);
ScrollBox* listbox_add_vbar(ScrollPane* pane, Area* area, const Rect* rect);
int listbox_select(ListBox* list, ListNode* row);
ListNode* listbox_selection(ListBox* list);
// The text of a row as drawn: at most LISTBOX_ROW_TEXT - 1 characters in
// buffer; NULL when the row is not drawn.
const char* listbox_row_text(ListBox* list, ListNode* row, char (&buffer)[LISTBOX_ROW_TEXT]);
