// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM and SIGINT (a log-out, a shutdown, Ctrl-C in the terminal that started the program) as
// a request to quit: the handler only writes to a pipe, and the GUI thread runs onQuit when it
// reads it, so the program ends through its ordinary close path.
//
// Threads: install and onQuit on the GUI thread; the signal handler runs on whichever thread
// the kernel picks and touches nothing but the pipe.
#include <QObject>
#include <functional>

// Installs the handlers until parent goes. Without a pipe (no descriptors left) the signals keep
// their default action and false is returned.
bool InstallQuitSignals(QObject* parent, std::function<void()> onQuit);
