// Message tables: texts indexed by message number, loaded from message files
// of quoted strings written in the OEM character set.
#pragma once
#include <cstdio>

struct FileSpec;

// Entry n is message n (NULL when the file ended early). The table also knows
// its length: use m_count and m_text for lookups by number.
typedef char** MsgTable;

MsgTable load_messages(FILE* stream);
MsgTable m_load_file(const char* name);
MsgTable m_load_spec(FileSpec* spec);
void m_free(MsgTable table);
int m_count(MsgTable table);
// Message n, or NULL when the table is NULL, n is out of range or unset.
const char* m_text(MsgTable table, int n);

// OEM (code page 437) to the program's character set (Windows-1252), in place.
void m_oem_to_ansi(char* text);
unsigned char m_oem_to_ansi_byte(unsigned char c);

// 1 when fmt's conversions are exactly those of kinds (one letter each:
// 's', 'd', 'c'), so that it can be used as a format for those arguments.
int m_format_ok(const char* fmt, const char* kinds);

// The DBCS resource mode ("resinfo.ini" begins with "DBCS").
extern int m_dbcs_mode;
// The toolkit's own table ("env.msg") and a lookup in it.
extern MsgTable toolkit_msgs;
const char* tk_msg(int n);
