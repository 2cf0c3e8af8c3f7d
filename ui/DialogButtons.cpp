#include "ui/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

TDialogButtons MakeDefaultOkCancelRow(QDialog* dialog) {
    TDialogButtons b;
    const auto button = [](const char* caption, const char* name) {
        auto* p = new QPushButton(caption);
        p->setObjectName(name);
        p->setAutoDefault(false);
        return p;
    };
    b.btnDefault = button("&Default", "btnDefault");
    b.btnOk = button("&Ok", "btnOk");
    b.btnOk->setDefault(true);
    b.btnCancel = button("&Cancel", "btnCancel");
    b.row = new QHBoxLayout;
    b.row->addWidget(b.btnDefault);
    b.row->addStretch();
    b.row->addWidget(b.btnOk);
    b.row->addWidget(b.btnCancel);
    QObject::connect(b.btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}
