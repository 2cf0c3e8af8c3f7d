// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the trim and crop dialog tests share: one QApplication with the Qt dispatcher, a job list
// of one source file, the player's state read safely, and conversions through quillmar-cli.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/IniStore.h"
#include "tests/ui/UiApplication.h"
#include "tests/ui/UiInput.h"
#include "app/JobList.h"
#include "engine/EngineComponent.h"
#include "support/TestMedia.h"
#include "ui/QtDispatcher.h"

namespace dialogtest {


// A job list holding one source file, selected.
struct OneJob {
    explicit OneJob(const std::string& source, int64_t durationUs) {
        jobs.AddProbed({TProbedSource{source, true, durationUs, ""}});
        jobs.Select(0);
    }
    TlvFilesRecord& Job() { return *jobs.Row(0).Record; }

    std::string dir = testmedia::TempDir();
    TIniStore settings{dir + "/quillmar.ini"};
    TIniStore formats{dir + "/quillmarformat.ini"};
    ZAReravIRE engine;
    TJobList jobs{engine, settings, formats,
                  [this](const std::string& source, const std::string& suffix) {
                      return dir + "/" + std::filesystem::path(source).stem().string() + suffix;
                  }};
};

// Serves events until pred() holds or timeoutMs passes; returns pred().
template <typename Pred>
bool WaitFor(Pred pred, int timeoutMs = 15000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

template <typename T>
T* Find(QWidget& window, const char* name) {
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Converts `source` with the job options into a fresh folder, with the shipped settings of the
// general H.264 format (no small device ceiling) at the source's frame rate and the given picture size; returns the output.
inline std::string Convert(const std::string& source, const std::string& options,
                           const std::string& videoSize = "as source") {
    const std::string dir = testmedia::TempDir();
    const auto shipped = std::filesystem::path(testmedia::CliPath()).parent_path().parent_path() / "share" /
                         "quillmar" / "quillmar.ini";
    testmedia::WriteFile(dir + "/s.ini", testmedia::ReadFile(shipped.string()));
    TIniStore settings(dir + "/s.ini");
    settings.WriteString("formatInfo2303", "paraFrameRate", "as source");
    settings.WriteString("formatInfo2303", "paraVideoSize", videoSize);
    settings.WriteString("formatInfo2303", "paraVideoBitRate", "3000");
    std::string log;
    const int status = testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " convert --format 2303 --settings " +
                                          testmedia::Quote(dir + "/s.ini") + " --output-dir " +
                                          testmedia::Quote(dir + "/out") + " " + options + " " +
                                          testmedia::Quote(source),
                                      &log, true);
    EXPECT_EQ(status, 0) << options << "\n" << log;
    const auto files = testmedia::FolderEntries(dir + "/out");
    if (files.size() != 1) {
        ADD_FAILURE() << "expected one output for " << options << "\n" << log;
        return "";
    }
    return dir + "/out/" + files[0];
}

// The picture size of a file's first video stream.
inline std::pair<int, int> VideoSize(const std::string& path) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " +
                       testmedia::Quote(path),
                   &out);
    int w = 0, h = 0;
    std::sscanf(out.c_str(), "%d,%d", &w, &h);
    return {w, h};
}

// Every decoded picture of a file as BGR bytes of width x height.
inline std::vector<std::string> DecodedFrames(const std::string& path, int width, int height) {
    std::string raw;
    EXPECT_EQ(testmedia::Run("ffmpeg -v error -i " + testmedia::Quote(path) + " -f rawvideo -pix_fmt bgr24 -", &raw), 0);
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    std::vector<std::string> frames;
    for (size_t at = 0; at + bytes <= raw.size(); at += bytes) frames.push_back(raw.substr(at, bytes));
    return frames;
}

// Mean absolute difference of two BGR pictures of the same size, leaving out a border of
// `border` pixels (where the previews draw the crop outline).
inline double MeanDifference(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int width, int height,
                             int border) {
    double sum = 0;
    int n = 0;
    for (int y = border; y < height - border; ++y)
        for (int x = border * 3; x < (width - border) * 3; ++x, ++n)
            sum += std::abs(int(a[y * strideA + x]) - int(b[y * strideB + x]));
    return n ? sum / n : 1e9;
}

}  // namespace dialogtest
