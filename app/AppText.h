// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts of the core that reach the user. The desktop program installs a translator, so there they
// come in the user's language; quillmar-cli installs none, so there they stay English.
//
// Threads: any (the translator and the number language are set before the first window and never
// change).
#include <initializer_list>
#include <string>
#include <string_view>

// The text in the user's language: QCoreApplication::translate under a name lupdate is told about.
std::string AppText(const char* context, const char* text);
// A text about n things, in the language's form for n (lupdate's numerus; "%n" in it becomes n).
// Pass nullptr as disambiguation.
std::string AppText(const char* context, const char* text, const char* disambiguation, int n);

// pattern with %1, %2, ... replaced by the values, each once and in one pass: a value that holds
// "%2" itself stays as it is.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// Numbers as the language the texts are shown in writes them ("1,5" in German), without digit
// grouping; plain "1.5" until SetNumberLanguage names one (quillmar-cli never does).
std::string DecimalText(double value, int decimals);
// Called once by the desktop program with the language it shows ("de", "fr_CA"; "" for plain).
void SetNumberLanguage(const std::string& language);
