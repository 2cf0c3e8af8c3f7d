// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a media file, read through a memory I/O context: the probe's facts and its
// description text must come out of whatever the demuxer makes of them.
#include <algorithm>
#include <cstring>

#include "base/AVPtr.h"
#include "fuzz/FuzzSupport.h"
#include "probe/AVProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Shared read state for both callbacks; pos stays within [0, size].
struct TMemory {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Copies at most what remains from pos and returns AVERROR_EOF rather than 0 at the end; e.g. size
// 10, pos 8, a 4096-byte request gives 2 bytes.
int ReadMemory(void* opaque, uint8_t* buf, int size) {
    auto* m = static_cast<TMemory*>(opaque);
    const size_t n = std::min(static_cast<size_t>(size), m->size - m->pos);
    if (n == 0) return AVERROR_EOF;
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<int>(n);
}

// AVSEEK_FORCE is masked off first; AVSEEK_SIZE reports the total length without moving pos.
int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* m = static_cast<TMemory*>(opaque);
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return static_cast<int64_t>(m->size);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<int64_t>(m->pos); break;
        case SEEK_END: base = static_cast<int64_t>(m->size); break;
        default: return -1;
    }
    // Targets before 0 or past the end are refused with pos unchanged; e.g. size 100, pos 90,
    // SEEK_CUR +20 gives -1.
    if (offset < -base || base + offset > static_cast<int64_t>(m->size)) return -1;
    m->pos = static_cast<size_t>(base + offset);
    return static_cast<int64_t>(m->pos);
}

// Frees the context's current buffer, which the context may have swapped for another, then the
// context itself.
struct TIoDeleter {
    void operator()(AVIOContext* p) const {
        if (!p) return;
        av_freep(&p->buffer);
        avio_context_free(&p);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietMediaLibraries();
    TMemory memory{data, size};
    constexpr int kBuffer = 4096;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
    std::unique_ptr<AVIOContext, TIoDeleter> io(
        avio_alloc_context(buffer, kBuffer, 0, &memory, ReadMemory, nullptr, SeekMemory));
    // The buffer was never handed over, so it is freed here.
    if (!io) {
        av_free(buffer);
        return 0;
    }
    AVFormatContext* raw = avformat_alloc_context();
    raw->pb = io.get();
    // Marks pb as caller-owned, so closing the input leaves it to the deleter.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->probesize = 1 << 16;
    if (avformat_open_input(&raw, "", nullptr, nullptr) < 0) return 0;  // frees raw
    // Declared after io, so it is destroyed first, while the I/O context still exists.
    av::InputContextPtr ctx(raw);
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0) return 0;
    TAVProbe probe;
    probe.AttachContext(ctx.get());
    (void)probe.FileStreamInfo();
    (void)probe.AudioStreamInfo(-1);
    (void)probe.VideoStreamInfo(-1);
    // The bound includes nb_streams, one index past the last stream.
    for (unsigned i = 0; i <= ctx->nb_streams; ++i) {
        (void)probe.IsAudioStream(static_cast<int>(i));
        (void)probe.IsVideoStream(static_cast<int>(i));
    }
    (void)probe.FormatName();
    (void)probe.InfoText();
    probe.Close();
    return 0;
}
