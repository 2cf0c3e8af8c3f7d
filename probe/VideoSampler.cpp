// SPDX-License-Identifier: GPL-3.0-or-later
#include "probe/VideoSampler.h"

#include <mutex>

#include "base/FFUtils.h"
#include "base/UnicodeProtocol.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Seeking lands on the key picture before a point; at most this many pictures are decoded on the
// way to the point itself (a file with few key pictures would otherwise be sampled at its start).
constexpr int kMaxPicturesToPoint = 300;

}  // namespace

// Each failure leaves error_ set and the members empty, because the locals free what was opened.
// Only a full success moves them in, so a null Stream() marks failure.
TVideoSampler::TVideoSampler(const std::string& fileName) {
    AVFormatContext* raw = nullptr;
    if (const int r = OpenInputFile(&raw, fileName, nullptr, nullptr); r < 0) {
        error_ = LibraryErrorMessage(r);
        return;
    }
    av::InputContextPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        error_ = "the file's streams cannot be read";
        return;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        error_ = "it has no picture this program can decode";
        return;
    }
    AVStream* stream = input->streams[index];
    av::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        error_ = "out of memory";
        return;
    }
    decoder->thread_count = 0;
    {
        std::lock_guard<std::mutex> lock(CodecLock());
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
            error_ = "its picture decoder cannot be opened";
            return;
        }
    }
    // Other streams are discarded so the demuxer does not hand up their packets.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (static_cast<int>(i) != index) input->streams[i]->discard = AVDISCARD_ALL;
    input_ = std::move(input);
    decoder_ = std::move(decoder);
    stream_ = stream;
}

// The decoder is closed under the same codec lock it was opened under, and the input closes
// afterwards with the other members.
TVideoSampler::~TVideoSampler() {
    std::lock_guard<std::mutex> lock(CodecLock());
    decoder_.reset();
}

int64_t TVideoSampler::StartUs() const {
    return input_ && input_->start_time != AV_NOPTS_VALUE ? input_->start_time : 0;
}

// An unknown duration is AV_NOPTS_VALUE, which is negative, so callers read it as unknown.
int64_t TVideoSampler::DurationUs() const { return input_ ? input_->duration : 0; }

bool TVideoSampler::Seek(int64_t us) {
    // Stream -1 takes `us` in AV_TIME_BASE units, and the backward flag lands on the key picture
    // at or before it. The flush drops pictures buffered from the old position.
    if (!input_ || av_seek_frame(input_.get(), -1, us, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(decoder_.get());
    // For example, 2 s is 2000000 µs, which in a 1/90000 time base is 180000.
    fromPts_ = av_rescale_q(us, AV_TIME_BASE_Q, stream_->time_base);
    return true;
}

void TVideoSampler::Sample(int count, const std::function<void(AVFrame*)>& take) {
    if (!input_) return;
    int taken = 0, passed = 0;
    bool draining = false;
    while (taken < count) {
        const int r = avcodec_receive_frame(decoder_.get(), picture_.get());
        if (r == 0) {
            ++decoded_;
            const int64_t pts = picture_->best_effort_timestamp;
            // Pictures before the seek point are skipped, but after 300 of them every further
            // early picture is taken. Pictures without a time are always taken.
            const bool early = fromPts_ != AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE && pts < fromPts_;
            if (!early || ++passed >= kMaxPicturesToPoint) {
                ++taken;
                take(picture_.get());
            }
            av_frame_unref(picture_.get());
            continue;
        }
        // EAGAIN means the decoder needs input. Anything else, including end of file, or EAGAIN
        // once draining, ends the sampling.
        if (r != AVERROR(EAGAIN) || draining) return;
        if (av_read_frame(input_.get(), packet_.get()) < 0) {
            // At end of file a null packet starts draining, so the decoder gives up the pictures
            // it still holds.
            draining = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_->index) avcodec_send_packet(decoder_.get(), packet_.get());
        av_packet_unref(packet_.get());
    }
}

bool FirstPicturesInterlaced(const std::string& fileName, int pictures) {
    TVideoSampler sampler(fileName);
    int interlaced = 0;
    sampler.Sample(pictures, [&](AVFrame* f) { interlaced += f->interlaced_frame ? 1 : 0; });
    // This needs a strict majority of decoded pictures, so 6 of 10 counts and 5 of 10 does not. A
    // file that failed to open decodes none and gives false.
    return sampler.Decoded() > 0 && interlaced * 2 > sampler.Decoded();
}
