// Text between the program's character set (Windows-1252) and UTF-8, for the
// places where text leaves or enters the process (X11 titles and clipboard).
#pragma once
#include <string>
#include <string_view>

// Every byte becomes its character; the five bytes the set leaves undefined
// become the control characters of the same number, so they come back.
std::string cp1252_to_utf8(std::string_view text);
// Characters the set lacks become '?'; bytes that are not valid UTF-8 are
// taken as Windows-1252 characters themselves.
std::string utf8_to_cp1252(std::string_view text);
// Line ends: CR LF (Windows text) to LF and back. A lone CR or LF is left
// as it is by the first and the second makes every lone LF a CR LF.
std::string crlf_to_lf(std::string_view text);
std::string lf_to_crlf(std::string_view text);
