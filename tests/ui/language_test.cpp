// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program in the desktop's language: the main window's captions and menus in German
// or French as LANGUAGE (or the locale) asks, English for a language without a translation.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <optional>

#include "UiTestSupport.h"
#include "ui/Translations.h"
#include "widgets/FormatChooserList.h"

namespace {

const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for one case and puts the program back to English afterwards: the
// variables as they were, no translator installed.
class DesktopLanguage {
public:
    DesktopLanguage(const char* language, const char* lang) {
        for (const char* name : kLocaleVariables)
            saved_.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        for (const char* name : kLocaleVariables) qunsetenv(name);
        if (language) qputenv("LANGUAGE", language);
        if (lang) qputenv("LANG", lang);
    }
    ~DesktopLanguage() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) delete t;
        for (size_t i = 0; i < std::size(kLocaleVariables); ++i) {
            if (saved_[i]) qputenv(kLocaleVariables[i], *saved_[i]);
            else qunsetenv(kLocaleVariables[i]);
        }
    }

private:
    std::vector<std::optional<QByteArray>> saved_;
};

QStringList MenuTitles(QMainWindow& window) {
    QStringList titles;
    for (QAction* a : window.menuBar()->actions()) titles << a->text();
    return titles;
}

}  // namespace

TEST(Language, MainWindowFollowsTheDesktopLanguage) {
    const struct {
        const char* language;  // LANGUAGE, or nullptr for unset
        const char* lang;      // LANG, or nullptr for unset
        const char* installed;
        QStringList menus;
        const char* addButton;
        const char* startButton;
        const char* videoGroup;
        const char* fullScreen;  // the first zoom mode
        Qt::Key fileKey;  // the File menu's accelerator
        const char* exitItem;
        Qt::Key editKey;  // the Edit menu's
        const char* cropItem;
    } cases[] = {
        {"de", nullptr, "de", {"&Datei", "&Bearbeiten", "E&xtras", "&Hilfe"}, "H&inzufügen", "Starten", "Video-Optionen",
         "Vollbild", Qt::Key_D, "&Beenden", Qt::Key_B, "&Zuschneiden"},
        {"fr", nullptr, "fr", {"&Fichier", "&Édition", "&Outils", "&Aide"}, "A&jouter", "Démarrer", "Options vidéo",
         "Plein écran", Qt::Key_F, "&Quitter", Qt::Key_Eacute, "&Recadrer"},
        // The first language of the list with a translation; the locale when LANGUAGE is unset.
        {"xx:de_AT:fr", "fr_FR.UTF-8", "de_AT", {"&Datei", "&Bearbeiten", "E&xtras", "&Hilfe"}, "H&inzufügen", "Starten",
         "Video-Optionen", "Vollbild", Qt::Key_D, "&Beenden", Qt::Key_B, "&Zuschneiden"},
        {nullptr, "fr_FR.UTF-8", "fr_FR", {"&Fichier", "&Édition", "&Outils", "&Aide"}, "A&jouter", "Démarrer",
         "Options vidéo", "Plein écran", Qt::Key_F, "&Quitter", Qt::Key_Eacute, "&Recadrer"},
        // No translation for the language, or English asked for first: English.
        {"xx", nullptr, "", {"&File", "&Edit", "&Tools", "&Help"}, "&Add", "Start", "Video Options", "Full Screen",
         Qt::Key_F, "&Exit", Qt::Key_E, "&Crop"},
        {"en_GB:de", "de_DE.UTF-8", "", {"&File", "&Edit", "&Tools", "&Help"}, "&Add", "Start", "Video Options",
         "Full Screen", Qt::Key_F, "&Exit", Qt::Key_E, "&Crop"},
    };
    // Opens a menu of the bar with its accelerator, as a user does; the items' captions.
    const auto openMenu = [](TfrmMain& window, Qt::Key key) -> QMenu* {
        uitest::WindowKey(window, key, Qt::AltModifier);
        if (!uitest::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; })) {
            ADD_FAILURE() << "Alt+" << QKeySequence(key).toString().toStdString() << " opened no menu";
            return nullptr;
        }
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    const auto closeMenu = [](QMenu* menu) {
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(uitest::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") +
                     " LANG=" + (c.lang ? c.lang : "(unset)"));
        DesktopLanguage desktop(c.language, c.lang);
        EXPECT_EQ(InstallDesktopTranslations(*qApp).toStdString(), c.installed);
        uitest::MainWindowFixture f;
        TfrmMain& window = *f.window;
        EXPECT_EQ(MenuTitles(window), c.menus);
        EXPECT_EQ(uitest::Find<QToolButton>(window, "btnAdd")->text().toStdString(), c.addButton);
        EXPECT_EQ(uitest::Find<QPushButton>(window, "SpeedButton1")->text().toStdString(), c.startButton);
        EXPECT_EQ(uitest::Find<QGroupBox>(window, "grpbxVideo")->title().toStdString(), c.videoGroup);

        // Every column of the job list is wide enough for its translated caption.
        QHeaderView* header = uitest::Find<QTreeView>(window, "lvFiles")->header();
        for (int column = 1; column < header->count(); ++column)
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        // The zoom modes show translated (the box keeps its values).
        EXPECT_EQ(uitest::Find<QComboBox>(window, "cmbZoom")->itemText(0).toStdString(), c.fullScreen);

        // The translated accelerators open the menus, which are translated too.
        QMenu* file = openMenu(window, c.fileKey);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->title(), c.menus[0]);
        QStringList items;
        for (QAction* a : file->actions()) items << a->text();
        EXPECT_TRUE(items.contains(QString::fromUtf8(c.exitItem))) << items.join(", ").toStdString();
        closeMenu(file);
        // With no file in the list, the Edit menu offers nothing to edit, in any language.
        QMenu* edit = openMenu(window, c.editKey);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->title(), c.menus[1]);
        QAction* crop = nullptr;
        for (QAction* a : edit->actions())
            if (a->text() == QString::fromUtf8(c.cropItem)) crop = a;
        ASSERT_NE(crop, nullptr) << c.cropItem;
        EXPECT_FALSE(crop->isEnabled());
        closeMenu(edit);
    }
}

TEST(Language, QtsOwnTextsFollowToo) {
    // The standard buttons of the message boxes come from Qt's own translations.
    DesktopLanguage desktop("de", nullptr);
    ASSERT_EQ(InstallDesktopTranslations(*qApp), "de");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Ja");
    // The core's messages, which quillmar-cli shows in English, are German in the desktop program.
    uitest::MainWindowFixture f;
    f.window->findChild<QAction*>("mnuStart")->trigger();
    const std::vector<std::string> wanted{
        "Warnung: Bitte wählen Sie eine Datei aus, indem Sie ihr Kästchen ankreuzen."};
    EXPECT_EQ(f.prompt.messages, wanted);
}

// Texts from the data files show in the language too, with its decimal separator, while what is
// stored stays the catalogue's English (typos included: the translation mends them for display).
TEST(Language, DataFileTextsShowTranslatedAndStayStoredInEnglish) {
    DesktopLanguage desktop("de", nullptr);
    ASSERT_EQ(InstallDesktopTranslations(*qApp), "de");
    uitest::MainWindowFixture f;
    TfrmMain& window = *f.window;
    const auto items = [&](const char* name) {
        QStringList texts;
        auto* box = uitest::Find<QComboBox>(window, name);
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        return texts;
    };
    EXPECT_TRUE(items("cmbChannel").contains(QString::fromUtf8("Stereo, 2 Kanäle"))) << items("cmbChannel").join('|').toStdString();
    const QStringList rates = items("cmbFrameRate");
    EXPECT_TRUE(rates.contains("29,97") || rates.contains("23,976")) << rates.join('|').toStdString();
    EXPECT_FALSE(rates.join('|').contains('.')) << rates.join('|').toStdString();

    auto* list = uitest::Find<FormatChooserList>(window, "lst1");
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
    EXPECT_TRUE(rows.contains("Handy") && rows.contains("Nintendo Wii")) << rows.join('|').toStdString();
    EXPECT_EQ(FormatDisplayName("Nitendeo Wii AVI Video (*.avi)").toStdString(), "Nintendo Wii AVI-Video (*.avi)");
    EXPECT_EQ(FormatDisplayName("a name of no format").toStdString(), "a name of no format");
    // A stored (English) name finds its translated row.
    const int wii = static_cast<int>(rows.indexOf("Nintendo Wii"));
    list->ToggleCategory(wii);
    ASSERT_EQ(list->item(wii + 1)->text().toStdString(), "Nintendo Wii AVI-Video (*.avi)");
    list->SelectByName("Nitendeo Wii AVI Video (*.avi)");
    EXPECT_EQ(list->currentRow(), wii + 1);
}

TEST(Language, PreferredLanguagesReadLikeGettext) {
    const struct {
        QStringList environment;  // NAME=VALUE
        QStringList wanted;
    } cases[] = {
        {{"LANGUAGE=fr:de_CH:fr", "LANG=it_IT.UTF-8"}, {"fr", "de_CH", "it_IT"}},
        {{"LANGUAGE=", "LC_ALL=pt_BR.ISO-8859-1@euro", "LC_MESSAGES=de_DE", "LANG=fr_FR"}, {"pt_BR"}},
        {{"LC_MESSAGES=de_DE.UTF-8", "LANG=fr_FR"}, {"de_DE"}},
        {{"LANG=C.UTF-8"}, {}},
        {{"LANGUAGE=POSIX::C", "LANG=C"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env;
        for (const QString& v : c.environment) env.insert(v.section('=', 0, 0), v.section('=', 1));
        EXPECT_EQ(PreferredLanguages(env), c.wanted) << c.environment.join(' ').toStdString();
    }
}
