// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "app/AppText.h"
#include "app/GlobalUnit.h"

QStringList PreferredLanguages(const QProcessEnvironment& environment) {
    QStringList wanted = environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString locale = environment.value(QString::fromLatin1(name));
        if (locale.isEmpty()) continue;
        wanted << locale;
        break;  // the first one set decides, as for every other program
    }
    QStringList languages;
    for (QString language : wanted) {
        language = language.section(u'.', 0, 0).section(u'@', 0, 0);
        if (language.isEmpty() || language == u"C" || language == u"POSIX") continue;
        if (!languages.contains(language)) languages << language;
    }
    return languages;
}

QString TranslationsFolder(const QString& programFolder) {
    return QString::fromStdString(InstalledDataFolder(programFolder.toStdString())) + QStringLiteral("translations");
}

QString InstallTranslations(QCoreApplication& app, const QStringList& languages, const QString& folder) {
    for (const QString& language : languages) {
        // The texts are written in English: asking for it first means no translation.
        if (language == u"en" || language.startsWith(u"en_")) return {};
        auto own = std::make_unique<QTranslator>();
        // "de_AT" also finds quillmar_de.qm.
        if (!own->load(QStringLiteral("quillmar_") + language, folder)) continue;
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            qt->setParent(&app);  // the application keeps them for its whole life
            QCoreApplication::installTranslator(qt.release());
        }
        own->setParent(&app);
        // Installed last, so it is asked first.
        QCoreApplication::installTranslator(own.release());
        // Numbers as the shown language writes them; the system's own variant when it is of that
        // language (de_CH keeps its own separators).
        const QLocale system = QLocale::system();
        SetNumberLanguage(system.language() == QLocale(language).language() ? system.name().toStdString()
                                                                           : language.toStdString());
        return language;
    }
    return {};
}

QString InstallDesktopTranslations(QCoreApplication& app) {
    return InstallTranslations(app, PreferredLanguages(QProcessEnvironment::systemEnvironment()),
                               TranslationsFolder(QString::fromStdString(ProgramFolder())));
}
