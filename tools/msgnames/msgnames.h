// Message names: a message file may name a message before its text,
//
//     34 READ_FAILED "The circuit could not be read."
//
// and the build makes a header of `constexpr int PREFIX_READ_FAILED = 34;`
// from them. The number written on a named line must be the message's
// number (its place among the texts), so a text added or lost above it is
// caught at build time.
#pragma once
#include <cstdio>
#include <map>
#include <string>

// The named messages of a message file's text. 0 with "line: why" in *error
// when the file is not well formed or a name is misnumbered or used twice.
int msgnames_scan(const std::string& text, std::map<std::string, int>* names, std::string* error);
// The header text for those names.
std::string msgnames_header(const std::map<std::string, int>& names, const std::string& prefix,
                            const std::string& source);
