// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/GlobalUnit.h"

namespace {

// The web site link: blue, red while the pointer is over it; the default handler opens it.
class LinkLabel : public QLabel {
public:
    // Gives the label its object name and the URL as its accessible name, so the link can be found
    // and announced without parsing the HTML text.
    explicit LinkLabel(const QString& url) : url_(url) {
        setObjectName("lblLink");
        setOpenExternalLinks(true);
        // Browser-style interaction lets the anchor be focused and activated from the keyboard as
        // well as clicked.
        setTextInteractionFlags(Qt::TextBrowserInteraction);
        setAccessibleName(url);
        Paint("blue");
    }

protected:
    void enterEvent(QEnterEvent*) override { Paint("red"); }
    void leaveEvent(QEvent*) override { Paint("blue"); }

private:
    // The URL is HTML-escaped once and used as both the href and the visible text. The whole text
    // is rebuilt on each colour change because the colour is an inline style on the anchor.
    void Paint(const char* color) {
        setText(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%1</a>").arg(url_.toHtmlEscaped(), color));
    }
    QString url_;
};

}  // namespace

TfrmAbout::TfrmAbout(const TGlobalObject& global, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle(tr("About"));
    setMinimumSize(360, 190);
    auto* picture = new QLabel;
    picture->setObjectName("imgProgram");
    // With no parent, or a parent without an icon, the style's standard play icon is shown
    // instead, always scaled to 33x33.
    const QIcon icon = parent ? parent->windowIcon() : QIcon();
    picture->setPixmap((icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_MediaPlay) : icon).pixmap(33, 33));
    // The version is appended with no separator, so any spacing comes from the version text
    // itself.
    auto* name = new QLabel(QString::fromStdString(global.ProductTitle() + global.VersionText()));
    name->setObjectName("lblAppNameVer");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    auto* link = new LinkLabel(QString::fromStdString(global.WebSiteUrl()));
    auto* ok = new QPushButton(tr("&Ok"));
    ok->setObjectName("btn1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(16, 16, 16, 12);
    g->setHorizontalSpacing(14);
    // The picture spans rows 0 and 1 of column 0. The stretch on row 2 pushes the Ok button to the
    // bottom right.
    g->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(name, 0, 1);
    g->addWidget(link, 1, 1);
    g->setColumnStretch(1, 1);  // extra width goes to the texts, which stay beside the picture
    g->setRowStretch(2, 1);
    g->addWidget(ok, 3, 1, Qt::AlignRight);
}
