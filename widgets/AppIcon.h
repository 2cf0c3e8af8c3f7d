// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon, drawn in code at the usual sizes (the same picture as data/quillmar.svg,
// which the desktop uses; Qt needs no SVG support for this one).
//
// Threads: the GUI thread.
#include <QIcon>

QIcon ProgramIcon();
