// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Snapshot.h"

#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/AppText.h"
#include "app/ConversionOptions.h"
#include "app/GlobalUnit.h"
#include "app/OutputNames.h"
#include "app/ParameterLists.h"

namespace fs = std::filesystem;

namespace {

// Deleter for the JPEG writer's std::unique_ptr, so the file is closed on every way out of
// WriteJpegFile, including the throw from CannotWrite.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

[[noreturn]] void CannotWrite(const std::string& path) {
    throw std::runtime_error(FillIn(AppText("Snapshot", "Cannot write the file %1"), {path}));
}

// Wraps the bitmap's own rows without copying them (QImage keeps the pointer, not the pixels), so
// the view must not outlive picture; both callers use it only within one expression.
QImage ViewOf(const TBitmap24& picture) {
    return QImage(picture.Bits(), picture.Width(), picture.Height(), picture.Stride(), QImage::Format_BGR888);
}

}  // namespace

void WriteBmpFile(const std::string& path, const TBitmap24& picture) {
    // convertToFormat gives an owned RGB888 image of the same pixels, which Qt's "BMP" writer
    // saves; a false return from save becomes the exception.
    if (!ViewOf(picture).convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "BMP"))
        CannotWrite(path);
}

namespace {

// libjpeg's default error exit ends the process; jump back to the writer instead.
struct JpegErrorManager {
    // pub is the first member, so the jpeg_error_mgr pointer libjpeg hands back in cinfo->err can
    // be cast to the whole JpegErrorManager in JpegErrorExit.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's error_exit: it never returns into libjpeg but jumps to the setjmp
// in CompressJpeg, which destroys the compressor and reports false.
void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1); }

// Returns false when libjpeg failed; no C++ object lives in this frame across the jump.
bool CompressJpeg(FILE* file, const TBitmap24& picture, int quality) {
    jpeg_compress_struct cinfo{};
    JpegErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(picture.Width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.Height());
    cinfo.input_components = 3;
    // in_color_space has to be set before jpeg_set_defaults, which chooses its defaults from it;
    // JCS_EXT_BGR lets libjpeg read the bitmap's BGR bytes without reordering them.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows go in top down, one per call, each starting next_scanline * Stride bytes into the
        // bitmap; the const_cast only meets JSAMPROW's type.
        JSAMPROW row = const_cast<JSAMPROW>(picture.Bits() + static_cast<size_t>(cinfo.next_scanline) * picture.Stride());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

void WriteJpegFile(const std::string& path, const TBitmap24& picture, int quality) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    // Quality is clamped first (0 becomes 1, 150 becomes 100); checking fflush makes a failed
    // write of stdio's buffer show here instead of passing unseen in the closing fclose.
    if (!file || !CompressJpeg(file.get(), picture, std::clamp(quality, 1, 100)) || std::fflush(file.get()) != 0)
        CannotWrite(path);
}

TBitmap24 StretchBitmap(const TBitmap24& picture, int width, int height) {
    // Each side is at least 1, so a 0 x 0 request gives a 1 x 1 picture.
    TBitmap24 out(std::max(width, 1), std::max(height, 1));
    const QImage scaled = ViewOf(picture).scaled(out.Width(), out.Height(), Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation);
    // Copied row by row because QImage pads its rows to a multiple of 4 bytes while out has its
    // own Stride; only the Width*3 pixel bytes of each row are taken.
    for (int y = 0; y < out.Height(); ++y)
        std::copy_n(scaled.constScanLine(y), out.Width() * 3, out.Bits() + static_cast<size_t>(y) * out.Stride());
    return out;
}

std::vector<std::string> WriteSnapshot(const TBitmap24& frame, const TBitmap24& small, TAppSettings& settings,
                                       IUserPrompt& prompt, std::string* folderUsed) {
    std::vector<std::string> written;
    std::string folder = settings.SnapOutPutDir();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        prompt.ShowMessageBox(AppText("ConversionOptions", kCaptionWarning),
                              FolderReplacedMessage(folder, DefaultOutputDir()));
        fs::create_directories(DefaultOutputDir(), ec);
        settings.SetSnapOutPutDir(DefaultOutputDir());
    }
    const bool full = settings.SnapFullSize(), smallOn = settings.SnapSmallSize();
    const bool bmp = settings.SnapBmp(), jpg = settings.SnapJpg();
    const int quality = settings.JpgCmp();
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (folderUsed) *folderUsed = folder;

    // The first set keeps the plain names; a later one adds a number ("Snapshot_full_2.bmp"), the
    // first for which no file of the set exists, so no snapshot replaces an earlier one.
    const auto named = [&](const char* name, int set) {
        if (set == 1) return folder + name;
        const fs::path plain(name);
        return folder + plain.stem().string() + "_" + std::to_string(set) + plain.extension().string();
    };
    int set = 1;
    const auto setTaken = [&] {
        // All four names count, enabled or not, and symlink_status makes a dangling link count as
        // taken; e.g. when only Snapshot_small.jpg exists, set 1 is taken and set 2 writes
        // Snapshot_full_2.bmp.
        return std::any_of(std::begin(kSnapshotNames), std::end(kSnapshotNames), [&](const char* name) {
            std::error_code ec;
            return fs::exists(fs::symlink_status(named(name, set), ec));
        });
    };
    while (setTaken()) ++set;

    const auto write = [&](bool on, const char* name, const TBitmap24& picture, bool jpeg) {
        if (!on) return;
        const std::string path = named(name, set);
        if (jpeg) WriteJpegFile(path, picture, quality);
        else WriteBmpFile(path, picture);
        written.push_back(path);
    };
    // The write order fixes the order of the returned paths; when one write throws, the files
    // written before it stay on disk and no list is returned.
    write(full && bmp, kSnapshotNames[0], frame, false);
    write(smallOn && bmp, kSnapshotNames[1], small, false);
    write(full && jpg, kSnapshotNames[2], frame, true);
    write(smallOn && jpg, kSnapshotNames[3], small, true);
    return written;
}

std::vector<std::string> TakeSnapshot(const TBitmap24& frame, int smallWidth, int smallHeight, TAppSettings& settings,
                                      IUserPrompt& prompt, const std::function<void(const std::string&)>& openFolder) {
    // An empty frame returns before any folder is made, any message is shown or openFolder is
    // called.
    if (frame.Width() <= 0 || frame.Height() <= 0) return {};
    std::string folder;
    std::vector<std::string> written =
        WriteSnapshot(frame, StretchBitmap(frame, smallWidth, smallHeight), settings, prompt, &folder);
    // openFolder runs even when the preferences enable no format and nothing was written.
    if (openFolder) openFolder(folder);
    return written;
}
