// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/OutputFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "base/UnicodeProtocol.h"
#include "engine/options/OptionStore.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// The folder an output is written in, for messages ("." for a bare name).
std::string FolderOf(const std::string& fileName) {
    // The parent of "clips/a.mp4" is "clips". A bare "a.mp4" has an empty parent, which reads as
    // ".", so a message always names a folder.
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The file system path of a name as the caller gave it.
std::string LocalPath(const std::string& name) {
    // Only a leading "file:" scheme is cut, so "file:out.mp4" becomes "out.mp4". Any other name
    // passes through as converted.
    std::string path = WideFileName(LibraryFileName(name));
    if (path.rfind("file:", 0) == 0) path.erase(0, 5);
    return path;
}

// Sets an option of the muxer's own table when this muxer has it (the MPEG muxers' "preload", the
// GIF muxer's "loop").
void SetMuxerOption(AVFormatContext* oc, const char* name, int64_t value) {
    // With no search flags, av_opt_find looks only in the muxer's own option table. A muxer
    // without the option is left alone instead of failing on it.
    if (oc->priv_data && av_opt_find(oc->priv_data, name, nullptr, 0, 0)) av_opt_set_int(oc->priv_data, name, value, 0);
}

const char* CodecNameOf(const TOutputStream& out) {
    // A copy stream has no encoder of its own to name, so messages show "copy" for it.
    return out.copy ? "copy" : avcodec_get_name(out.encoder.Context()->codec_id);
}

}  // namespace

TOutputFile::TOutputFile(const std::string& fileName, TOutputFileSettings settings)
    : settings_(std::move(settings)), fileName_(fileName) {
    const std::string& formatName = settings_.formatName;
    const std::string libraryName = LibraryFileName(fileName);
    const AVOutputFormat* of = nullptr;
    // A format named in the settings must be a known muxer, or the constructor throws. Otherwise
    // the muxer is guessed from the file name, and a name that matches none throws too.
    if (!formatName.empty()) {
        of = av_guess_format(formatName.c_str(), nullptr, nullptr);
        if (!of)
            throw FFmpegException(
                ::Format("Requested output format '%s' is not a suitable output format", formatName.c_str()));
    } else {
        of = av_guess_format(nullptr, libraryName.c_str(), nullptr);
        if (!of) throw FFmpegException(::Format("Unable to find a suitable output format for '%s'", fileName.c_str()));
    }
    // Made with the muxer's own option object, so its options can be set before the header.
    AVFormatContext* oc = nullptr;
    // On failure nothing is owned. On success ctx_ owns the context from here, and Close frees it.
    if (avformat_alloc_output_context2(&oc, of, nullptr, libraryName.c_str()) < 0 || !oc)
        throw FFmpegException("avformat_alloc_context failed");
    ctx_.reset(oc);
}

// Destroying an output that never got its trailer deletes the file, through Close.
TOutputFile::~TOutputFile() { Close(); }

bool TOutputFile::IsFormat(const char* name) const { return std::strcmp(ctx_->oformat->name, name) == 0; }

TOutputStream& TOutputFile::AddStream(AVMediaType type, const AVCodec* codec, std::vector<TBitstreamFilterSpec> filters,
                                      uint32_t tag, int threadCount) {
    AVFormatContext* oc = ctx_.get();
    // Checked before the stream is made, so every index used below to read streamIds stays under
    // MAX_STREAMS.
    if (static_cast<int>(oc->nb_streams) >= MAX_STREAMS) throw FFmpegException("Could not alloc stream");
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (!st) throw FFmpegException("Could not alloc stream");
    // A zero id leaves the id the muxer gives by default.
    if (settings_.streamIds[st->index]) st->id = settings_.streamIds[st->index];
    auto out = std::make_unique<TOutputStream>();
    out->stream = st;
    out->type = type;
    // The encoder context is allocated even for a null codec, so its fields can be set by the
    // stream setup before the run.
    out->encoder.Allocate(codec);
    AVCodecContext* c = out->encoder.Context();
    c->codec_type = type;
    c->thread_count = threadCount;
    // A zero tag leaves the codec tag to the muxer.
    if (tag) c->codec_tag = tag;
    out->bitstreamFilterSpecs = std::move(filters);
    // Streams are held by unique_ptr, so the returned reference stays valid when later streams
    // grow the vector.
    streams_.push_back(std::move(out));
    return *streams_.back();
}

void TOutputFile::SetMetadata() {
    const TOutputFileSettings& s = settings_;
    AVFormatContext* oc = ctx_.get();
    // Zero writes no creation time. The time is formatted in UTC: 86400 gives
    // "1970-01-02T00:00:00.000000Z".
    if (s.timestampSeconds) {
        char text[64];
        const time_t t = static_cast<time_t>(s.timestampSeconds);
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
        av_dict_set(&oc->metadata, "creation_time", text, 0);
    }
    // av_dict_set with no flags replaces an existing key. Walking the list backwards therefore
    // lets the first of duplicate keys win, and an entry named creation_time replaces the one set
    // above.
    for (auto it = s.metadata.rbegin(); it != s.metadata.rend(); ++it)
        av_dict_set(&oc->metadata, it->first.c_str(), it->second.c_str(), 0);
}

void TOutputFile::Open(int fileDescriptor, TOptionStore* store) {
    const TOutputFileSettings& s = settings_;
    AVFormatContext* oc = ctx_.get();
    const AVOutputFormat* of = oc->oformat;
    const std::string libraryName = LibraryFileName(fileName_);
    // Formats flagged AVFMT_NEEDNUMBER write numbered sequences and need a number pattern such as
    // "img%03d.png" in the name.
    if ((of->flags & AVFMT_NEEDNUMBER) && !av_filename_number_test(libraryName.c_str()))
        throw FFmpegException(fileName_ + ": Number syntax expected in filename");
    // AVFMT_NOFILE muxers do their own I/O. No file is opened, opened_ stays false, and Close
    // never deletes anything for them.
    if (!(of->flags & AVFMT_NOFILE)) {
        const int rc = fileDescriptor >= 0 ? OpenOutputDescriptor(&oc->pb, fileDescriptor)
                                           : OpenOutputFile(&oc->pb, libraryName, nullptr);
        if (rc < 0) throw FFmpegException(LibraryErrorText(fileName_, rc));
        // From here an output without a trailer is removed at Close.
        opened_ = true;
    }
    // Seconds become microseconds: 0.5 gives 500000.
    SetMuxerOption(oc, "preload", static_cast<int64_t>(s.muxPreloadSeconds * 1000000));
    oc->max_delay = static_cast<int>(s.muxMaxDelaySeconds * 1000000);
    // A negative loop count leaves the muxer's own default.
    if (s.loopOutput >= 0) SetMuxerOption(oc, "loop", s.loopOutput);
    // The store's options are applied after the values above, as the muxer's encoding options.
    if (store) store->Apply(oc, AV_OPT_FLAG_ENCODING_PARAM);
}

void TOutputFile::SetUpBitstreamFilters() {
    for (size_t k = 0; k < streams_.size(); ++k) {
        TOutputStream& out = *streams_[k];
        for (const TBitstreamFilterSpec& entry : out.bitstreamFilterSpecs) {
            // A spec may carry the filter itself or only its name. An unknown name or a failed
            // allocation throws.
            const AVBitStreamFilter* filter = entry.filter ? entry.filter : av_bsf_get_by_name(entry.name.c_str());
            AVBSFContext* raw = nullptr;
            if (!filter || av_bsf_alloc(filter, &raw) < 0)
                throw FFmpegException(::Format("Unknown bitstream filter %s", entry.name.c_str()));
            // Owned from here, so a throw below frees it.
            BsfPtr bsf(raw);
            const bool first = out.bitstreamFilters.empty();
            // The filters form a chain. The first reads the stream's parameters and the source
            // time base, and each later one reads the output of the one before.
            avcodec_parameters_copy(bsf->par_in, first ? out.stream->codecpar : out.bitstreamFilters.back()->par_out);
            bsf->time_base_in = first ? out.SourceTimeBase() : out.bitstreamFilters.back()->time_base_out;
            // Arguments use the form "key=value:key=value".
            if (!entry.args.empty() && bsf->priv_data) av_set_options_string(bsf->priv_data, entry.args.c_str(), "=", ":");
            const int rc = av_bsf_init(bsf.get());
            if (rc < 0)
                throw FFmpegException(::Format("%s failed for stream %d, codec %s: %s", entry.name.c_str(),
                                               static_cast<int>(k), CodecNameOf(out), LibraryErrorMessage(rc).c_str()));
            out.bitstreamFilters.push_back(std::move(bsf));
        }
        // The stream then describes what the last filter produces, which is why this must run
        // before WriteHeader.
        if (!out.bitstreamFilters.empty())
            avcodec_parameters_copy(out.stream->codecpar, out.bitstreamFilters.back()->par_out);
    }
}

bool TOutputFile::WriteHeader() {
    // Repeat calls do nothing, so the header is written once.
    if (headerWritten_) return true;
    if (avformat_write_header(ctx_.get(), nullptr) < 0) return false;
    headerWritten_ = true;
    return true;
}

void TOutputFile::WriteTrailer() {
    if (!headerWritten_) return;
    const int rc = av_write_trailer(ctx_.get());
    // Cleared before the result is checked, so a second call never writes the trailer again.
    // trailerWritten_ is set only on success, so a failed trailer leaves the file to be deleted at
    // Close.
    headerWritten_ = false;
    if (rc < 0) ThrowWriteError(rc);
    trailerWritten_ = true;
}

// A write that failed names the file and its folder: "No space left on device" alone does not
// say where the space ran out.
void TOutputFile::ThrowWriteError(int rc) const {
    throw FFmpegException(::Format("Cannot write the output file \"%s\" in the folder \"%s\": %s.", fileName_.c_str(),
                                   FolderOf(fileName_).c_str(), LibraryErrorMessage(rc).c_str()));
}

// An output written through our own context that has lost its name would be encoded in full for
// nobody: the task ends as soon as that shows.
void TOutputFile::CheckStillThere() const {
    // Nothing is checked before the context exists or while the file is not known to be lost.
    if (!ctx_ || !OutputFileDeleted(ctx_->pb)) return;
    const std::string folder = FolderOf(fileName_);
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be read counts as gone.
    const bool folderGone = !std::filesystem::is_directory(folder, ec);
    throw FFmpegException(::Format("The output file \"%s\" was deleted while it was written%s.", fileName_.c_str(),
                                   folderGone ? (": the output folder \"" + folder + "\" is gone").c_str() : ""));
}

// What is on disk lags the bytes muxed by up to a whole I/O buffer, which is all of a small
// low-rate file for a while.
int64_t TOutputFile::Size() const {
    if (!ctx_ || !ctx_->pb) return 0;
    // avio_size can return a negative error on an unseekable output. The maximum then falls back
    // to the position or the handed bytes.
    return std::max({avio_size(ctx_->pb), avio_tell(ctx_->pb), handedBytes_.load(std::memory_order_relaxed)});
}

void TOutputFile::Mux(TOutputStream& out, AVPacket* packet, AVRational timeBase) {
    // Timestamps go from the caller's time base to the stream's, which the muxer may have set at
    // the header.
    av_packet_rescale_ts(packet, timeBase, out.stream->time_base);
    packet->stream_index = out.stream->index;
    // Counted before the write, because av_interleaved_write_frame takes over the packet's data
    // and leaves the packet blank.
    handedBytes_.fetch_add(packet->size, std::memory_order_relaxed);  // the muxer takes the packet
    const int rc = av_interleaved_write_frame(ctx_.get(), packet);
    if (rc < 0) ThrowWriteError(rc);
    // The size is computed per packet only when it is published.
    if (publishSize_) muxedSize_ = Size();
}

void TOutputFile::Write(TOutputStream& out, AVPacket* packet, bool exitOnError, TFFBaseComponent* sender) {
    // The delay is counted in source ticks and added before any rescaling. Unset timestamps stay
    // unset.
    if (packet && out.DelayTicks()) {
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += out.DelayTicks();
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += out.DelayTicks();
    }
    if (out.bitstreamFilters.empty()) {
        Mux(out, packet, out.SourceTimeBase());
        return;
    }
    // Through the filters in list order; a filter that fails passes the packet on unchanged.
    std::vector<av::PacketPtr> pending;
    pending.push_back(av::MakePacket());
    if (packet) av_packet_ref(pending.back().get(), packet);
    else pending.back().reset();
    AVRational tb = out.SourceTimeBase();
    for (const BsfPtr& filter : out.bitstreamFilters) {
        AVBSFContext* bsf = filter.get();
        std::vector<av::PacketPtr> next;
        int rc = 0;
        // Each packet sent is drained fully. EAGAIN (the filter wants more input) and EOF (the
        // filter is flushed) both end the draining normally.
        for (av::PacketPtr& p : pending) {
            rc = av_bsf_send_packet(bsf, p.get());
            if (rc < 0) break;
            for (;;) {
                av::PacketPtr o = av::MakePacket();
                rc = av_bsf_receive_packet(bsf, o.get());
                if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                    rc = 0;
                    break;
                }
                if (rc < 0) break;
                next.push_back(std::move(o));
            }
            if (rc < 0) break;
        }
        // With exitOnError the task stops. Otherwise the error is logged, and the packets from
        // before this filter are muxed in its place, in the time base they had.
        if (rc < 0) {
            const std::string message = ::Format("%s failed for stream %d, codec %s: %s", bsf->filter->name,
                                                 out.stream->index, CodecNameOf(out),
                                                 LibraryErrorText(WideFileName(ctx_->url), rc).c_str());
            if (exitOnError) throw FFmpegException(message);
            TFFLogger::Instance().Log(sender, llError, message);
            break;  // the packets go on as they are
        }
        // Only this filter's output goes on, in its output time base.
        pending = std::move(next);
        tb = bsf->time_base_out;
    }
    // A null entry still here (the end marker, when the first filter failed on it) is not muxed.
    for (av::PacketPtr& p : pending)
        if (p) Mux(out, p.get(), tb);
}

void TOutputFile::Close() {
    if (!ctx_) return;
    AVFormatContext* oc = ctx_.get();
    // A NOFILE muxer has no file handle to close.
    const bool hasFile = oc->oformat && !(oc->oformat->flags & AVFMT_NOFILE);
    // The file is closed before it may be removed below.
    if (hasFile && oc->pb) CloseOutputFile(&oc->pb);
    for (auto& out : streams_) out->encoder.Free();
    streams_.clear();
    // Freed after the encoders, since the streams belong to the context.
    ctx_.reset();
    // An output that was never finished (a failed run, or one never run) is broken or empty: it
    // holds nothing worth keeping. A stopped run finishes its files.
    if (opened_ && !trailerWritten_) {
        std::error_code ec;
        const std::filesystem::path path(LocalPath(fileName_));
        // Only a regular file is removed, so a device or pipe named as output is never deleted.
        // Errors are ignored through ec.
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    }
}
