// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/VideoSink.h"

#include <algorithm>
#include <cstring>

#include "base/Bitmap.h"

void TYuvPicture::Resize(int w, int h) {
    // Negative sizes become 0 and odd ones are rounded down, e.g. 641 x 481 gives 640 x 480 and
    // chroma planes of 320 * 240.
    width = std::max(0, w) & ~1;
    height = std::max(0, h) & ~1;
    // Each plane gets kScalerSlack spare bytes past its width * height entries.
    y.resize(static_cast<size_t>(width) * height + kScalerSlack);
    u.resize(static_cast<size_t>(width / 2) * (height / 2) + kScalerSlack);
    v.resize(u.size());
}

void TYuvPicture::FillBlack() {
    // Luma 16 with neutral chroma 128 is studio-range black; the slack bytes are filled too.
    std::fill(y.begin(), y.end(), uint8_t{16});
    std::fill(u.begin(), u.end(), uint8_t{128});
    std::fill(v.begin(), v.end(), uint8_t{128});
}

void TRecordingVideoSink::ClientSize(int& width, int& height) {
    std::lock_guard lock(mutex_);
    width = clientWidth_;
    height = clientHeight_;
}

bool TRecordingVideoSink::SetVideoSize(int width, int height) {
    std::lock_guard lock(mutex_);
    // Records every requested size and always reports success.
    areaSizes_.emplace_back(width, height);
    return true;
}

void TRecordingVideoSink::ShowPicture(const TYuvPicture& picture, const TDisplayRect& rect) {
    TShown s;
    s.ptsUs = picture.ptsUs;
    s.width = picture.width;
    s.height = picture.height;
    s.rect = rect;
    s.when = std::chrono::steady_clock::now();
    // Computed before taking the lock; the maximum includes the slack bytes.
    s.maxLuma = picture.y.empty() ? 0 : *std::max_element(picture.y.begin(), picture.y.end());
    std::lock_guard lock(mutex_);
    shown_.push_back(s);
    // Keeps a copy of the whole picture for LastPicture.
    last_ = picture;
}

std::vector<TRecordingVideoSink::TShown> TRecordingVideoSink::Shown() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers read it without holding the lock.
    return shown_;
}

size_t TRecordingVideoSink::ShownCount() const {
    std::lock_guard lock(mutex_);
    return shown_.size();
}

TYuvPicture TRecordingVideoSink::LastPicture() const {
    std::lock_guard lock(mutex_);
    return last_;
}

std::vector<std::pair<int, int>> TRecordingVideoSink::AreaSizes() const {
    std::lock_guard lock(mutex_);
    return areaSizes_;
}
