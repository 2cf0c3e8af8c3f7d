// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GuiPost.h"

#include <QCoreApplication>

namespace guipost {

std::mutex& PostMutex() {
    static std::mutex mutex;
    return mutex;
}

#if defined(__SANITIZE_THREAD__)
namespace {
class OrderFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent*) override {
        // Every post made so far is complete: the event about to be delivered may be one.
        std::lock_guard lock(PostMutex());
        return false;
    }
};
}  // namespace

void InstallOrderFilter() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QObject* filter = app->findChild<QObject*>(QStringLiteral("guipost-order"), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new OrderFilter(app);
        filter->setObjectName(QStringLiteral("guipost-order"));
    }
    // The last installed filter runs first: again, so that it runs before ones installed since.
    app->removeEventFilter(filter);
    app->installEventFilter(filter);
}
#else
void InstallOrderFilter() {}
#endif

}  // namespace guipost
