// Opening inputs, adding outputs with their streams, codec look-up and the task's cleanup.
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/CustomFFmpeg.h"
#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "base/PictureRotator.h"
#include "engine/LegacyNames.h"
#include "engine/TranscodeState.h"
#include "base/UnicodeProtocol.h"
#include "probe/AVProbe.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

TInputFile::TInputFile() = default;
// The probe is detached and reset before the decoder contexts go, and the decoder contexts are
// freed while CodecLock is held, the same lock that guards opening them and reading stream
// information.
TInputFile::~TInputFile() {
    // The probe only describes the context: detach it before the context closes.
    if (probe) probe->AttachContext(nullptr);
    probe.reset();
    {
        std::lock_guard lock(CodecLock());
        decoders.clear();
    }
}
TInputFile::TInputFile(TInputFile&&) noexcept = default;
TInputFile& TInputFile::operator=(TInputFile&&) noexcept = default;

// Gives a display name for each media type. Any value outside the five known kinds, such as
// AVMEDIA_TYPE_UNKNOWN, gives "Unknown".
const char* MediaTypeName(AVMediaType type) {
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: return "Video";
        case AVMEDIA_TYPE_AUDIO: return "Audio";
        case AVMEDIA_TYPE_DATA: return "Data";
        case AVMEDIA_TYPE_SUBTITLE: return "Subtitle";
        case AVMEDIA_TYPE_ATTACHMENT: return "Attachment";
        default: return "Unknown";
    }
}

// A task destroyed without its cleanup still closes its files (and drops empty ones) first.
void TTranscodeStateDeleter::operator()(TTranscodeState* p) const {
    if (!p) return;
    TTranscoder::FreeFiles(*p);
    delete p;
}

// Makes the transcode tables on first use, so a task that never opened a file owns none. Readers
// such as InputFileCount check transcode_ instead of calling this, so that reading does not create
// the tables.
TTranscodeState& TCustomFFmpeg::Tables() {
    if (!transcode_) transcode_.reset(new TTranscodeState());
    return *transcode_;
}

namespace {

// Whether the stream information found enough to decode the stream: a picture size and format, or
// a sample rate, channel count and sample format. Empty or damaged files often give a stream
// without them, whose conversion would write an output without that stream and call it done.
bool HasCodecParameters(const AVStream* st) {
    // Any other kind (data, subtitle, attachment) always counts as decodable.
    const AVCodecParameters* par = st->codecpar;
    switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO: return par->width > 0 && par->height > 0 && par->format >= 0;
        case AVMEDIA_TYPE_AUDIO: return par->sample_rate > 0 && par->ch_layout.nb_channels > 0 && par->format >= 0;
        default: return true;
    }
}

// A sound or picture kind whose every stream lacks parameters fails the input. Streams without
// them beside a usable one of their kind are left out, as stray streams of broadcast captures are.
void CheckCodecParameters(AVFormatContext* ic, const std::string& fileName) {
    for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        bool present = false;
        bool usable = false;
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            const AVStream* st = ic->streams[i];
            // Streams already discarded, for example by a program choice, are left out, so a kind
            // present only in skipped streams never fails the input.
            if (st->codecpar->codec_type != type || st->discard == AVDISCARD_ALL) continue;
            present = true;
            usable = usable || HasCodecParameters(st);
        }
        // Example: two audio streams, one at 48000 Hz with 2 channels and one with sample_rate 0.
        // Audio is present and usable, so nothing is thrown, and the loop below discards only the
        // second stream.
        if (present && !usable) throw FFmpegException(Format("%s: could not find codec parameters", fileName.c_str()));
        // Runs for every stream of the kind, whether or not it was already discarded. Reaching it
        // means either that the kind is absent or that at least one of its streams is usable.
        for (unsigned i = 0; i < ic->nb_streams; ++i)
            if (ic->streams[i]->codecpar->codec_type == type && !HasCodecParameters(ic->streams[i]))
                ic->streams[i]->discard = AVDISCARD_ALL;
    }
}

bool KnownMediaType(AVMediaType t) {
    return t == AVMEDIA_TYPE_VIDEO || t == AVMEDIA_TYPE_AUDIO || t == AVMEDIA_TYPE_DATA ||
           t == AVMEDIA_TYPE_SUBTITLE || t == AVMEDIA_TYPE_ATTACHMENT;
}

void ClearNames(TTaskSettings& s) {
    s.videoCodecName.clear();
    s.audioCodecName.clear();
    s.subtitleCodecName.clear();
}

// av_d2q of the sample aspect ratio that gives the display aspect at this size.
AVRational SampleAspect(double aspect, int width, int height) {
    // Example: aspect 16/9 at 1920x1080 gives 16/9*1080/1920 = 1.0, so the SAR is 1:1. With a zero
    // width or height, the picture is taken as 4:3 and the SAR becomes aspect*3/4. The SAR's
    // numerator and denominator are kept at most 255.
    const double sar = width * height == 0 ? aspect * 3 / 4 : aspect * height / width;
    return av_d2q(sar, 255);
}

// The file system path of a name as the caller gave it.
std::string LocalPath(const std::string& name) {
    // The name passes through LibraryFileName and WideFileName first. A leading "file:" protocol
    // prefix is then cut off, so "file:clip.mp4" becomes "clip.mp4".
    std::string path = WideFileName(LibraryFileName(name));
    if (path.rfind("file:", 0) == 0) path.erase(0, 5);
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Codec look-up

bool TTranscoder::FindCodec(TCustomFFmpeg& task, const std::string& name, AVMediaType type, bool encoder,
                            int strictness, const AVCodec** codec) {
    *codec = nullptr;
    // An empty name is no error: the caller gets true with a null codec and falls back to the
    // codec the container or stream suggests.
    if (name.empty()) return true;
    const char* word = encoder ? "encoder" : "decoder";
    // Only encoder names pass through TodayEncoderName before the look-up. Error messages quote
    // the name as the caller gave it.
    const std::string lookup = encoder ? TodayEncoderName(name) : name;
    const AVCodec* c = encoder ? avcodec_find_encoder_by_name(lookup.c_str()) : avcodec_find_decoder_by_name(lookup.c_str());
    if (!c) {
        task.lastError_ = Format("Unknown %s '%s'", word, name.c_str());
        return false;
    }
    // Finding a codec of the wrong kind fails, for example an audio decoder name given for video.
    if (c->type != type) {
        task.lastError_ = Format("Invalid %s type '%s'", word, name.c_str());
        return false;
    }
    // Experimental codecs are refused unless strictness is at or below FF_COMPLIANCE_EXPERIMENTAL.
    // The error then names a non-experimental codec with the same id when the library has one.
    if ((c->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && strictness > FF_COMPLIANCE_EXPERIMENTAL) {
        task.lastError_ = Format(
            "%s '%s' is experimental and might produce bad results.\r\nAdd '-strict experimental' if you want to use it.",
            word, c->name);
        const AVCodec* fallback = encoder ? avcodec_find_encoder(c->id) : avcodec_find_decoder(c->id);
        if (fallback && !(fallback->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            task.lastError_ += Format("\r\nOr use the non experimental %s '%s'.", word, fallback->name);
        return false;
    }
    *codec = c;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Inputs

void TTranscoder::OpenInputFile(TCustomFFmpeg& task, const std::string& fileName) {
    TTaskSettings& s = task.settings_;
    TTranscodeState& tables = task.Tables();
    TFFLogger& log = TFFLogger::Instance();
    // Checked before any setting is used up, so a refused file leaves the names and the format in
    // place.
    if (static_cast<int>(tables.inputs.size()) >= MAX_FILES) throw FFmpegException("Too many input files");

    // Whatever happens, the names and the channel given for this input are used up.
    struct Consume {
        TTaskSettings& s;
        ~Consume() {
            ClearNames(s);
            s.videoChannel = 0;
        }
    } consume{s};

    const AVInputFormat* format = nullptr;
    if (!s.formatName.empty()) {
        format = av_find_input_format(s.formatName.c_str());
        const std::string name = s.formatName;
        // Cleared before the unknown-format throw, so a bad format name is used up as well.
        s.formatName.clear();
        if (!format) throw FFmpegException(Format("Unknown input format: \"%s\"", name.c_str()));
    }

    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) throw FFmpegException("avformat_alloc_context failed");
    av::FormatContextPtr pending(raw);

    // Parameters for raw and device inputs, which cannot tell them from the data.
    av::DictionaryPtr params;
    // Only a named input format gets these parameters. Sample rate and channel count are always
    // set here, while the other entries are set only when the caller gave a usable value.
    if (format) {
        AVDictionary* d = nullptr;
        av_dict_set_int(&d, "sample_rate", s.audioSampleRate, 0);
        av_dict_set_int(&d, "channels", s.audioChannels, 0);
        if (s.frameRate.num > 0 && s.frameRate.den > 0)
            av_dict_set(&d, "framerate", Format("%d/%d", s.frameRate.num, s.frameRate.den).c_str(), 0);
        if (s.frameWidth > 0 && s.frameHeight > 0)
            av_dict_set(&d, "video_size", Format("%dx%d", s.frameWidth, s.frameHeight).c_str(), 0);
        if (s.pixelFormat != AV_PIX_FMT_NONE) av_dict_set(&d, "pixel_format", av_get_pix_fmt_name(s.pixelFormat), 0);
        if (s.videoChannel) av_dict_set_int(&d, "channel", s.videoChannel, 0);
        if (s.tvStandard) av_dict_set(&d, "standard", s.tvStandard->c_str(), 0);
        params.reset(d);
    }

    // Generic options from the store reach the context before opening, so they affect probing and
    // reading.
    if (task.store_) task.store_->Apply(raw, AV_OPT_FLAG_DECODING_PARAM);

    const AVCodec* videoDecoder = nullptr;
    const AVCodec* audioDecoder = nullptr;
    const AVCodec* subtitleDecoder = nullptr;
    auto strictOf = [&](AVMediaType t) {
        AVCodecContext* c = task.store_ ? task.store_->CodecContext(t) : nullptr;
        // With no store, or no context for the kind, strictness is 0, which is
        // FF_COMPLIANCE_NORMAL.
        return c ? c->strict_std_compliance : 0;
    };
    if (!FindCodec(task, s.videoCodecName, AVMEDIA_TYPE_VIDEO, false, strictOf(AVMEDIA_TYPE_VIDEO), &videoDecoder) ||
        !FindCodec(task, s.audioCodecName, AVMEDIA_TYPE_AUDIO, false, strictOf(AVMEDIA_TYPE_AUDIO), &audioDecoder) ||
        !FindCodec(task, s.subtitleCodecName, AVMEDIA_TYPE_SUBTITLE, false, strictOf(AVMEDIA_TYPE_SUBTITLE),
                   &subtitleDecoder))
        throw FFmpegException(task.lastError_);
    // Forcing the codec ids here makes the demuxer use the named decoders instead of the ones it
    // would detect.
    if (videoDecoder) raw->video_codec_id = videoDecoder->id;
    if (audioDecoder) raw->audio_codec_id = audioDecoder->id;
    if (subtitleDecoder) raw->subtitle_codec_id = subtitleDecoder->id;
    raw->flags |= AVFMT_FLAG_NONBLOCK;
    // Set after the named video decoder, so pgmyuvInput wins over a video codec name.
    if (s.pgmyuvInput) raw->video_codec_id = AV_CODEC_ID_PGMYUV;

    // The demuxers' own options ("loop" of a picture sequence) reach the demuxer only through the
    // open call: the context has no private object before the demuxer is known.
    AVDictionary* opts = params.release();
    av::DictionaryPtr own = task.store_ ? task.store_->FormatPrivateOptions() : nullptr;
    av_dict_copy(&opts, own.get(), 0);
    if (s.loopInput && !av_dict_get(opts, "loop", nullptr, 0)) av_dict_set(&opts, "loop", "1", 0);
    // Ownership passes to the open call from here on. On failure the library frees the context
    // (see the comment below), which is why the guard no longer holds it.
    AVFormatContext* opened = pending.release();
    const int rc = ::OpenInputFile(&opened, LibraryFileName(fileName), format, &opts);
    // Options the demuxer did not take are reported to the store only on a successful open.
    if (rc >= 0 && task.store_) task.store_->NoteFormatOptionsLeft(opts);
    av_dict_free(&opts);
    if (rc < 0) throw FFmpegException(LibraryErrorText(fileName, rc));  // the library freed the context
    TInputFile input;
    input.ctx.reset(opened);
    input.fileName = fileName;
    AVFormatContext* ic = opened;
    // -1 when the input has no I/O context or its size is unknown.
    input.openedBytes = ic->pb ? avio_size(ic->pb) : -1;

    // Program choice: every stream is discarded first, then only the chosen program's streams are
    // let back in. Every other program is discarded too.
    if (s.programId != 0) {
        for (unsigned i = 0; i < ic->nb_streams; ++i) ic->streams[i]->discard = AVDISCARD_ALL;
        bool found = false;
        for (unsigned p = 0; p < ic->nb_programs; ++p) {
            AVProgram* program = ic->programs[p];
            if (program->id == s.programId) {
                found = true;
                program->discard = AVDISCARD_NONE;
                for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
                    ic->streams[program->stream_index[k]]->discard = AVDISCARD_NONE;
            } else {
                program->discard = AVDISCARD_ALL;
            }
        }
        // Reset before the not-found throw, so the program id is used up in either case.
        s.programId = 0;
        if (!found) throw FFmpegException("Specified program id not found");
    }

    int found;
    {
        // Reading stream information can open decoders, so it is serialized with the other decoder
        // set-up under CodecLock.
        std::lock_guard lock(CodecLock());
        found = avformat_find_stream_info(ic, nullptr);
    }
    if (found < 0 && s.verbose >= 0) {
        const std::string message = Format("%s: could not find codec parameters", fileName.c_str());
        log.Log(&task, llVerbose, message);
        throw FFmpegException(message);
    }
    if (ic->nb_streams > static_cast<unsigned>(MAX_STREAMS))
        throw FFmpegException(Format("%s: more than %d streams", fileName.c_str(), MAX_STREAMS));

    // The seek target is relative to the container's start. Example: startTimeUs 10,000,000 with
    // start_time 1,400,000 seeks to 11,400,000. A failed seek is only logged, and input.seeked is
    // still set.
    int64_t startTimestamp = s.startTimeUs;
    if (ic->start_time != AV_NOPTS_VALUE) startTimestamp += ic->start_time;
    if (s.startTimeUs != 0) {
        if (av_seek_frame(ic, -1, startTimestamp, AVSEEK_FLAG_BACKWARD) < 0 && s.verbose > 0)
            log.LogFmt(&task, llVerbose, "%s: could not seek to position %0.3f", fileName.c_str(),
                       static_cast<double>(startTimestamp) / AV_TIME_BASE);
        input.seeked = true;
        s.startTimeUs = 0;
    }

    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        const AVCodecParameters* par = st->codecpar;
        // Any unknown kind fails the whole input, before decoders are made for the streams after
        // it.
        if (!KnownMediaType(par->codec_type)) throw FFmpegException("invalid codec_type");
        const AVCodec* byName = par->codec_type == AVMEDIA_TYPE_VIDEO      ? videoDecoder
                                : par->codec_type == AVMEDIA_TYPE_AUDIO    ? audioDecoder
                                : par->codec_type == AVMEDIA_TYPE_SUBTITLE ? subtitleDecoder
                                                                           : nullptr;
        // decoderByName and decoders each get one entry per stream, in stream order, so both can
        // be indexed by stream index. Data streams get a null codec context.
        input.decoderByName.push_back(byName);
        av::CodecContextPtr dec;
        if (par->codec_type != AVMEDIA_TYPE_DATA) {
            // A named decoder of this kind applies to every stream of the kind. Otherwise the
            // default decoder for the stream's codec id is used.
            const AVCodec* codec = byName ? byName : avcodec_find_decoder(par->codec_id);
            dec.reset(avcodec_alloc_context3(codec));
            if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0) throw FFmpegException("av_mallocz fail");
            dec->thread_count = s.threadCount;
            dec->pkt_timebase = st->time_base;
        }
        switch (par->codec_type) {
            case AVMEDIA_TYPE_VIDEO: {
                if (task.store_)
                    task.store_->Apply(dec.get(), AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
                // These settings are overwritten for each video stream, so with several streams
                // the last one's values remain for the outputs added later.
                s.frameWidth = dec->width;
                s.frameHeight = dec->height;
                if (dec->width && dec->height) {
                    AVRational sar = st->sample_aspect_ratio.num ? st->sample_aspect_ratio : dec->sample_aspect_ratio;
                    // Display aspect is the sample aspect times width over height. Example:
                    // 720x576 with SAR 16/15 gives 16/15*720/576 = 1.333. Without any SAR, square
                    // pixels are assumed.
                    s.frameAspectRatio = sar.num ? av_q2d(sar) * dec->width / dec->height
                                                 : static_cast<double>(dec->width) / dec->height;
                } else if (s.frameAspectRatio == 0) {
                    s.frameAspectRatio = 4.0 / 3.0;
                }
                // An unknown pixel format falls back to YUV420P, both for the decoder and for the
                // output settings derived from it.
                if (dec->pix_fmt == AV_PIX_FMT_NONE) dec->pix_fmt = AV_PIX_FMT_YUV420P;
                s.pixelFormat = dec->pix_fmt;
                if (dec->lowres) {
                    // Lowres decoding shrinks the picture by a power of two. Example: lowres 1
                    // turns 1920x1080 into 960x540.
                    s.frameWidth = dec->width >> dec->lowres;
                    s.frameHeight = dec->height >> dec->lowres;
                }
                // Pictures stored turned are turned upright right after decoding, so everything
                // after works with the size as shown.
                if (const int turn = DisplayRotation(st); (turn == 90 || turn == 270) && dec->width && dec->height) {
                    // For quarter turns the size is given to TurnSize, and the aspect is inverted,
                    // so 16/9 becomes 9/16.
                    TurnSize(turn, s.frameWidth, s.frameHeight);
                    s.frameAspectRatio = 1.0 / s.frameAspectRatio;
                }
                // A cover picture's rate is its stream's clock, no picture rate: the default stays.
                const bool cover = st->disposition & AV_DISPOSITION_ATTACHED_PIC;
                // Only a positive container rate replaces s.frameRate. When the average rate
                // differs from it, that is logged, but the container's r_frame_rate is what gets
                // used.
                if (!cover && st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) {
                    if (st->avg_frame_rate.num && av_cmp_q(st->avg_frame_rate, st->r_frame_rate) != 0 && s.verbose >= 0)
                        log.LogFmt(&task, llInfo,
                                   "Seems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) -> "
                                   "%2.2f (%d/%d)",
                                   i, av_q2d(st->avg_frame_rate), st->avg_frame_rate.num, st->avg_frame_rate.den,
                                   av_q2d(st->r_frame_rate), st->r_frame_rate.num, st->r_frame_rate.den);
                    s.frameRate = st->r_frame_rate;
                }
                // videoDisable wins over videoDiscard. A non-zero videoDiscard is cast straight to
                // the discard level.
                if (s.videoDisable)
                    st->discard = AVDISCARD_ALL;
                else if (s.videoDiscard)
                    st->discard = static_cast<AVDiscard>(s.videoDiscard);
                break;
            }
            case AVMEDIA_TYPE_AUDIO:
                if (task.store_)
                    task.store_->Apply(dec.get(), AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
                // Only a native-order layout yields a mask. Any other order stores 0, which
                // NewAudioStream treats as having no layout.
                s.inputChannelLayout =
                    dec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(dec->ch_layout.u.mask) : 0;
                // Zero channels or a zero rate keep the values already in the settings.
                if (dec->ch_layout.nb_channels > 0) s.audioChannels = dec->ch_layout.nb_channels;
                if (dec->sample_rate > 0) s.audioSampleRate = dec->sample_rate;
                s.sampleFormat = dec->sample_fmt;
                if (s.audioDisable) st->discard = AVDISCARD_ALL;
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                if (s.subtitleDisable) st->discard = AVDISCARD_ALL;
                break;
            default: break;
        }
        input.decoders.push_back(std::move(dec));
    }

    // Runs after the disable flags are applied, so streams the caller turned off neither count as
    // usable nor cause a failure.
    CheckCodecParameters(ic, fileName);

    // The task's total duration is the longest duration over the inputs. AddOutputFile replaces it
    // with the sum when joining.
    if (ic->duration != AV_NOPTS_VALUE && ic->duration > task.totalDurationUs_) task.totalDurationUs_ = ic->duration;
    // Without copyTimestamps the start point is subtracted, so output starts near zero. Example:
    // offset 0 with a start of 11,400,000 gives -11,400,000.
    input.tsOffsetUs = s.copyTimestamps ? s.inputTsOffsetUs : s.inputTsOffsetUs - startTimestamp;
    input.tsScale = s.inputTsScale;
    // The input's index in the dump is its position among the inputs already opened.
    if (s.verbose >= 0) av_dump_format(ic, static_cast<int>(tables.inputs.size()), LibraryFileName(fileName).c_str(), 0);

    // The probe is attached only after the context is complete. The destructor detaches it before
    // the context closes.
    input.probe = std::make_unique<TAVProbe>();
    input.probe->AttachContext(ic);
    tables.inputs.push_back(std::move(input));
}

bool TCustomFFmpeg::OpenInput(const std::string& fileName) {
    // Turns a failure into false and keeps the message in lastError_. Settings that the open uses
    // up are gone either way.
    try {
        TTranscoder::OpenInputFile(*this, fileName);
        return true;
    } catch (const FFmpegException& e) {
        lastError_ = e.what();
        return false;
    }
}

// Tells which of video, audio and subtitle streams the inputs hold. With firstOnly set, only the
// first input is looked at. With no tables, every kind is false.
TCustomFFmpeg::TInputKinds TCustomFFmpeg::CheckInputs(bool firstOnly) const {
    TInputKinds kinds;
    if (!transcode_) return kinds;
    for (const TInputFile& input : transcode_->inputs) {
        for (unsigned i = 0; i < input.ctx->nb_streams; ++i) {
            switch (input.ctx->streams[i]->codecpar->codec_type) {
                case AVMEDIA_TYPE_VIDEO: kinds.video = true; break;
                case AVMEDIA_TYPE_AUDIO: kinds.audio = true; break;
                case AVMEDIA_TYPE_SUBTITLE: kinds.subtitle = true; break;
                case AVMEDIA_TYPE_DATA:
                case AVMEDIA_TYPE_ATTACHMENT: break;
                // Any kind outside the five known ones throws instead of being skipped.
                default: throw FFmpegException("invalid codec_type of input file");
            }
        }
        if (firstOnly) break;
    }
    return kinds;
}

// Counts inputs without creating the tables.
int TCustomFFmpeg::InputFileCount() const { return transcode_ ? static_cast<int>(transcode_->inputs.size()) : 0; }

// Gives null for a missing table or an index out of range, never throwing.
const AVFormatContext* TCustomFFmpeg::InputFile(int index) const {
    if (!transcode_ || index < 0 || index >= static_cast<int>(transcode_->inputs.size())) return nullptr;
    return transcode_->inputs[index].ctx.get();
}

TAVProbe* TCustomFFmpeg::InputProbe(int index) const {
    if (!transcode_ || index < 0 || index >= static_cast<int>(transcode_->inputs.size())) return nullptr;
    return transcode_->inputs[index].probe.get();
}

// ---------------------------------------------------------------------------------------------
// Outputs

namespace {

// Sets an option of the muxer's own table when this muxer has it (the MPEG muxers' "preload", the
// GIF muxer's "loop").
void SetMuxerOption(AVFormatContext* oc, const char* name, int64_t value) {
    // A search flag of 0 looks only at the muxer's own option table, not its children. Options it
    // lacks are skipped without error.
    if (oc->priv_data && av_opt_find(oc->priv_data, name, nullptr, 0, 0)) av_opt_set_int(oc->priv_data, name, value, 0);
}

// A new stream with a codec context of its own; `codec` may be null.
TOutputStreamDef& AddStream(TCustomFFmpeg& task, const TTaskSettings& s, TOutputFile& file, AVMediaType type,
                            const AVCodec* codec, std::vector<TBitstreamFilterSpec>& filters, uint32_t tag) {
    AVFormatContext* oc = file.ctx.get();
    // Checked before the stream is made, so a full file never grows past MAX_STREAMS.
    if (static_cast<int>(oc->nb_streams) >= MAX_STREAMS) throw FFmpegException("Could not alloc stream");
    AVStream* st = avformat_new_stream(oc, nullptr);
    if (!st) throw FFmpegException("Could not alloc stream");
    const int index = st->index;
    // Ids are looked up by the new stream's index. A zero entry leaves the id the library gave the
    // stream.
    if (s.streamIds[index]) st->id = s.streamIds[index];
    TOutputStreamDef def;
    def.stream = st;
    def.type = type;
    def.codec.reset(avcodec_alloc_context3(codec));
    if (!def.codec) throw FFmpegException("Could not alloc stream");
    def.codec->codec_type = type;
    def.codec->thread_count = s.threadCount;
    if (tag) def.codec->codec_tag = tag;
    // The filter list is moved into the stream and then cleared, so the next stream of the kind
    // starts with none.
    def.bitstreamFilters = std::move(filters);
    filters.clear();
    (void)task;
    file.streams.push_back(std::move(def));
    return file.streams.back();
}

// Parses "start,end,q/start,end,q/...".
void ParseRcOverride(AVCodecContext* c, const std::string& text) {
    std::vector<RcOverride> groups;
    const char* p = text.c_str();
    // Each group is three integers separated by commas, and groups are separated by '/'. Example:
    // "0,100,5/200,300,-80" gives frames 0-100 at qscale 5 with factor 1, then frames 200-300 with
    // qscale 0 and quality factor 0.8.
    while (p && *p) {
        int start = 0, end = 0, q = 0;
        // A group that does not parse as three integers fails the whole text.
        if (std::sscanf(p, "%d,%d,%d", &start, &end, &q) != 3) throw FFmpegException("error parsing rc_override");
        RcOverride o{};
        o.start_frame = start;
        o.end_frame = end;
        if (q > 0) {
            o.qscale = q;
            o.quality_factor = 1.0f;
        } else {
            o.qscale = 0;
            o.quality_factor = -q / 100.0f;
        }
        groups.push_back(o);
        // Without a further '/', p becomes null and the loop ends. Anything after the last group
        // is ignored.
        p = std::strchr(p, '/');
        if (p) ++p;
    }
    // Any earlier override list is freed before the new one replaces it.
    av_freep(&c->rc_override);
    // At least one element is always allocated, so an empty text still yields a non-null array
    // with a count of 0.
    c->rc_override = static_cast<RcOverride*>(av_malloc_array(groups.size() ? groups.size() : 1, sizeof(RcOverride)));
    if (!c->rc_override) throw FFmpegException("av_mallocz fail");
    std::copy(groups.begin(), groups.end(), c->rc_override);
    c->rc_override_count = static_cast<int>(groups.size());
}

uint16_t* CopyMatrix(const TQuantMatrix& m) {
    // A quantizer matrix is 64 entries. The copy lives in library memory and belongs to the codec
    // context from here on.
    auto* out = static_cast<uint16_t*>(av_malloc(sizeof(uint16_t) * 64));
    if (!out) throw FFmpegException("av_mallocz fail");
    std::copy(m.begin(), m.end(), out);
    return out;
}

}  // namespace

void TTranscoder::NewVideoStream(TCustomFFmpeg& task, TOutputFile& file) {
    TTaskSettings& s = task.settings_;
    // On every exit, a throw included, the video choices are reset, so they apply only to this
    // stream. Language is cleared only after it is used.
    struct Consume {
        TTaskSettings& s;
        ~Consume() {
            s.videoDisable = false;
            s.videoCodecName.clear();
            s.videoStreamCopy = false;
            s.pixelFormat = AV_PIX_FMT_NONE;
        }
    } consume{s};
    const AVOutputFormat* of = file.ctx->oformat;

    const AVCodec* encoder = nullptr;
    if (!s.videoStreamCopy) {
        if (!s.videoCodecName.empty()) {
            if (!FindCodec(task, s.videoCodecName, AVMEDIA_TYPE_VIDEO, true, FF_COMPLIANCE_NORMAL, &encoder))
                throw FFmpegException(task.lastError_);
        } else {
            // Without a codec name, the encoder is guessed from the muxer and the output name. It
            // may be null when nothing is found.
            const AVCodecID id = av_guess_codec(of, nullptr, file.ctx->url, nullptr, AVMEDIA_TYPE_VIDEO);
            encoder = avcodec_find_encoder(id);
        }
    }
    TOutputStreamDef& def = AddStream(task, s, file, AVMEDIA_TYPE_VIDEO, encoder, s.videoBitstreamFilters, s.videoTag);
    AVCodecContext* c = def.codec.get();
    AVCodecContext* storeVideo = task.store_ ? task.store_->CodecContext(AVMEDIA_TYPE_VIDEO) : nullptr;
    // Bit 1 of videoGlobalHeader forces global headers. A value of 0 follows the muxer's
    // AVFMT_GLOBALHEADER. Bit 2 asks for local headers too. The store's video context gets the
    // same flags.
    if ((s.videoGlobalHeader & 1) || (s.videoGlobalHeader == 0 && (of->flags & AVFMT_GLOBALHEADER))) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (storeVideo) storeVideo->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (s.videoGlobalHeader & 2) {
        c->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        if (storeVideo) storeVideo->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
    }

    // A copied stream gets only the aspect here. Size, rate and format are not set.
    if (s.videoStreamCopy) {
        def.copy = true;
        def.stream->sample_aspect_ratio = c->sample_aspect_ratio =
            SampleAspect(s.frameAspectRatio, s.frameWidth, s.frameHeight);
    } else {
        // With no known input rate, 25 frames per second is assumed.
        AVRational rate = s.frameRate.num > 0 && s.frameRate.den > 0 ? s.frameRate : AVRational{25, 1};
        def.encoderByName = s.videoCodecName.empty() ? nullptr : encoder;
        c->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
        // The store's options are applied before rate, size, aspect and format are set below, so
        // those fields always end with the task's values.
        if (task.store_)
            task.store_->Apply(c, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
        rate = EncoderFrameRate(encoder, rate, s.forceFps);
        // The time base is one frame long. Example: 30000/1001 gives 1001/30000.
        c->time_base = av_inv_q(rate);
        c->framerate = rate;
        def.stream->avg_frame_rate = rate;
        c->width = s.frameWidth;
        c->height = s.frameHeight;
        def.stream->sample_aspect_ratio = c->sample_aspect_ratio =
            SampleAspect(s.frameAspectRatio, s.frameWidth, s.frameHeight);
        c->pix_fmt = s.pixelFormat;
        if (encoder && encoder->pix_fmts) {
            bool listed = false;
            // If the chosen format is not in the encoder's list, the encoder's first format is
            // used. MJPEG with strictness below 0 is the exception: it keeps YUV420P and YUV422P.
            for (const AVPixelFormat* p = encoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) listed |= *p == c->pix_fmt;
            const bool mjpegKeeps = c->codec_id == AV_CODEC_ID_MJPEG && c->strict_std_compliance < 0 &&
                                    (c->pix_fmt == AV_PIX_FMT_YUV420P || c->pix_fmt == AV_PIX_FMT_YUV422P);
            if (!listed && !mjpegKeeps) c->pix_fmt = encoder->pix_fmts[0];
            // Standard JPEG pictures are full range: map limited-range planar formats to theirs.
            if (c->codec_id == AV_CODEC_ID_MJPEG && c->strict_std_compliance >= 0) {
                if (c->pix_fmt == AV_PIX_FMT_YUV420P) c->pix_fmt = AV_PIX_FMT_YUVJ420P;
                if (c->pix_fmt == AV_PIX_FMT_YUV422P) c->pix_fmt = AV_PIX_FMT_YUVJ422P;
                if (c->pix_fmt == AV_PIX_FMT_YUV444P) c->pix_fmt = AV_PIX_FMT_YUVJ444P;
            }
        }
        // Reached when there is no encoder or it lists no formats, and the input gave none either.
        if (c->pix_fmt == AV_PIX_FMT_NONE) c->pix_fmt = AV_PIX_FMT_YUV420P;
        if (s.intraOnly) c->gop_size = 0;
        // sameq sets fixed-quality mode even with qscale 0. global_quality is then 0. Otherwise,
        // qscale 4 gives four times FF_QP2LAMBDA.
        if (s.qscale != 0 || s.sameq) {
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = static_cast<int>(FF_QP2LAMBDA * s.qscale);
        }
        if (s.intraMatrix) c->intra_matrix = CopyMatrix(*s.intraMatrix);
        if (s.interMatrix) c->inter_matrix = CopyMatrix(*s.interMatrix);
        if (s.rcOverride) ParseRcOverride(c, *s.rcOverride);
        // With no initial occupancy, the buffer starts three-quarters full. Example: a buffer of
        // 1,000,000 bits gives 750,000.
        if (!c->rc_initial_buffer_occupancy) c->rc_initial_buffer_occupancy = c->rc_buffer_size * 3 / 4;
        // The codec counts DC precision from 8 bits. Example: intraDcPrecision 8 gives 0 and 10
        // gives 2.
        c->intra_dc_precision = s.intraDcPrecision - 8;
        if (s.psnr) c->flags |= AV_CODEC_FLAG_PSNR;
        if (s.pass == 1) c->flags |= AV_CODEC_FLAG_PASS1;
        if (s.pass == 2) c->flags |= AV_CODEC_FLAG_PASS2;
    }
    if (!s.videoLanguage.empty()) {
        av_dict_set(&def.stream->metadata, "language", s.videoLanguage.c_str(), 0);
        s.videoLanguage.clear();
    }
}

void TTranscoder::NewAudioStream(TCustomFFmpeg& task, TOutputFile& file) {
    TTaskSettings& s = task.settings_;
    // On every exit, a throw included, the audio choices are reset so they apply only to this
    // stream.
    struct Consume {
        TTaskSettings& s;
        ~Consume() {
            s.audioDisable = false;
            s.audioCodecName.clear();
            s.audioStreamCopy = false;
        }
    } consume{s};
    const AVOutputFormat* of = file.ctx->oformat;
    AVCodecContext* storeAudio = task.store_ ? task.store_->CodecContext(AVMEDIA_TYPE_AUDIO) : nullptr;

    const AVCodec* encoder = nullptr;
    if (!s.audioStreamCopy) {
        if (!s.audioCodecName.empty()) {
            // The named audio encoder is checked with the strictness of the store's audio context,
            // where the video and subtitle paths always use FF_COMPLIANCE_NORMAL.
            const int strict = storeAudio ? storeAudio->strict_std_compliance : FF_COMPLIANCE_NORMAL;
            if (!FindCodec(task, s.audioCodecName, AVMEDIA_TYPE_AUDIO, true, strict, &encoder))
                throw FFmpegException(task.lastError_);
        } else {
            encoder = avcodec_find_encoder(av_guess_codec(of, nullptr, file.ctx->url, nullptr, AVMEDIA_TYPE_AUDIO));
        }
    }
    TOutputStreamDef& def = AddStream(task, s, file, AVMEDIA_TYPE_AUDIO, encoder, s.audioBitstreamFilters, s.audioTag);
    AVCodecContext* c = def.codec.get();
    if (of->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (storeAudio) storeAudio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // Any layout already in the new context is released before one of the paths below sets its
    // own.
    av_channel_layout_uninit(&c->ch_layout);
    if (s.audioStreamCopy) {
        def.copy = true;
        // A copied stream gets the default layout for the channel count, and the settings' sample
        // rate.
        av_channel_layout_default(&c->ch_layout, s.audioChannels);
        c->sample_rate = s.audioSampleRate;
    } else {
        if (task.store_)
            task.store_->Apply(c, AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
        def.encoderByName = s.audioCodecName.empty() ? nullptr : encoder;
        c->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
        // Any audioQuality above -99999 switches to fixed-quality mode.
        if (s.audioQuality > -99999) {
            c->flags |= AV_CODEC_FLAG_QSCALE;
            c->global_quality = static_cast<int>(FF_QP2LAMBDA * s.audioQuality);
        }
        const uint64_t mask = static_cast<uint64_t>(s.inputChannelLayout);
        // The input's layout is kept only when its channel count matches the requested one.
        // Example: a stereo mask with 2 channels is kept. With 6 channels asked for, the default
        // 6-channel layout is used instead.
        if (mask && av_popcount64(mask) == s.audioChannels)
            av_channel_layout_from_mask(&c->ch_layout, mask);
        else
            av_channel_layout_default(&c->ch_layout, s.audioChannels);
        c->sample_fmt = s.sampleFormat;
        c->sample_rate = s.audioSampleRate;
        if (encoder && encoder->sample_fmts) {
            bool listed = false;
            for (const AVSampleFormat* p = encoder->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p) listed |= *p == c->sample_fmt;
            if (!listed) c->sample_fmt = encoder->sample_fmts[0];
        }
        if (encoder && encoder->supported_samplerates) {
            // Chooses the supported rate closest to the request from the zero-ended list. Example:
            // 22050 against {44100, 48000, 32000} has distances 22050, 25950 and 9950, so 32000 is
            // used and a warning is logged.
            int best = encoder->supported_samplerates[0];
            for (const int* r = encoder->supported_samplerates; *r; ++r)
                if (std::abs(*r - c->sample_rate) < std::abs(best - c->sample_rate)) best = *r;
            if (best != c->sample_rate) {
                TFFLogger::Instance().LogFmt(&task, llWarning, "Requested sampling rate unsupported using closest supported (%d)",
                                             best);
                c->sample_rate = best;
            }
        }
        // The DV muxer takes stereo 16-bit sound at 32, 44.1 or 48 kHz only.
        if (std::strcmp(of->name, "dv") == 0) {
            av_channel_layout_uninit(&c->ch_layout);
            c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
            // Any other rate becomes 48000. Example: 22050 becomes 48000, while 44100 stays. The
            // layout is forced to stereo whatever was asked.
            if (c->sample_rate != 32000 && c->sample_rate != 44100) c->sample_rate = 48000;
        }
        // The time base is one sample long. A zero or negative rate gives 1/1.
        c->time_base = AVRational{1, c->sample_rate > 0 ? c->sample_rate : 1};
    }
    if (!s.audioLanguage.empty()) {
        av_dict_set(&def.stream->metadata, "language", s.audioLanguage.c_str(), 0);
        s.audioLanguage.clear();
    }
}

void TTranscoder::NewSubtitleStream(TCustomFFmpeg& task, TOutputFile& file) {
    TTaskSettings& s = task.settings_;
    // On every exit, a throw included, the subtitle choices are reset so they apply only to this
    // stream.
    struct Consume {
        TTaskSettings& s;
        ~Consume() {
            s.subtitleDisable = false;
            s.subtitleCodecName.clear();
            s.subtitleStreamCopy = false;
        }
    } consume{s};
    const AVCodec* encoder = nullptr;
    if (!s.subtitleStreamCopy) {
        if (!s.subtitleCodecName.empty()) {
            if (!FindCodec(task, s.subtitleCodecName, AVMEDIA_TYPE_SUBTITLE, true, FF_COMPLIANCE_NORMAL, &encoder))
                throw FFmpegException(task.lastError_);
        } else {
            // The format's own subtitle codec, so that text subtitles convert without naming one.
            encoder = avcodec_find_encoder(
                av_guess_codec(file.ctx->oformat, nullptr, file.ctx->url, nullptr, AVMEDIA_TYPE_SUBTITLE));
        }
    }
    TOutputStreamDef& def =
        AddStream(task, s, file, AVMEDIA_TYPE_SUBTITLE, encoder, s.subtitleBitstreamFilters, s.subtitleTag);
    // Copied subtitles keep the codec context empty apart from its kind and the tag set in
    // AddStream.
    if (s.subtitleStreamCopy) {
        def.copy = true;
    } else {
        def.encoderByName = s.subtitleCodecName.empty() ? nullptr : encoder;
        def.codec->codec_id = encoder ? encoder->id : AV_CODEC_ID_NONE;
        if (task.store_)
            task.store_->Apply(def.codec.get(), AVMEDIA_TYPE_SUBTITLE,
                               AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
    }
    if (!s.subtitleLanguage.empty()) {
        av_dict_set(&def.stream->metadata, "language", s.subtitleLanguage.c_str(), 0);
        s.subtitleLanguage.clear();
    }
}

int TTranscoder::AddOutputFile(TCustomFFmpeg& task, const std::string& fileName, bool join, int fileDescriptor) {
    TTaskSettings& s = task.settings_;
    TTranscodeState& tables = task.Tables();
    // After one output has joined several inputs, no further output may be added.
    if (task.joined_) {
        task.lastError_ = "Cannot join more than one output file.";
        return -1;
    }
    if (static_cast<int>(tables.outputTable.size()) >= MAX_FILES) {
        task.lastError_ = "Too many output files";
        return -1;
    }
    const std::string libraryName = LibraryFileName(fileName);
    const AVOutputFormat* of = nullptr;
    // A named format is used up whether or not it is found. Otherwise the format is guessed from
    // the file name.
    if (!s.formatName.empty()) {
        of = av_guess_format(s.formatName.c_str(), nullptr, nullptr);
        const std::string name = s.formatName;
        s.formatName.clear();
        if (!of) {
            task.lastError_ = Format("Requested output format '%s' is not a suitable output format", name.c_str());
            return -1;
        }
    } else {
        of = av_guess_format(nullptr, libraryName.c_str(), nullptr);
        if (!of) {
            task.lastError_ = Format("Unable to find a suitable output format for '%s'", fileName.c_str());
            return -1;
        }
    }
    // Made with the muxer's own option object, so its options can be set before the header.
    AVFormatContext* oc = nullptr;
    // Made with the muxer's own option object, so its options can be set before the header is
    // written.
    if (avformat_alloc_output_context2(&oc, of, nullptr, libraryName.c_str()) < 0 || !oc)
        throw FFmpegException("avformat_alloc_context failed");
    TOutputFile file;
    file.ctx.reset(oc);
    file.fileName = fileName;

    // A kind is wanted if the caller copies it, names a codec for it, or the container has a
    // default codec for it.
    bool useVideo = s.videoStreamCopy || of->video_codec != AV_CODEC_ID_NONE || !s.videoCodecName.empty();
    bool useAudio = s.audioStreamCopy || of->audio_codec != AV_CODEC_ID_NONE || !s.audioCodecName.empty();
    bool useSubtitle = s.subtitleStreamCopy || of->subtitle_codec != AV_CODEC_ID_NONE || !s.subtitleCodecName.empty();
    const bool audioWanted = useAudio && !s.audioStreamCopy;
    bool sourcesHavePictures = true;
    if (!tables.inputs.empty()) {
        try {
            // When joining, only the first input decides which kinds the output gets.
            const TCustomFFmpeg::TInputKinds kinds = task.CheckInputs(join);
            useVideo &= kinds.video;
            sourcesHavePictures = kinds.video;
            useAudio &= kinds.audio;
            useSubtitle &= kinds.subtitle;
        } catch (const FFmpegException& e) {
            task.lastError_ = Format("check_audio_video_sub_inputs fail: %s", e.what());
            return -1;
        }
    }
    if (s.audioDisable) useAudio = false;
    if (s.videoDisable) useVideo = false;
    // A container that cannot be written without sound gets a silent track when the sources have none.
    const bool silentAudio = audioWanted && !useAudio && !s.audioDisable && useVideo && std::strcmp(of->name, "psp") == 0;
    // Runs one stream maker when its kind is used. Its exception becomes lastError_ with the
    // maker's name in front, and false stops the remaining makers.
    auto create = [&](bool use, const char* what, void (*make)(TCustomFFmpeg&, TOutputFile&)) {
        if (!use) return true;
        try {
            make(task, file);
            return true;
        } catch (const FFmpegException& e) {
            task.lastError_ = Format("%s fail: %s", what, e.what());
            return false;
        }
    };
    if (!create(useVideo, "new_video_stream", &NewVideoStream) ||
        !create(useAudio || silentAudio, "new_audio_stream", &NewAudioStream) ||
        !create(useSubtitle && !s.subtitleDisable, "new_subtitle_stream", &NewSubtitleStream))
        return -1;
    if (silentAudio)
        for (TOutputStreamDef& def : file.streams) def.silent = def.type == AVMEDIA_TYPE_AUDIO;
    // Why the output cannot be written, said before the run tries: nothing for it at all, or no
    // pictures for a container made of them.
    if (file.streams.empty() && audioWanted && !useAudio && !s.audioDisable)
        file.lacking = sourcesHavePictures || s.videoDisable ? "sound" : "picture or sound";
    const bool noPictures = std::none_of(file.streams.begin(), file.streams.end(),
                                         [](const TOutputStreamDef& d) { return d.type == AVMEDIA_TYPE_VIDEO; });
    // A DV output without pictures gets "pictures" as its reason, replacing any reason set just
    // above.
    if (!sourcesHavePictures && noPictures && std::strcmp(of->name, "dv") == 0) file.lacking = "pictures";
    // What the output did not take is used up all the same.
    s.videoDisable = s.audioDisable = s.subtitleDisable = false;

    if (s.timestampSeconds) {
        char text[64];
        const time_t t = static_cast<time_t>(s.timestampSeconds);
        std::tm tm{};
        // The time is written in UTC, with a fixed zero fraction of a second.
        gmtime_r(&t, &tm);
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
        av_dict_set(&oc->metadata, "creation_time", text, 0);
    }
    // Set in reverse, with av_dict_set overwriting. When a key appears more than once in
    // s.metadata, its first entry is set last and so wins.
    for (auto it = s.metadata.rbegin(); it != s.metadata.rend(); ++it)
        av_dict_set(&oc->metadata, it->first.c_str(), it->second.c_str(), 0);
    s.metadata.clear();

    // Muxers that write numbered files need a number pattern in the name before anything is
    // opened.
    if ((of->flags & AVFMT_NEEDNUMBER) && !av_filename_number_test(libraryName.c_str())) {
        task.lastError_ = fileName + ": Number syntax expected in filename";
        return -1;
    }
    // Muxers with AVFMT_NOFILE open nothing here. A fileDescriptor of 0 or more is used instead of
    // opening the path.
    if (!(of->flags & AVFMT_NOFILE)) {
        const int rc = fileDescriptor >= 0 ? OpenOutputDescriptor(&oc->pb, fileDescriptor)
                                           : OpenOutputFile(&oc->pb, libraryName, nullptr);
        if (rc < 0) {
            task.lastError_ = LibraryErrorText(fileName, rc);
            return -1;
        }
    }
    // Seconds become microseconds. Example: 0.5 gives 500000.
    SetMuxerOption(oc, "preload", static_cast<int64_t>(s.muxPreloadSeconds * 1000000));
    oc->max_delay = static_cast<int>(s.muxMaxDelaySeconds * 1000000);
    // A loopOutput below 0 leaves the muxer's own loop setting as it is.
    if (s.loopOutput >= 0) SetMuxerOption(oc, "loop", s.loopOutput);
    if (task.store_) task.store_->Apply(oc, AV_OPT_FLAG_ENCODING_PARAM);
    // Stream ids are used up by this output, so the next output starts with none.
    s.streamIds.fill(0);

    tables.outputFiles.push_back(std::move(file));
    // outputTable maps each output slot to an index in outputFiles.
    tables.outputTable.push_back(static_cast<int>(tables.outputFiles.size()) - 1);
    // Joining takes effect only with more than one input. The output's slot is then repeated once
    // per further input, so every input maps to this one file.
    if (join && tables.inputs.size() > 1) {
        task.joined_ = true;
        int64_t sum = 0;
        for (const TInputFile& in : tables.inputs)
            if (in.ctx->duration != AV_NOPTS_VALUE && in.ctx->duration > 0) sum += in.ctx->duration;
        // The total is the sum of the known positive input durations, or -1 when none is known.
        // Example: 60 s and 30 s give 90 s.
        task.totalDurationUs_ = sum ? sum : -1;
        for (size_t k = 1; k < tables.inputs.size(); ++k) tables.outputTable.push_back(tables.outputTable.back());
    }
    // Returns the number of output slots, not the file's index. Example: joining three inputs into
    // a first output gives 3.
    return static_cast<int>(tables.outputTable.size());
}

int TCustomFFmpeg::AddOutput(const std::string& fileName, bool join, int fileDescriptor) {
    try {
        return TTranscoder::AddOutputFile(*this, fileName, join, fileDescriptor);
    } catch (const FFmpegException& e) {
        lastError_ = e.what();
        return -1;
    }
}

// Counts slots in outputTable, so a joined output counts once per input.
int TCustomFFmpeg::OutputFileCount() const { return transcode_ ? static_cast<int>(transcode_->outputTable.size()) : 0; }

// Adds one stream of the given kind to the most recent output. Adding needs at least one output,
// and its header must not yet have been written.
void TCustomFFmpeg::NewStreamInLastOutput(AVMediaType type) {
    TTranscodeState& tables = Tables();
    if (tables.outputFiles.empty()) throw FFmpegException("At least one output file must be specified");
    TOutputFile& file = tables.outputFiles.back();
    if (file.headerWritten) throw FFmpegException("Cannot add a stream to an output that is being written");
    switch (type) {
        case AVMEDIA_TYPE_VIDEO: TTranscoder::NewVideoStream(*this, file); break;
        case AVMEDIA_TYPE_AUDIO: TTranscoder::NewAudioStream(*this, file); break;
        case AVMEDIA_TYPE_SUBTITLE: TTranscoder::NewSubtitleStream(*this, file); break;
        default: throw FFmpegException("invalid codec_type");
    }
}

// ---------------------------------------------------------------------------------------------
// Cleanup

void TTranscoder::FreeFiles(TTranscodeState& tables) {
    // The run tables go before any file or codec context they may refer to.
    tables.FreeRunTables();
    for (TOutputFile& file : tables.outputFiles) {
        AVFormatContext* oc = file.ctx.get();
        // Only muxers that write a file have an I/O context to close or a leftover file to remove.
        const bool hasFile = oc && oc->oformat && !(oc->oformat->flags & AVFMT_NOFILE);
        if (hasFile && oc->pb) CloseOutputFile(&oc->pb);
        {
            std::lock_guard lock(CodecLock());
            // Encoder contexts are freed while CodecLock is held, as decoder contexts are.
            for (TOutputStreamDef& def : file.streams) def.codec.reset();
        }
        file.streams.clear();
        file.ctx.reset();
        // An output that was never finished (a failed run, or one never run) is broken or empty:
        // it holds nothing worth keeping. A stopped run finishes its files.
        if (hasFile && !file.trailerWritten) {
            std::error_code ec;
            const std::filesystem::path path(LocalPath(file.fileName));
            // Only a regular file is removed, never a device or a pipe. Errors are kept in ec and
            // ignored.
            if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
        }
    }
    tables.outputFiles.clear();
    tables.outputTable.clear();
    tables.inputs.clear();
    // Inputs close after the outputs. A second call finds every table empty and does nothing.
    tables.videoStats.reset();
}

void TCustomFFmpeg::Cleanup() {
    // The option store goes before the files. Then the names, languages and other one-time
    // settings are cleared, so a new task on this object starts without them.
    FreeOptionStore();
    if (transcode_) TTranscoder::FreeFiles(*transcode_);
    settings_.vstatsFile.reset();
    settings_.videoCodecName.clear();
    settings_.audioCodecName.clear();
    settings_.subtitleCodecName.clear();
    settings_.tvStandard.reset();
    settings_.videoLanguage.clear();
    settings_.audioLanguage.clear();
    settings_.subtitleLanguage.clear();
}
