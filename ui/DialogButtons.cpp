// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogButtons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TDialogButtons MakeDefaultOkCancelRow(QDialog* dialog) {
    TDialogButtons b;
    // Every button has autoDefault off, so Enter presses only Ok, which is set as the default,
    // whichever button has the focus.
    const auto button = [](const char* caption, const char* name) {
        auto* p = new QPushButton(QCoreApplication::translate("DialogButtons", caption));
        p->setObjectName(name);
        p->setAutoDefault(false);
        return p;
    };
    // QT_TRANSLATE_NOOP only marks the captions for extraction; the lambda translates them at run
    // time in the same "DialogButtons" context.
    b.btnDefault = button(QT_TRANSLATE_NOOP("DialogButtons", "&Default"), "btnDefault");
    b.btnOk = button(QT_TRANSLATE_NOOP("DialogButtons", "&Ok"), "btnOk");
    b.btnOk->setDefault(true);
    b.btnCancel = button(QT_TRANSLATE_NOOP("DialogButtons", "&Cancel"), "btnCancel");
    b.row = new QHBoxLayout;
    b.row->addWidget(b.btnDefault);
    b.row->addStretch();
    b.row->addWidget(b.btnOk);
    b.row->addWidget(b.btnCancel);
    QObject::connect(b.btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QLabel* BuddyCaption(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    // For example, "&Width:" gives the accessible name "Width"; the label keeps "&" for its
    // accelerator because only a copy is edited.
    field->setAccessibleName(QString(text).remove('&').remove(':'));
    return label;
}
