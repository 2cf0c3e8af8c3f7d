// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/transcode/SourceTags.h"

#include <cstring>

#include "base/AVPtr.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
}

namespace {

// Matches case-insensitively against keys that describe the source's container rather than its
// content, so CopySourceTags leaves them out of the output's metadata.
bool IsContainerTag(const char* key) {
    static const char* const kKeys[] = {"major_brand", "minor_version", "compatible_brands", "encoder"};
    for (const char* k : kKeys)
        if (av_strcasecmp(key, k) == 0) return true;
    return false;
}

// The source's first attached picture, or null.
const AVStream* CoverOf(const AVFormatContext* in) {
    // Streams are scanned in index order, so the lowest-numbered attached picture wins. A stream
    // flagged as attached with an empty picture packet is passed over, since WriteCover would have
    // nothing to send.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->attached_pic.size > 0) return st;
    }
    return nullptr;
}

// Containers whose muxer writes an attached picture as the file's cover (others keep it as a
// one-picture video stream or refuse it).
bool StoresCover(const AVOutputFormat* format, AVCodecID codec) {
    const char* name = format->name;
    // MP3 and FLAC accept the cover whatever its codec. The mp4, ipod and mov formats accept it
    // only as MJPEG, PNG or BMP.
    if (!std::strcmp(name, "mp3") || !std::strcmp(name, "flac")) return true;
    const bool movFamily = !std::strcmp(name, "mp4") || !std::strcmp(name, "ipod") || !std::strcmp(name, "mov");
    return movFamily && (codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_PNG || codec == AV_CODEC_ID_BMP);
}

}  // namespace

void CopySourceTags(AVFormatContext* out, const AVFormatContext* in) {
    const AVDictionaryEntry* tag = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry. Passing the previous entry
    // continues from it, and the loop ends when null comes back.
    while ((tag = av_dict_get(in->metadata, "", tag, AV_DICT_IGNORE_SUFFIX))) {
        if (IsContainerTag(tag->key)) continue;
        // With AV_DICT_DONT_OVERWRITE, a value the output already holds for the key stays; the
        // source's value for that key is dropped.
        av_dict_set(&out->metadata, tag->key, tag->value, AV_DICT_DONT_OVERWRITE);
    }
}

AVStream* AddCoverStream(AVFormatContext* out, const AVFormatContext* in) {
    const AVStream* cover = CoverOf(in);
    if (!cover || !StoresCover(out->oformat, cover->codecpar->codec_id)) return nullptr;
    // An output that already has any video stream, encoded or copied, gets no cover added.
    for (unsigned i = 0; i < out->nb_streams; ++i)
        if (out->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return nullptr;
    AVStream* st = avformat_new_stream(out, nullptr);
    if (!st) return nullptr;
    if (avcodec_parameters_copy(st->codecpar, cover->codecpar) < 0) return nullptr;
    // A zero tag lets the output muxer pick its own tag for the codec instead of keeping the
    // source container's.
    st->codecpar->codec_tag = 0;
    st->time_base = cover->time_base;
    // Assignment replaces any other disposition bits copied from the source.
    st->disposition = AV_DISPOSITION_ATTACHED_PIC;
    av_dict_copy(&st->metadata, cover->metadata, 0);
    return st;
}

int WriteCover(AVFormatContext* out, AVStream* cover, const AVFormatContext* in) {
    const AVStream* source = CoverOf(in);
    // A null cover means AddCoverStream added nothing, and that counts as success. CoverOf finds
    // the same stream again because the input is unchanged.
    if (!cover || !source) return 0;
    const av::PacketPtr pkt = av::MakePacket();
    // The packet becomes a reference to the source's picture data. Either failure is reported as
    // ENOMEM.
    if (!pkt || av_packet_ref(pkt.get(), &source->attached_pic) < 0) return AVERROR(ENOMEM);
    pkt->stream_index = cover->index;
    pkt->pts = pkt->dts = 0;
    pkt->duration = 0;
    pkt->flags |= AV_PKT_FLAG_KEY;
    // av_write_frame sends the packet straight to the muxer without interleaving, so it lands
    // right after the header with timestamp 0.
    return av_write_frame(out, pkt.get());
}
