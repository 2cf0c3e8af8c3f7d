// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of `convert` that submit and watch take for the converts they start (--format,
// --settings and the job options): checked when given, so a mistake shows at once rather than in
// every conversion, and passed on as they stand but for the files they name, made absolute since
// the converts may start elsewhere.
//
// Threads: any.
#include <string>
#include <vector>

// The path made absolute and normal, without a trailing '/'.
std::string AbsolutePath(const std::string& path);
// Whether name is such an option (each takes one value).
bool IsPassedOption(const std::string& name);
// Checks one such option and its value and appends both to out; false with error filled.
bool TakePassedOption(const std::string& name, const std::string& value, std::vector<std::string>& out, std::string& error);
// A whole number of 1 or more for option; false with error filled.
bool ParseCount(const std::string& option, const std::string& value, int& count, std::string& error);

// The format file the converts read: "" when it is there, else why not, naming it. Without it every
// format would quietly be the default MP4 with none of its settings, and a watcher or a cluster
// run would spend every file on that.
std::string FormatFileProblem();
