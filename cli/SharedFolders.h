// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files in folders that others can reach: a cluster run folder on shared storage, the state folder
// of folder watchers, a watched folder. Nothing there is followed through a symbolic link, and
// nothing another user made is taken as ours. Names are data: lists of names are stored NUL
// separated, and programs are started with argument vectors, never through a shell.
//
// Threads: any; nothing here keeps state.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Creates folder (0700, parents as needed) or accepts an existing one: a real folder, not a link,
// owned by this user. "" when usable, else why, naming the folder.
std::string OwnFolder(const std::string& folder);
// The contents of a regular file of this user, read without following a link; nothing otherwise.
std::optional<std::string> ReadOwnFile(const std::string& path);
// Creates path exclusively (never through a link) holding contents; false when it exists or
// cannot be written (errno set).
bool CreateOwnFile(const std::string& path, const std::string& contents, mode_t mode = 0600);
// Replaces path atomically with contents (a new file renamed over it); false on failure.
bool ReplaceOwnFile(const std::string& path, const std::string& contents, mode_t mode = 0600);
// Removes path when it is a regular file (or a link: the link itself) of this user.
void RemoveOwnFile(const std::string& path);

std::string JoinNul(const std::vector<std::string>& items);
std::vector<std::string> SplitNul(std::string_view text);
// One word for a POSIX shell that stands for text whatever it holds.
std::string ShellQuote(const std::string& text);
// This program's own path.
std::string SelfProgram();

// A program started with an argument vector; its standard output goes to outFd when >= 0
// (standard error stays this process's), with the given variables added to the environment.
struct TChild {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;
    int outFd = -1;
};
// The child's pid, or -1 with error filled.
pid_t StartChild(const TChild& child, std::string& error);
// Waits for pid: its exit status, or 128 + the signal that ended it.
int WaitChild(pid_t pid);
// Runs argv to its end: its exit status (127 when it cannot start) and what it printed.
int RunCapture(const std::vector<std::string>& argv, std::string& output);
// A name (or a message naming files) within one line of output: as it is, or quoted with C
// escapes when it holds a line break or another control character, so it never splits the line.
std::string LineSafeText(const std::string& text);
// The value of a line "key value" in text, or "".
std::string FieldOf(const std::string& text, const std::string& key);
