// quillmar-screenshots-effects OUTDIR VIDEO: the effect and watermark dialog's part of the
// screenshots (scripts/screenshots_effects.sh runs it under Xvfb).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/QtDispatcher.h"
#include "ui/screenshots/EffectDialogShots.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationDisplayName("Quillmar");
    InstallQtMainThreadDispatcher();
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: quillmar-screenshots-effects OUTDIR VIDEO\n");
        return 2;
    }
    QDir().mkpath(args[1]);
    QTemporaryDir work;
    return ShootEffectDialog(args[1], args[2], work.path()) ? 0 : 1;
}
