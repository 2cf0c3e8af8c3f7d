#pragma once
// Texts of the core that reach the user. The desktop program installs a translator, so there they
// come in the user's language; quillmar-cli installs none, so there they stay English.
//
// Threads: any (the translator is installed before the first window and never changes).
#include <initializer_list>
#include <string>
#include <string_view>

// The text in the user's language: QCoreApplication::translate under a name lupdate is told about.
std::string AppText(const char* context, const char* text);

// pattern with %1, %2, ... replaced by the values, each once and in one pass: a value that holds
// "%2" itself stays as it is.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);
