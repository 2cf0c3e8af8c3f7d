// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program in the user's language: its own translations (quillmar_<lang>.qm in the
// data folder's "translations") and Qt's (the standard dialogs' buttons). A text without a
// translation, and every text for a language without one, stays English. quillmar-cli installs
// none of this.
//
// Threads: the GUI thread, before the first window is made.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The languages the desktop asks for, most wanted first: each entry of LANGUAGE (a colon list),
// then the locale's own (LC_ALL, else LC_MESSAGES, else LANG), each without its encoding and
// modifier ("de_DE.UTF-8@euro" gives "de_DE"). "C" and "POSIX" ask for none.
QStringList PreferredLanguages(const QProcessEnvironment& environment);

// Where an installed program (or one run from the build tree) keeps its translations.
QString TranslationsFolder(const QString& programFolder);

// Installs the translators for the first preferred language that has a translation in folder;
// returns that language, or an empty text when the program stays English.
QString InstallTranslations(QCoreApplication& app, const QStringList& languages, const QString& folder);

// The same for this process's environment and the program's own translations folder.
QString InstallDesktopTranslations(QCoreApplication& app);
