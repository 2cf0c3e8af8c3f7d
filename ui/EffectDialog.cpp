// SPDX-License-Identifier: GPL-3.0-or-later
// The effect and watermark dialog: its pages, the controls' rules, loading the job and storing it.
#include "ui/EffectDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/SeekBar.h"
#include "widgets/StillVideoPanel.h"

namespace {

// Sizes offered in the size chooser, 7 to 70 inclusive (64 items); 7 is also the size taken when
// the chooser has no current item.
constexpr int kFirstFontSize = 7;
constexpr int kLastFontSize = 70;
// The text field shows the watermark's face, style and colour; its size only up to this, so that
// a 70-point text cannot push the dialog's rows apart.
constexpr int kLargestShownPointSize = 16;
// The neutral adjustment ("Reset"): the conversion skips the colour routine at exactly 255/0/255.
constexpr int kNeutralBrightness = 255, kNeutralContrast = 0, kNeutralSaturation = 255, kNeutralExposure = 0;
// The transparency that "Clear Image" restores, on the slider's 0 to 255 scale.
constexpr int kClearedImageAlpha = 125;

// Unpacks 0x00BBGGRR with red in the lowest byte, so 0x0000FF ("Red" in kNamedColors) gives
// QColor(255, 0, 0); bits above the 24th are ignored.
QColor ColorOf(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// The inverse of ColorOf: QColor(255, 0, 0) packs to 0x0000FF. Alpha is dropped.
uint32_t BgrOf(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// A 16x16 icon for the colour chooser; the gray frame keeps white or silver swatches visible
// against the list's background.
QIcon Swatch(uint32_t bgr) {
    QPixmap pixmap(16, 16);
    pixmap.fill(ColorOf(bgr));
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// Sets the object name and the accessible name and returns the same pointer, so a widget can be
// built and named in one expression.
template <typename T>
T* Named(T* widget, const char* name, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}

// A horizontal slider with the given range, at least 120 pixels wide.
QSlider* MakeSlider(const char* name, const QString& accessibleName, int minimum, int maximum) {
    auto* s = Named(new QSlider(Qt::Horizontal), name, accessibleName);
    s->setRange(minimum, maximum);
    s->setMinimumWidth(120);
    return s;
}

// A field beside a slider that shows its position and takes a typed one (Enter or leaving the
// field moves the slider; what lies outside its range goes to the nearest end).
QLineEdit* MakeValueField(const char* name, const QString& accessibleName, QSlider* slider) {
    // The field starts with the slider's current value.
    auto* e = Named(new QLineEdit(QString::number(slider->value())), name, accessibleName);
    e->setAlignment(Qt::AlignRight);
    // Wide enough for five digits plus 12 pixels of padding.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // The validator lets a value up to ten times the maximum through, so Enter still fires
    // editingFinished and the slider clamps it. For example, on a 0 to 100 slider, "150" is
    // accepted and moves the slider to 100.
    e->setValidator(new QIntValidator(std::min(slider->minimum(), 0), slider->maximum() * 10, e));
    // The slider drives the field, including changes made by code such as LoadJob or the Clear
    // buttons.
    QObject::connect(slider, &QSlider::valueChanged, e, [e](int v) { e->setText(QString::number(v)); });
    QObject::connect(e, &QLineEdit::editingFinished, slider, [e, slider] {
        bool ok = false;
        const int typed = e->text().toInt(&ok);
        // An unparsable text (ok false) leaves the slider where it was.
        if (ok) slider->setValue(std::clamp(typed, slider->minimum(), slider->maximum()));
        // Also when the slider stays where it was (a value past its end, or the same one).
        e->setText(QString::number(slider->value()));
    });
    return e;
}

// A spin box that only its arrows (and its slider) change, tied to the slider both ways.
QSpinBox* MakeArrowSpin(const char* name, const QString& accessibleName, QSlider* slider) {
    // The spin box copies the slider's range and value, so both always cover the same numbers.
    auto* spin = Named(new QSpinBox, name, accessibleName);
    spin->setRange(slider->minimum(), slider->maximum());
    spin->setValue(slider->value());
    // Making the inner line edit read-only blocks typing, leaving only the arrows. If no inner
    // edit is found, the box stays editable.
    if (auto* field = spin->findChild<QLineEdit*>()) field->setReadOnly(true);
    // Linked both ways. The loop ends because setValue emits valueChanged only when the value
    // actually changes.
    QObject::connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    return spin;
}

// With a buddy, the label's mnemonic moves focus to that control.
QLabel* Caption(const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text);
    if (buddy) l->setBuddy(buddy);
    return l;
}

// A row of the grid: caption, slider, its value field and, for percentages, "%".
void AddSliderRow(QGridLayout* g, int row, const QString& caption, QSlider* slider, QLineEdit* field,
                  bool percent) {
    // Columns: 0 caption, 1 slider (the one that stretches), 2 value field, 3 optional "%".
    g->addWidget(Caption(caption, slider), row, 0);
    g->addWidget(slider, row, 1);
    g->addWidget(field, row, 2);
    if (percent) g->addWidget(Caption(QStringLiteral("%")), row, 3);
}

}  // namespace

// For example, a 60-character "clip.mp4" path gives the title, the first 50 characters, "..",
// ".mp4" and two blanks. A path of exactly 55 characters is shown whole.
QString WaterMarkCaption(const QString& sourcePath) {
    // Characters, not UTF-16 units, so that a long path is never cut inside a character.
    const QList<uint> chars = sourcePath.toUcs4();
    // This free function has no tr(), so it translates in the dialog's context directly.
    const QString title = QCoreApplication::translate("TfrmWaterMark", "Water Mark") + QStringLiteral("  ");
    if (chars.size() <= 55) return title + sourcePath;
    // Reinterprets the uint array as char32_t, which has the same size, to rebuild the first 50
    // code points.
    const QString first = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 50);
    // A path with no extension ends in ".." and the two blanks, without a lone dot.
    const QString suffix = QFileInfo(sourcePath).suffix();
    return title + first + QStringLiteral("..") +
           (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix) + QStringLiteral("  ");
}

// Four filter entries; the first, combined one is the default in Qt's file dialog.
QString TfrmWaterMark::ImageFilter() {
    return tr(
        "Picture files (*.bmp *.png *.jpg *.jpeg);;Bitmap files (*.bmp);;PNG files (*.png);;JPEG files (*.jpg *.jpeg)");
}

// The crop margins are copied once, here; the dialog only reads them.
TfrmWaterMark::TfrmWaterMark(TlvFilesRecord& job, TWaterMarkServices services, QWidget* parent)
    : QDialog(parent),
      job_(job),
      services_(std::move(services)),
      cropTop_(job.CropTop),
      cropLeft_(job.CropLeft),
      cropBottom_(job.CropBottom),
      cropRight_(job.CropRight) {
    setObjectName("frmWaterMark");
    setWindowTitle(WaterMarkCaption(QString::fromStdString(job_.SourceFile)));

    // Page order: text 0, image 1, effect 2. The dialog opens on the text page.
    pgcWaterMark_ = Named(new QTabWidget, "pgcWaterMark", tr("Settings"));
    pgcWaterMark_->addTab(BuildTextPage(), tr("Add Text"));
    pgcWaterMark_->addTab(BuildImagePage(), tr("Add Image"));
    pgcWaterMark_->addTab(BuildEffectPage(), tr("Effect"));
    pgcWaterMark_->setCurrentIndex(0);

    auto* ok = Named(new QPushButton(tr("&Ok")), "btnOk", tr("Ok"));
    auto* cancel = Named(new QPushButton(tr("&Cancel")), "btnCancel", tr("Cancel"));
    ok->setDefault(true);
    // The job record is written only here, before accept(); Cancel's reject() leaves it untouched.
    connect(ok, &QPushButton::clicked, this, [this] {
        StoreJob();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(pgcWaterMark_);
    // Stretch factor 1 gives the preview all extra width, so the tabs keep their natural width.
    top->addWidget(BuildPreviewGroup(), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);

    // A single-shot timer with a zero interval fires on the next turn of the event loop.
    // Restarting it before then still gives one RedecoratePaused call.
    redecorate_ = new QTimer(this);
    redecorate_->setSingleShot(true);
    redecorate_->setInterval(0);
    connect(redecorate_, &QTimer::timeout, this, &TfrmWaterMark::RedecoratePaused);

    // The order matters. LoadJob fills the controls before ConnectControls, so loading triggers
    // none of the change handlers; that is why LoadJob calls the enabling and font display itself.
    // LiveChanged then hands the loaded values to the preview once.
    LoadJob();
    ConnectControls();
    ConnectPlayer();
    LiveChanged();
}

TfrmWaterMark::~TfrmWaterMark() {
    // The hook and every callback are cleared before Stop, so nothing from the player reaches this
    // dialog while it is being destroyed.
    player_.SetHook(false);
    player_.SetOnHook({});
    player_.SetOnPosition({});
    player_.SetOnState({});
    player_.SetOnFileOpen({});
    player_.Stop(true);
}

QWidget* TfrmWaterMark::BuildTextPage() {
    auto* page = new QWidget;
    edtFont_ = Named(new QLineEdit, "edtFont", tr("Text"));
    cmbFont_ = Named(new QFontComboBox, "cmbFont", tr("Font:"));
    // The face can only be picked from the list, not typed.
    cmbFont_->setEditable(false);
    cmbFontSize_ = Named(new QComboBox, "cmbFontSize", tr("Font Size:"));
    // Each item's data holds the size as an int, which findData and currentData use.
    for (int size = kFirstFontSize; size <= kLastFontSize; ++size) cmbFontSize_->addItem(QString::number(size), size);
    cmbFontColor_ = Named(new QComboBox, "cmbFontColor", tr("Font Color:"));
    // Item data is the 0x00BBGGRR value. The names are marked with QT_TR_NOOP in the header, so
    // tr() translates them here.
    for (const auto& [name, bgr] : kNamedColors) cmbFontColor_->addItem(Swatch(bgr), tr(name), bgr);
    cmbFontColor_->addItem(tr("Custom..."));  // no colour: opens the colour chooser
    ckBold_ = Named(new QCheckBox(tr("Bold")), "ckBold", tr("Bold"));
    ckItalic_ = Named(new QCheckBox(tr("Italic")), "ckItalic", tr("Italic"));
    ckUnderline_ = Named(new QCheckBox(tr("Underline")), "ckUnderline", tr("Underline"));
    ckStrikeOut_ = Named(new QCheckBox(tr("StrikeOut")), "ckStrikeOut", tr("StrikeOut"));
    // Position sliders are percentages, 0 to 100.
    trcTextHoriz_ = MakeSlider("trcTextHoriz", tr("Text Horizontal Position"), 0, 100);
    trcTextVert_ = MakeSlider("trcTextVert", tr("Text Vertical Position"), 0, 100);
    edtTextHoriz_ = MakeValueField("edtTextHoriz", tr("Text Horizontal Percent"), trcTextHoriz_);
    edtTextVert_ = MakeValueField("edtTextVert", tr("Text Vertical Percent"), trcTextVert_);
    auto* clear = Named(new QPushButton(tr("Clear Text")), "btnClearText", tr("Clear Text"));
    connect(clear, &QPushButton::clicked, this, &TfrmWaterMark::ClearText);

    auto* styles = new QHBoxLayout;
    for (QCheckBox* box : {ckBold_, ckItalic_, ckUnderline_, ckStrikeOut_}) styles->addWidget(box);
    styles->addStretch();
    auto* g = new QGridLayout(page);
    g->addWidget(edtFont_, 0, 0, 1, 4);
    g->addWidget(Caption(tr("Font:"), cmbFont_), 1, 0);
    g->addWidget(cmbFont_, 1, 1, 1, 3);
    g->addWidget(Caption(tr("Font Size:"), cmbFontSize_), 2, 0);
    g->addWidget(cmbFontSize_, 2, 1, 1, 3, Qt::AlignLeft);
    g->addWidget(Caption(tr("Font Color:"), cmbFontColor_), 3, 0);
    g->addWidget(cmbFontColor_, 3, 1, 1, 3, Qt::AlignLeft);
    g->addWidget(Caption(tr("Font Style:")), 4, 0);
    g->addLayout(styles, 4, 1, 1, 3);
    AddSliderRow(g, 5, tr("Horizontal Position:"), trcTextHoriz_, edtTextHoriz_, true);
    AddSliderRow(g, 6, tr("Vertical Position:"), trcTextVert_, edtTextVert_, true);
    // The empty stretching row 7 pushes "Clear Text" to the bottom of the page.
    g->setRowStretch(7, 1);
    g->addWidget(clear, 8, 0, 1, 4, Qt::AlignRight);
    g->setColumnStretch(1, 1);
    return page;
}

QWidget* TfrmWaterMark::BuildImagePage() {
    auto* page = new QWidget;
    edtAddImage_ = Named(new QLineEdit, "edtAddImage", tr("Image:"));
    // Read-only: the path comes from the job or from BrowseImage, never from typing.
    edtAddImage_->setReadOnly(true);
    auto* browse = Named(new QPushButton(tr("&Brows")), "btnBrows", tr("Brows"));
    connect(browse, &QPushButton::clicked, this, &TfrmWaterMark::BrowseImage);
    trcImageHoriz_ = MakeSlider("trcImageHoriz", tr("Image Horizontal Position"), 0, 100);
    trcImageVert_ = MakeSlider("trcImageVert", tr("Image Vertical Position"), 0, 100);
    // Transparency on a 0 to 255 scale, with no "%" column.
    trcImageAlpha_ = MakeSlider("trcImageAlpha", tr("Transparency:"), 0, 255);
    edtImageHoriz_ = MakeValueField("edtImageHoriz", tr("Image Horizontal Percent"), trcImageHoriz_);
    edtImageVert_ = MakeValueField("edtImageVert", tr("Image Vertical Percent"), trcImageVert_);
    edtImageAlpha_ = MakeValueField("edtImageAlpha", tr("Transparency Value"), trcImageAlpha_);
    rbTransparent1_ = Named(new QRadioButton(tr("Transparent style 1")), "rbTransparent1", tr("Transparent style 1"));
    rbTransparent2_ = Named(new QRadioButton(tr("Transparent style 2")), "rbTransparent2", tr("Transparent style 2"));
    // This default is overridden by LoadJob from the job's blend style.
    rbTransparent1_->setChecked(true);
    auto* clear = Named(new QPushButton(tr("Clear Image")), "btnClearImage", tr("Clear Image"));
    connect(clear, &QPushButton::clicked, this, &TfrmWaterMark::ClearImage);

    auto* styles = new QHBoxLayout;
    styles->addWidget(rbTransparent1_);
    styles->addWidget(rbTransparent2_);
    styles->addStretch();
    auto* g = new QGridLayout(page);
    g->addWidget(Caption(tr("Image:"), edtAddImage_), 0, 0);
    g->addWidget(edtAddImage_, 0, 1, 1, 2);
    g->addWidget(browse, 0, 3);
    AddSliderRow(g, 1, tr("Horizontal Position:"), trcImageHoriz_, edtImageHoriz_, true);
    AddSliderRow(g, 2, tr("Vertical Position:"), trcImageVert_, edtImageVert_, true);
    AddSliderRow(g, 3, tr("Transparency:"), trcImageAlpha_, edtImageAlpha_, false);
    g->addLayout(styles, 4, 0, 1, 4);
    g->setRowStretch(5, 1);
    g->addWidget(clear, 6, 0, 1, 4, Qt::AlignRight);
    g->setColumnStretch(1, 1);
    return page;
}

QWidget* TfrmWaterMark::BuildEffectPage() {
    auto* page = new QWidget;
    // Ranges: brightness and saturation 0 to 512 (neutral 255), contrast -100 to 100, exposure
    // -255 to 512 (both neutral 0). A value outside a range is clamped by the slider.
    trcBrightness_ = MakeSlider("trcBrightness", tr("Brightness:"), 0, 512);
    trcContrast_ = MakeSlider("trcContrast", tr("Contrast:"), -100, 100);
    trcSaturation_ = MakeSlider("trcSaturation", tr("Saturation:"), 0, 512);
    trcExposure_ = MakeSlider("trcExposure", tr("Exposure:"), -255, 512);
    spedtBrightness_ = MakeArrowSpin("spedtBrightness", tr("Brightness Value"), trcBrightness_);
    spedtContrast_ = MakeArrowSpin("spedtContrast", tr("Contrast Value"), trcContrast_);
    spedtSaturation_ = MakeArrowSpin("spedtSaturation", tr("Saturation Value"), trcSaturation_);
    spedtExposure_ = MakeArrowSpin("spedtExposure", tr("Exposure Value"), trcExposure_);
    chkProcessText_ = Named(new QCheckBox(tr("Process  Added Text")), "chkProcessText", tr("Process Added Text"));
    chkProcessImage_ = Named(new QCheckBox(tr("Process  Added Image")), "chkProcessImage", tr("Process Added Image"));
    auto* reset = Named(new QPushButton(tr("Reset")), "btnReset", tr("Reset"));
    connect(reset, &QPushButton::clicked, this, &TfrmWaterMark::ResetAdjustments);

    auto* g = new QGridLayout(page);
    const std::pair<QString, std::pair<QSlider*, QSpinBox*>> rows[] = {
        {tr("Brightness:"), {trcBrightness_, spedtBrightness_}},
        {tr("Contrast:"), {trcContrast_, spedtContrast_}},
        {tr("Saturation:"), {trcSaturation_, spedtSaturation_}},
        {tr("Exposure:"), {trcExposure_, spedtExposure_}},
    };
    // The four slider rows take grid rows 0 to 3. The check boxes then take 4 and 5, the stretch 6
    // and "Reset" 7.
    int row = 0;
    for (const auto& [caption, controls] : rows) {
        g->addWidget(Caption(caption, controls.first), row, 0);
        g->addWidget(controls.first, row, 1);
        g->addWidget(controls.second, row, 2);
        ++row;
    }
    g->addWidget(chkProcessText_, row++, 0, 1, 3);
    g->addWidget(chkProcessImage_, row++, 0, 1, 3);
    g->setRowStretch(row++, 1);
    g->addWidget(reset, row, 0, 1, 3, Qt::AlignRight);
    g->setColumnStretch(1, 1);
    return page;
}

QWidget* TfrmWaterMark::BuildPreviewGroup() {
    auto* group = Named(new QGroupBox(tr("Source Preview")), "grpPreview", tr("Source Preview"));
    imgPreview_ = Named(new StillVideoPanel, "imgPreview", tr("Preview"));
    imgPreview_->setMinimumSize(364, 236);
    imgPreview_->setAutoFillBackground(true);
    QPalette black = imgPreview_->palette();
    black.setColor(QPalette::Mid, Qt::black);  // the panel's face before the first picture
    imgPreview_->setPalette(black);
    lblPTS_ = Named(new QLabel(tr("Play Time")), "lblPTS", tr("Play Time"));
    lblLength_ = Named(new QLabel(tr("Length")), "lblLength", tr("Length"));
    const auto button = [](const char* name, const QString& hint, const char* icon, QStyle::StandardPixmap fallback) {
        auto* b = Named(new QToolButton, name, hint);
        b->setToolTip(hint);
        // A theme icon where the platform has one, otherwise the style's standard media icon.
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon), b->style()->standardIcon(fallback)));
        b->setAutoRaise(true);
        return b;
    };
    spdBtnPlay_ = button("spdBtnPlay", tr("play"), "media-playback-start", QStyle::SP_MediaPlay);
    spdBtnPause_ = button("spdBtnPause", tr("pause"), "media-playback-pause", QStyle::SP_MediaPause);
    // Play, pause and the seek bar start disabled.
    spdBtnPlay_->setEnabled(false);
    spdBtnPause_->setEnabled(false);
    trcPreview_ = new SeekBar;  // named "trcPreview"
    trcPreview_->setEnabled(false);

    auto* controls = new QHBoxLayout;
    controls->addWidget(spdBtnPlay_);
    controls->addWidget(spdBtnPause_);
    controls->addWidget(trcPreview_, 1);
    auto* times = new QHBoxLayout;
    times->addWidget(lblPTS_);
    times->addStretch();
    times->addWidget(lblLength_);
    auto* v = new QVBoxLayout(group);
    v->addWidget(imgPreview_, 1);
    v->addLayout(controls);
    v->addLayout(times);
    return group;
}

void TfrmWaterMark::ConnectControls() {
    connect(edtFont_, &QLineEdit::textChanged, this, &TfrmWaterMark::TextChanged);
    connect(cmbFont_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // With no text, face, size and colour changes leave editFont_ alone. TextChanged picks up
        // all three choosers once text is typed.
        if (edtFont_->text().isEmpty()) return;
        editFont_.Name = font.family().toStdString();
        ShowEditFont();
    });
    connect(cmbFontSize_, &QComboBox::currentIndexChanged, this, [this] {
        if (edtFont_->text().isEmpty()) return;
        editFont_.Size = cmbFontSize_->currentData().toInt();
        ShowEditFont();
    });
    connect(cmbFontColor_, &QComboBox::currentIndexChanged, this, &TfrmWaterMark::ColorChanged);
    // Each check box is paired with the TWaterFont member it sets, so one loop wires all four
    // styles.
    const std::pair<QCheckBox*, bool TWaterFont::*> styles[] = {{ckBold_, &TWaterFont::Bold},
                                                               {ckItalic_, &TWaterFont::Italic},
                                                               {ckUnderline_, &TWaterFont::Underline},
                                                               {ckStrikeOut_, &TWaterFont::StrikeOut}};
    for (const auto& [box, bit] : styles) {
        // The member pointer is captured by value; the loop's binding would not outlive the loop.
        connect(box, &QCheckBox::toggled, this, [this, member = bit](bool on) {
            editFont_.*member = on;
            ShowEditFont();
        });
    }
    // Enables or disables the image sliders as the path becomes non-empty or empty.
    connect(edtAddImage_, &QLineEdit::textChanged, this, &TfrmWaterMark::UpdateImageSliders);
    // A long path shows its end, the file's name; the whole path is in the hint.
    connect(edtAddImage_, &QLineEdit::textChanged, edtAddImage_, &QLineEdit::setToolTip);

    // Every value the preview reads: a change reaches the player's hook and the paused picture.
    for (QSlider* s : {trcTextHoriz_, trcTextVert_, trcImageHoriz_, trcImageVert_, trcImageAlpha_, trcBrightness_,
                       trcContrast_, trcSaturation_, trcExposure_})
        connect(s, &QSlider::valueChanged, this, &TfrmWaterMark::LiveChanged);
    // Qt calls slots in connection order. These LiveChanged links come after the handlers above
    // that update editFont_, so the preview reads the updated font.
    for (QCheckBox* c : {ckBold_, ckItalic_, ckUnderline_, ckStrikeOut_, chkProcessText_, chkProcessImage_})
        connect(c, &QCheckBox::toggled, this, &TfrmWaterMark::LiveChanged);
    // Only the first radio button is watched. The two are exclusive, so choosing style 2 unchecks
    // style 1 and still emits toggled.
    connect(rbTransparent1_, &QRadioButton::toggled, this, &TfrmWaterMark::LiveChanged);
    // Connected after TextChanged (above), so editFont_ is complete when LiveChanged reads it.
    connect(edtFont_, &QLineEdit::textChanged, this, &TfrmWaterMark::LiveChanged);
    connect(edtAddImage_, &QLineEdit::textChanged, this, &TfrmWaterMark::LiveChanged);
    connect(cmbFont_, &QFontComboBox::currentFontChanged, this, &TfrmWaterMark::LiveChanged);
    connect(cmbFontSize_, &QComboBox::currentIndexChanged, this, &TfrmWaterMark::LiveChanged);
    // After ColorChanged, so a "Custom..." choice reaches the preview only once the final colour
    // is selected.
    connect(cmbFontColor_, &QComboBox::currentIndexChanged, this, &TfrmWaterMark::LiveChanged);
}

void TfrmWaterMark::LoadJob() {
    loading_ = true;
    // A stored value of zero or less is shown as 0. Adjustment values are passed as they are and
    // clamped by the sliders; for example, a brightness of 600 shows as 512.
    const auto stored = [](int value) { return value > 0 ? value : 0; };
    trcTextHoriz_->setValue(stored(job_.TextHorizPct));
    trcTextVert_->setValue(stored(job_.TextVertPct));
    trcImageHoriz_->setValue(stored(job_.ImageHorizPct));
    trcImageVert_->setValue(stored(job_.ImageVertPct));
    trcImageAlpha_->setValue(stored(job_.ImageAlpha));
    (job_.ImageBlendStyle == 1 ? rbTransparent1_ : rbTransparent2_)->setChecked(true);
    trcBrightness_->setValue(job_.Brightness);
    trcContrast_->setValue(job_.Contrast);
    trcSaturation_->setValue(job_.Saturation);
    trcExposure_->setValue(job_.Exposure);
    chkProcessText_->setChecked(job_.ProcessText);
    chkProcessImage_->setChecked(job_.ProcessImage);

    editFont_ = job_.WaterFont;
    if (!job_.WaterText.empty()) {
        edtFont_->setText(QString::fromStdString(job_.WaterText));
        // The text is set before the font choosers, and the font is applied by ShowEditFont at the
        // end, since no handlers are connected yet.
        SelectFontChoosers(job_.WaterFont);
    } else {
        // The choosers show the font a text would be drawn with; the style boxes, clear, are the style.
        SelectFontChoosers(editFont_);
        // editFont_ still has the job's face, size and colour, so these values are what
        // TextChanged replaces once text is typed.
        editFont_.Bold = editFont_.Italic = editFont_.Underline = editFont_.StrikeOut = false;
    }
    ckBold_->setChecked(editFont_.Bold);
    ckItalic_->setChecked(editFont_.Italic);
    ckUnderline_->setChecked(editFont_.Underline);
    ckStrikeOut_->setChecked(editFont_.StrikeOut);
    // Remembered so that cancelling "Custom..." can return to this colour.
    lastColorIndex_ = cmbFontColor_->currentIndex();
    edtAddImage_->setText(QString::fromStdString(job_.ImageFile));
    // Cleared before the calls below, which enable the sliders and show the font directly because
    // the signals are not connected yet.
    loading_ = false;
    UpdateTextSliders();
    UpdateImageSliders();
    ShowEditFont();
}

void TfrmWaterMark::SelectFontChoosers(const TWaterFont& font) {
    // Blocked so that selecting the job's font fires neither the editFont_ handlers nor
    // LiveChanged.
    const QSignalBlocker faceBlock(cmbFont_), sizeBlock(cmbFontSize_), colorBlock(cmbFontColor_);
    cmbFont_->setCurrentFont(QFont(QString::fromStdString(WaterFontFace(font.Name))));
    int sizeIndex = cmbFontSize_->findData(font.Size);
    if (sizeIndex < 0) {
        // A size from elsewhere (the command line allows any): offered so that Ok keeps it.
        cmbFontSize_->addItem(QString::number(font.Size), font.Size);
        // The extra size is appended after 70; for example, a size of 100 becomes item 64.
        sizeIndex = cmbFontSize_->count() - 1;
    }
    cmbFontSize_->setCurrentIndex(sizeIndex);
    SelectColor(font.Color);
}

void TfrmWaterMark::SelectColor(uint32_t color) {
    // Only the low 24 bits count, so 0x01FF0000 matches "Blue".
    color &= 0xFFFFFF;
    int index = cmbFontColor_->findData(color);
    if (index < 0) {
        // The first custom colour is inserted at index 16 and pushes "Custom..." to 17. Choosing
        // that colour again finds the inserted item instead of adding a duplicate.
        index = cmbFontColor_->count() - 1;  // before "Custom..."
        cmbFontColor_->insertItem(index, Swatch(color), ColorOf(color).name(QColor::HexRgb), color);
    }
    cmbFontColor_->setCurrentIndex(index);
}

// "Custom..." carries no data, so while it is current the chosen colour reads as 0.
uint32_t TfrmWaterMark::ChosenColor() const {
    const QVariant data = cmbFontColor_->currentData();
    return data.isValid() ? data.toUInt() : 0;
}

void TfrmWaterMark::ColorChanged(int index) {
    // Ignores changes made while the job is loading.
    if (loading_) return;
    // Only "Custom..." lacks item data, so this branch runs only for that entry.
    if (!cmbFontColor_->itemData(index).isValid()) {
        // "Custom...": ask for a colour; cancelling keeps the one before.
        const QColor current = ColorOf(cmbFontColor_->itemData(lastColorIndex_).toUInt());
        const std::optional<QColor> chosen =
            services_.chooseColor ? services_.chooseColor(current) : [&]() -> std::optional<QColor> {
                const QColor c = QColorDialog::getColor(current, this, tr("Font Color"));
                return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
            }();
        // Blocked so that re-selecting does not call this method again.
        const QSignalBlocker block(cmbFontColor_);
        if (chosen) SelectColor(BgrOf(*chosen));
        else cmbFontColor_->setCurrentIndex(lastColorIndex_);
    }
    lastColorIndex_ = cmbFontColor_->currentIndex();
    // With no text, the colour is remembered in the combo only. ReadControls still reads it from
    // there.
    if (edtFont_->text().isEmpty()) return;
    editFont_.Color = ChosenColor();
    ShowEditFont();
}

void TfrmWaterMark::TextChanged() {
    // Runs even while loading, so the text sliders follow the text's presence.
    UpdateTextSliders();
    if (loading_ || edtFont_->text().isEmpty()) return;
    editFont_.Name = cmbFont_->currentFont().family().toStdString();
    // With no size item current (index -1), the smallest size, 7, is used.
    editFont_.Size = cmbFontSize_->currentIndex() < 0 ? kFirstFontSize : cmbFontSize_->currentData().toInt();
    editFont_.Color = ChosenColor();
    ShowEditFont();
}

void TfrmWaterMark::ShowEditFont() {
    QFont font(QString::fromStdString(WaterFontFace(editFont_.Name)));
    // A missing size (0 or less) shows as 8, and the shown size is capped at 16. For example, 24
    // shows as 16 and 7 as 7; editFont_ keeps the real size.
    font.setPointSize(std::clamp(editFont_.Size > 0 ? editFont_.Size : 8, 1, kLargestShownPointSize));
    font.setBold(editFont_.Bold);
    font.setItalic(editFont_.Italic);
    font.setUnderline(editFont_.Underline);
    font.setStrikeOut(editFont_.StrikeOut);
    edtFont_->setFont(font);
    QPalette palette = edtFont_->palette();
    // The text colour of the field shows the watermark colour.
    palette.setColor(QPalette::Text, ColorOf(editFont_.Color));
    edtFont_->setPalette(palette);
}

void TfrmWaterMark::UpdateTextSliders() {
    const bool on = !edtFont_->text().isEmpty();
    // Position sliders and fields are enabled only while there is watermark text.
    for (QWidget* w : std::initializer_list<QWidget*>{trcTextHoriz_, trcTextVert_, edtTextHoriz_, edtTextVert_})
        w->setEnabled(on);
}

void TfrmWaterMark::UpdateImageSliders() {
    const bool on = !edtAddImage_->text().isEmpty();
    // Position and transparency controls are enabled only while an image path is set.
    for (QWidget* w : std::initializer_list<QWidget*>{trcImageHoriz_, trcImageVert_, trcImageAlpha_, edtImageHoriz_,
                                                      edtImageVert_, edtImageAlpha_})
        w->setEnabled(on);
}

void TfrmWaterMark::ClearText() {
    // Clearing fires textChanged, which disables the sliders and updates the preview.
    edtFont_->clear();
    {
        // The positions are shared with the player's video thread, so they are reset under
        // liveMutex_.
        std::lock_guard lock(liveMutex_);
        textPosition_ = {};
    }
    // Sliders can be set while disabled, so they still reach 0.
    trcTextHoriz_->setValue(0);
    trcTextVert_->setValue(0);
}

void TfrmWaterMark::ClearImage() {
    edtAddImage_->clear();
    trcImageHoriz_->setValue(0);
    trcImageVert_->setValue(0);
    // Transparency returns to 125 rather than 0.
    trcImageAlpha_->setValue(kClearedImageAlpha);
    // The lock is held until return, so the reset position cannot race the hook.
    std::lock_guard lock(liveMutex_);
    imagePosition_ = {};
}

void TfrmWaterMark::BrowseImage() {
    const QString path = services_.chooseImage
                             ? services_.chooseImage(ImageFilter())
                             : QFileDialog::getOpenFileName(this, tr("Open"), QString(), ImageFilter());
    // An empty result (cancel) or a path that is not a regular file keeps the current image.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    edtAddImage_->setText(path);
}

void TfrmWaterMark::ResetAdjustments() {
    // The neutral values; the process check boxes are cleared as well.
    trcBrightness_->setValue(kNeutralBrightness);
    trcContrast_->setValue(kNeutralContrast);
    trcSaturation_->setValue(kNeutralSaturation);
    trcExposure_->setValue(kNeutralExposure);
    chkProcessText_->setChecked(false);
    chkProcessImage_->setChecked(false);
}

TfrmWaterMark::TLiveValues TfrmWaterMark::ReadControls() const {
    TLiveValues v;
    PictureSettings& p = v.picture;
    p.Brightness = trcBrightness_->value();
    p.Contrast = trcContrast_->value();
    p.Saturation = trcSaturation_->value();
    p.Exposure = trcExposure_->value();
    p.WaterText = edtFont_->text().toStdString();
    // The font Ok stores, so that the preview draws exactly what the conversion will.
    p.WaterFont = editFont_;
    // The colour comes from the combo box, because editFont_.Color is updated only while there is
    // text.
    p.WaterFont.Color = ChosenColor();
    p.ImageFile = edtAddImage_->text().toStdString();
    p.ImageAlpha = trcImageAlpha_->value();
    // Radio button state maps to blend style 1 or 2, matching LoadJob's mapping.
    p.ImageBlendStyle = rbTransparent1_->isChecked() ? 1 : 2;
    p.ProcessText = chkProcessText_->isChecked();
    p.ProcessImage = chkProcessImage_->isChecked();
    // The percentages are kept beside the picture settings; the preview turns them into positions
    // per picture.
    v.textHorizPct = trcTextHoriz_->value();
    v.textVertPct = trcTextVert_->value();
    v.imageHorizPct = trcImageHoriz_->value();
    v.imageVertPct = trcImageVert_->value();
    return v;
}

void TfrmWaterMark::StoreJob() {
    const TLiveValues v = ReadControls();
    const PictureSettings& p = v.picture;
    // Copies every control value to the job; the crop margins are not written.
    job_.WaterText = p.WaterText;
    job_.WaterFont = p.WaterFont;
    job_.TextHorizPct = v.textHorizPct;
    job_.TextVertPct = v.textVertPct;
    job_.ImageHorizPct = v.imageHorizPct;
    job_.ImageVertPct = v.imageVertPct;
    job_.ImageFile = p.ImageFile;
    job_.ImageAlpha = p.ImageAlpha;
    job_.ImageBlendStyle = p.ImageBlendStyle;
    job_.Brightness = p.Brightness;
    job_.Contrast = p.Contrast;
    job_.Saturation = p.Saturation;
    job_.Exposure = p.Exposure;
    job_.ProcessText = p.ProcessText;
    job_.ProcessImage = p.ProcessImage;
    // The pixel positions are the ones the preview last remembered, read under the same lock the
    // hook writes them with.
    std::lock_guard lock(liveMutex_);
    job_.TextX = textPosition_.x;
    job_.TextY = textPosition_.y;
    job_.ImageX = imagePosition_.x;
    job_.ImageY = imagePosition_.y;
}
