// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PictureOverlay.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/AppText.h"

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string OpenErrorText(const std::string& path, int err) {
    if (err == ENOENT || err == ENOTDIR)
        return FillIn(AppText("PictureOverlay",
                              "Cannot open the watermark image \"%1\": the file does not exist. "
                              "Choose an existing picture in the watermark settings."),
                      {path});
    return FillIn(AppText("PictureOverlay",
                          "Cannot open the watermark image \"%1\": %2. Check the file's permissions "
                          "or choose another picture in the watermark settings."),
                  {path, std::strerror(err)});
}

// True only when the application object is a QGuiApplication; with a bare QCoreApplication or none
// at all the cast gives null, and fonts cannot be used.
bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The low byte is red, the next green, the third blue: 0x00FF8000 gives red 0x00, green 0x80, blue
// 0xFF.
QColor ColorOf(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Reverses the order of a frame's rows for its lifetime; an empty view is left alone.
class TRowFlip {
public:
    // The constructor flips and the destructor flips again, and two flips restore the original row
    // order.
    explicit TRowFlip(const TBitmapView& frame) : frame_(frame) { Flip(); }
    ~TRowFlip() { Flip(); }
    TRowFlip(const TRowFlip&) = delete;
    TRowFlip& operator=(const TRowFlip&) = delete;

private:
    // Swaps the top and bottom rows through a one-row buffer, moving inward until they meet, so an
    // odd height leaves the middle row in place. Only width * 3 bytes move per row; row padding is
    // untouched.
    void Flip() {
        if (frame_.Empty()) return;
        const size_t bytes = static_cast<size_t>(frame_.width) * 3;
        std::vector<uint8_t> row(bytes);
        for (int top = 0, bottom = frame_.height - 1; top < bottom; ++top, --bottom) {
            std::memcpy(row.data(), frame_.Row(top), bytes);
            std::memcpy(frame_.Row(top), frame_.Row(bottom), bytes);
            std::memcpy(frame_.Row(bottom), row.data(), bytes);
        }
    }
    TBitmapView frame_;
};

// True when every pixel of an Alpha8 picture is opaque: such a picture blends as one without alpha.
bool FullyOpaque(const QImage& alpha) {
    // Stops at the first byte below 255; a picture with no rows counts as opaque.
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* row = alpha.constScanLine(y);
        if (std::any_of(row, row + alpha.width(), [](uchar a) { return a != 255; })) return false;
    }
    return true;
}

}  // namespace

// Converts points to pixels at 96 per inch and adds a half before truncating. Example: 11 pt gives
// (1056 + 36) / 72 = 15. A non-positive size becomes 8 pt, and the size is capped at 1000 pt so
// the product stays small.
int WaterFontPixelSize(int32_t points) {
    const int64_t pt = points <= 0 ? 8 : std::min<int64_t>(points, 1000);
    return static_cast<int>((pt * 96 + 36) / 72);  // rounds halves up, as the screen's font mapping does
}

// Only the name of a default TWaterFont is replaced by the system's general font family; any other
// name passes through unchanged.
std::string WaterFontFace(const std::string& name) {
    if (name != TWaterFont{}.Name) return name;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
}

bool DrawOverlayText(const TBitmapView& frame, const std::string& text, const TWaterFont& font, int32_t x,
                     int32_t y, std::string* error) {
    // Empty text or an empty frame counts as success with nothing drawn.
    if (text.empty() || frame.Empty()) return true;
    const int64_t rowBytes = static_cast<int64_t>(frame.width) * 3;
    if (std::abs(static_cast<int64_t>(frame.stride)) < rowBytes) {
        SetError(error, AppText("PictureOverlay",
                                "Cannot draw the watermark text: the frame's rows are shorter than its width."));
        return false;
    }
    if (!FontsAvailable()) {
        SetError(error, AppText("PictureOverlay",
                                "Cannot draw the watermark text: fonts are not available because the program "
                                "created no GUI application object."));
        return false;
    }

    // Wrap the frame's own pixels; Qt draws straight into them. A bottom-up frame is wrapped from its
    // last row, with its rows swapped around the drawing, so the glyphs come out exactly as on a
    // top-down frame (drawing through a flipped transform would rasterise them differently).
    const bool bottomUp = frame.stride < 0;
    // With a negative stride, Row(height - 1) is the lowest address, and rows rise from there by
    // |stride|. Surface row 0 is therefore the frame's last row, and the flip below moves the
    // frame's top row there for the drawing.
    uint8_t* base = bottomUp ? frame.Row(frame.height - 1) : frame.bits;
    QImage surface(base, frame.width, frame.height, std::abs(frame.stride), QImage::Format_BGR888);
    // Declared after the surface, so it is destroyed before it and restores the rows on every
    // return, including a failed begin. An empty view makes it do nothing for top-down frames.
    const TRowFlip flip(bottomUp ? frame : TBitmapView{});

    QFont qfont(QString::fromStdString(WaterFontFace(font.Name)));
    qfont.setPixelSize(WaterFontPixelSize(font.Size));
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setUnderline(font.Underline);
    qfont.setStrikeOut(font.StrikeOut);

    QPainter painter;
    if (!painter.begin(&surface)) {
        SetError(error, AppText("PictureOverlay", "Cannot draw the watermark text: the frame cannot be painted on."));
        return false;
    }
    painter.setFont(qfont);
    painter.setPen(ColorOf(font.Color));
    painter.setBackgroundMode(Qt::TransparentMode);
    // y is the top of the text, and drawText takes a baseline, so the ascent moves the baseline
    // down by the font's height above it.
    const qreal ascent = QFontMetricsF(qfont, &surface).ascent();
    painter.drawText(QPointF(x, static_cast<qreal>(y) + ascent), QString::fromStdString(text));
    painter.end();
    return true;
}

std::shared_ptr<const TOverlayPicture> LoadOverlayImage(const std::string& path, std::string* error) {
    struct stat st {};
    // The stat runs first so that a missing path or a folder gets its own message before the
    // reader tries any format.
    if (::stat(path.c_str(), &st) != 0) {
        SetError(error, OpenErrorText(path, errno));
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        SetError(error, FillIn(AppText("PictureOverlay",
                                       "Cannot open the watermark image \"%1\": it is a folder. "
                                       "Choose a picture file in the watermark settings."),
                               {path}));
        return nullptr;
    }
    QImageReader reader(QString::fromStdString(path));
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        SetError(error, FillIn(AppText("PictureOverlay",
                                       "Cannot read the watermark image \"%1\": %2. "
                                       "Choose a BMP, PNG or JPEG picture in the watermark settings."),
                               {path, reader.errorString().toStdString()}));
        return nullptr;
    }
    TOverlayPicture picture;
    // Straight (not premultiplied) colours, so a half transparent pixel keeps its colour and the
    // blend alone decides how much of it shows.
    if (loaded.hasAlphaChannel()) {
        // ARGB32 keeps straight colours, and Alpha8 keeps only the opacity. If either conversion
        // fails, loaded becomes null, the BGR888 conversion below is then null too, and the
        // out-of-memory error is reported.
        if (loaded.format() != QImage::Format_ARGB32) loaded = loaded.convertToFormat(QImage::Format_ARGB32);
        picture.alpha = loaded.isNull() ? QImage() : loaded.convertToFormat(QImage::Format_Alpha8);
        // A fully opaque plane is dropped so BlendOverlayImage takes its path without per-pixel
        // opacity.
        if (picture.alpha.isNull()) loaded = QImage();
        else if (FullyOpaque(picture.alpha)) picture.alpha = QImage();
    }
    picture.color = loaded.format() == QImage::Format_BGR888 ? loaded : loaded.convertToFormat(QImage::Format_BGR888);
    if (picture.color.isNull()) {
        SetError(error, FillIn(AppText("PictureOverlay",
                                       "Cannot convert the watermark image \"%1\" to 24-bit colour: "
                                       "out of memory. Choose a smaller picture."),
                               {path}));
        return nullptr;
    }
    return std::make_shared<const TOverlayPicture>(std::move(picture));
}

// The stat runs outside the lock, and the lock guards only the cached state. The picture is
// reloaded when the path, the modification time in nanoseconds or the size differs. A failed load
// is cached too, so a broken file is not read again until its stamp changes.
std::shared_ptr<const TOverlayPicture> TOverlayImageCache::Get(const std::string& path, std::string* error) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const int statErr = exists ? 0 : errno;

    std::lock_guard<std::mutex> lock(mutex_);
    if (!exists) {
        // Nothing to keep: the next Get looks again, so a file that appears later is picked up.
        valid_ = false;
        image_.reset();
        SetError(error, OpenErrorText(path, statErr));
        return nullptr;
    }
    const TFileStamp stamp{static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                           static_cast<int64_t>(st.st_size)};
    if (!valid_ || path_ != path || !(stamp_ == stamp)) {
        error_.clear();
        image_ = LoadOverlayImage(path, &error_);
        path_ = path;
        stamp_ = stamp;
        valid_ = true;
    }
    // A cached failure hands out its stored message on each call, so every frame reports it.
    if (!image_) SetError(error, error_);
    return image_;
}
