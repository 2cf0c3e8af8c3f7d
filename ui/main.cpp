// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar: the desktop program. Files given on the command line are added to the job list.
#include <QApplication>
#include <QStringList>

#include "app/GlobalUnit.h"
#include "ui/GuiUserPrompt.h"
#include "ui/MainWindow.h"
#include "ui/QtDispatcher.h"
#include "ui/QuitSignals.h"
#include "ui/SplashWindow.h"
#include "ui/Translations.h"

namespace {

// Exceptions that escape an event handler end here and are shown; the program goes on.
class TQuillmarApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ShowApplicationException(std::current_exception());
            return false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    TQuillmarApplication app(argc, argv);
    app.setApplicationName("quillmar");
    app.setDesktopFileName("quillmar");
    InstallDesktopTranslations(app);
    InstallQtMainThreadDispatcher();

    TfrmCover splash(QString::fromStdString(ProgramFolder()), QString::fromStdString(GetFileVersionText()));
    splash.show();
    splash.repaint();
    app.processEvents();

    TfrmMain window;
    splash.CloseWhenShown(&window);
    InstallQuitSignals(&window, [&window] { window.CloseForSystem(); });
    window.show();

    QStringList files = app.arguments().mid(1);
    if (!files.isEmpty()) window.AddPaths(files);
    const int status = app.exec();
    return status;
}
