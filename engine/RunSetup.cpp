// The run's set-up: tables, stream mapping, copy and encoding set-up, codec opening, metadata,
// chapters, headers and the mapping report.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/CustomFFmpeg.h"
#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/TranscodeState.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

namespace {

// How much a stream offers, to choose between streams of one type: the larger picture, the more
// channels; the earlier stream on equal terms.
int64_t StreamWeight(const AVStream* st) {
    // Gives a stream's weight for choosing among streams of one type: pixel count for video,
    // channel count for audio, 0 for anything else. A 1920x1080 picture weighs 2073600 and a
    // stereo track weighs 2. Callers keep the first stream with the highest weight, so equal
    // weights go to the earlier stream.
    const AVCodecParameters* p = st->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) return static_cast<int64_t>(p->width) * p->height;
    if (p->codec_type == AVMEDIA_TYPE_AUDIO) return p->ch_layout.nb_channels;
    return 0;
}

// Reports whether a stream of this input belongs to the program with the given id. Every program
// with that id is searched, not just the first one found. An input with no programs yields false,
// which excludes every one of its streams once a program id is set.
bool InProgram(const AVFormatContext* ic, int streamIndex, int programId) {
    for (unsigned p = 0; p < ic->nb_programs; ++p) {
        const AVProgram* program = ic->programs[p];
        if (program->id != programId) continue;
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
            if (static_cast<int>(program->stream_index[k]) == streamIndex) return true;
    }
    return false;
}

// Builds the two-pass statistics file name from the base name and the output stream's flat index.
// With no base set, index 2 gives "ffmpeg2pass-2.log". The result is cut to 1023 characters.
std::string TwoPassLogName(const TTaskSettings& s, int index) {
    std::string name = (s.passLogFile.empty() ? std::string("ffmpeg2pass") : s.passLogFile) + "-" +
                       std::to_string(index) + ".log";
    if (name.size() > 1023) name.resize(1023);
    return name;
}

}  // namespace

void TTranscoder::ReportMapping(TCustomFFmpeg& task) {
    TTranscodeState& t = *task.transcode_;
    const TTaskSettings& s = task.settings_;
    // In join mode only the first output file is dumped, since every group writes through the
    // first group's streams. With an empty table, min(1, 0) dumps nothing.
    const size_t files = task.joined_ ? std::min<size_t>(1, t.outputTable.size()) : t.outputTable.size();
    for (size_t j = 0; j < files; ++j) {
        AVFormatContext* oc = t.outputFiles[t.outputTable[j]].ctx.get();
        // A null context is skipped here, so the report can run at any point of set-up, including
        // from the error paths before every file is ready.
        if (oc) av_dump_format(oc, static_cast<int>(j), oc->url, 1);
    }
    // The format dumps above are printed even when quiet; only the textual stream list is skipped
    // when verbose is negative.
    if (s.verbose < 0) return;
    TFFLogger& log = TFFLogger::Instance();
    log.Log(&task, llVerbose, "Stream mapping:");
    // Streams that were never given a source (sourceIndex still negative) are left out of the
    // list.
    for (const TOutputStreamState& ost : t.outputStreams) {
        if (ost.sourceIndex < 0) continue;
        const TInputStreamState& ist = t.inputStreams[ost.sourceIndex];
        // In join mode every line shows output file 0, because all groups share that file's
        // streams.
        log.LogFmt(&task, llVerbose, "  Stream #%d.%d -> #%d.%d (%s)", ist.fileIndex, ist.streamIndex,
                   task.joined_ ? 0 : ost.fileIndex, ost.streamIndex, MediaTypeName(ost.out->def->type));
        // The sync stream is shown only when the map chose one different from the source stream.
        if (ost.syncIndex != ost.sourceIndex && ost.syncIndex >= 0) {
            const TInputStreamState& sync = t.inputStreams[ost.syncIndex];
            log.LogFmt(&task, llVerbose, " [sync #%d.%d (%s)]", sync.fileIndex, sync.streamIndex,
                       MediaTypeName(sync.stream->codecpar->codec_type));
        }
    }
}

void TTranscoder::OpenEncoder(TCustomFFmpeg& task, TOutputStreamState& ost) {
    TStreamOut& out = *ost.out;
    AVCodecContext* enc = out.def->codec.get();
    const char* typeName = MediaTypeName(out.def->type);
    // A encoder chosen by name takes precedence; otherwise the default encoder for the context's
    // codec id is looked up.
    const AVCodec* codec = out.def->encoderByName ? out.def->encoderByName : avcodec_find_encoder(enc->codec_id);
    // The mapping report comes before the error so the log shows which stream failed; the message
    // is logged and then thrown.
    if (!codec) {
        ReportMapping(task);
        const std::string message = Format("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                                           static_cast<int>(enc->codec_id), ost.fileIndex, ost.streamIndex, typeName);
        TFFLogger::Instance().Log(&task, llError, message);
        throw FFmpegException(message);
    }
    // Subtitles are timed in microseconds on their way through.
    if (out.def->type == AVMEDIA_TYPE_SUBTITLE && enc->time_base.num <= 0) enc->time_base = AV_TIME_BASE_Q;
    int rc;
    // Reads whatever the library reported while the encoder opened. On failure its Text() gives a
    // second, more specific log line.
    TLibraryErrorCapture reason;
    {
        // Codec opening is serialized through CodecLock. The decoder opening and the close
        // functions further down take the same lock.
        std::lock_guard lock(CodecLock());
        rc = avcodec_open2(enc, codec, nullptr);
    }
    // On failure encoderOpen stays false. The generic message is logged and thrown, and the
    // library's reason, if any, gets a line of its own.
    if (rc < 0) {
        ReportMapping(task);
        const std::string message =
            Format("Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect parameters such as "
                   "bit_rate, rate, width or height. Please check error log message to find out more detail "
                   "information.",
                   ost.fileIndex, ost.streamIndex, typeName);
        // The encoder's own reason goes on a log line of its own, after the message.
        TFFLogger::Instance().Log(&task, llError, message);
        if (const std::string why = reason.Text(); !why.empty())
            TFFLogger::Instance().Log(&task, llError, "Encoder " + std::string(codec->name) + ": " + why);
        throw FFmpegException(message);
    }
    // Set only after a successful open, so encoderOpen reflects a live encoder.
    out.encoderOpen = true;
}

void TTranscoder::RunSetUp(TCustomFFmpeg& task) {
    TTranscodeState& t = task.Tables();
    TTaskSettings& s = task.settings_;
    TFFLogger& log = TFFLogger::Instance();
    // The run tables are freed first, so every run rebuilds the input, output and mapping tables
    // from scratch.
    t.FreeRunTables();

    // 1. Input tables.
    for (size_t f = 0; f < t.inputs.size(); ++f) {
        AVFormatContext* ic = t.inputs[f].ctx.get();
        // Records where each file's streams start in the flat input table. If file 0 has 3
        // streams, file 1's stream 1 sits at flat index 3 + 1 = 4. Stream maps are resolved
        // through this offset.
        t.firstInputStream.push_back(static_cast<int>(t.inputStreams.size()));
        for (int i = 0; i < t.inputs[f].SetUpStreamCount(); ++i) {
            TInputStreamState ist;
            ist.fileIndex = static_cast<int>(f);
            ist.streamIndex = i;
            // Only the first SetUpStreamCount() streams of the context enter the table, and the
            // map validation below uses the same bound.
            ist.stream = ic->streams[i];
            ist.decoder = t.inputs[f].decoders[i].get();
            // A rotator is made only for video streams with a non-zero display turn.
            if (const int turn = DisplayRotation(ist.stream);
                turn && ist.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                ist.rotator = std::make_unique<TPictureRotator>(turn);
            // Under rate emulation each stream records its wall-clock start, against which reading
            // is paced.
            if (s.rateEmulation) ist.rateEmulationStartUs = av_gettime();
            t.inputStreams.push_back(std::move(ist));
        }
    }
    // One end-of-file flag and one no-packet flag per input file, all starting false.
    t.inputEof.assign(t.inputs.size(), false);
    t.inputNoPacket.assign(t.inputs.size(), false);

    // 2. Output table.
    size_t streamCount = 0;
    // Each output file is checked before any mapping work. An empty file is dumped and reported,
    // with the missing kind named when known. A file that has streams but still lacks something
    // also fails.
    for (size_t j = 0; j < t.outputTable.size(); ++j) {
        const TOutputFile& file = t.outputFiles[t.outputTable[j]];
        AVFormatContext* oc = file.ctx.get();
        if (oc->nb_streams == 0) {
            av_dump_format(oc, static_cast<int>(j), oc->url, 1);
            std::string message = Format("Output file #%d does not contain any stream", static_cast<int>(j));
            if (file.lacking) message += std::string(": the source has no ") + file.lacking;
            throw FFmpegException(message);
        }
        if (file.lacking) throw FFmpegException(std::string("the source has no ") + file.lacking);
        // The total number of output streams over all files; a stream map list must match it one
        // to one.
        streamCount += oc->nb_streams;
    }
    const bool maps = !s.streamMaps.empty();
    if (maps) {
        // Maps are consumed in file order, then stream order. Files with 2 and 1 streams need
        // exactly 3 maps.
        if (s.streamMaps.size() != streamCount)
            throw FFmpegException("Number of stream maps must match number of output streams");
        for (const TStreamMap& m : s.streamMaps) {
            auto valid = [&](int file, int stream) {
                return file >= 0 && file < static_cast<int>(t.inputs.size()) && stream >= 0 &&
                       stream < t.inputs[file].SetUpStreamCount();
            };
            // Both the source and the sync reference are checked against the per-file stream
            // counts before any index is used.
            if (!valid(m.fileIndex, m.streamIndex))
                throw FFmpegException(Format("Could not find input stream #%d.%d", m.fileIndex, m.streamIndex));
            if (!valid(m.syncFileIndex, m.syncStreamIndex))
                throw FFmpegException(Format("Could not find sync stream #%d.%d", m.syncFileIndex, m.syncStreamIndex));
        }
    }

    // 3. Mapping.
    size_t mapIndex = 0;
    for (size_t j = 0; j < t.outputTable.size(); ++j) {
        TOutputFile& file = t.outputFiles[t.outputTable[j]];
        AVFormatContext* oc = file.ctx.get();
        for (size_t k = 0; k < file.streams.size(); ++k) {
            TOutputStreamDef& def = file.streams[k];
            TOutputStreamState ost;
            ost.fileIndex = static_cast<int>(j);
            ost.streamIndex = static_cast<int>(k);
            // In join mode each later group reuses the k-th entry of the output list. That entry
            // is the first group's k-th stream, because the first group is pushed first. Encoder,
            // stream and filters are therefore shared.
            if (task.joined_ && j > 0) {
                ost.out = t.outputStreams[k].out;  // every group shares the first group's streams
            } else {
                ost.out = std::make_shared<TStreamOut>();
                ost.out->def = &def;
                ost.out->outputFile = t.outputTable[j];
            }
            const AVMediaType type = def.type;
            if (maps) {
                // mapIndex advances once per output stream over all files, pairing the maps with
                // the streams in order.
                const TStreamMap& m = s.streamMaps[mapIndex++];
                // Map indices are per file; adding the file's first flat index turns them into
                // flat input-table indices.
                ost.sourceIndex = t.firstInputStream[m.fileIndex] + m.streamIndex;
                ost.syncIndex = t.firstInputStream[m.syncFileIndex] + m.syncStreamIndex;
                const AVMediaType inType = t.inputStreams[ost.sourceIndex].stream->codecpar->codec_type;
                // A map whose source type differs from the output stream's type dumps the file and
                // fails.
                if (inType != type) {
                    av_dump_format(oc, static_cast<int>(j), oc->url, 1);
                    throw FFmpegException(Format("Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)",
                                                 m.fileIndex, m.streamIndex, MediaTypeName(inType),
                                                 static_cast<int>(j), static_cast<int>(k), MediaTypeName(type)));
                }
            } else {
                int best = -1;
                int64_t bestWeight = -1;
                for (size_t i = 0; i < t.inputStreams.size(); ++i) {
                    const TInputStreamState& ist = t.inputStreams[i];
                    // Streams already taken by an earlier output (discard cleared) and streams the
                    // demuxer discards entirely are passed over. Each input stream is thus picked
                    // automatically at most once here.
                    if (!ist.discard || ist.stream->discard == AVDISCARD_ALL) continue;
                    if (ist.stream->codecpar->codec_type != type) continue;
                    // With a program id set, only streams listed in that program are candidates.
                    if (s.programId && !InProgram(t.inputs[ist.fileIndex].ctx.get(), ist.streamIndex, s.programId))
                        continue;
                    // In join mode group j may draw only from input file j.
                    if (task.joined_ && ist.fileIndex != static_cast<int>(j)) continue;
                    const int64_t weight = StreamWeight(ist.stream);
                    // The strict comparison keeps the earlier of two equally weighted streams.
                    if (weight > bestWeight) {
                        best = static_cast<int>(i);
                        bestWeight = weight;
                    }
                }
                // A silent stream with no audio source takes the source of the last video stream
                // already mapped in the same output file.
                if (best < 0 && def.silent) {
                    // Silence follows the pictures of its own file.
                    for (const TOutputStreamState& other : t.outputStreams)
                        if (other.fileIndex == ost.fileIndex && other.out->def->type == AVMEDIA_TYPE_VIDEO)
                            best = other.sourceIndex;
                    // No pictures to follow either: nothing of the source can be converted.
                    if (best < 0) throw FFmpegException("the source has no picture or sound");
                }
                // Fallback outside program and join mode: the last stream of the right type that
                // is not fully discarded. It may be one already used by another output.
                if (best < 0 && !s.programId && !task.joined_) {
                    for (size_t i = 0; i < t.inputStreams.size(); ++i) {
                        const TInputStreamState& ist = t.inputStreams[i];
                        if (ist.stream->codecpar->codec_type == type && ist.stream->discard != AVDISCARD_ALL)
                            best = static_cast<int>(i);
                    }
                }
                if (best < 0) {
                    av_dump_format(oc, static_cast<int>(j), oc->url, 1);
                    throw FFmpegException(Format("Could not find input stream matching output stream #%d.%d (%s)",
                                                 static_cast<int>(j), static_cast<int>(k), MediaTypeName(type)));
                }
                // Without maps a stream is its own sync reference.
                ost.sourceIndex = ost.syncIndex = best;
            }
            // Clearing discard marks the source as used, both for the automatic choice above and
            // for reading later.
            t.inputStreams[ost.sourceIndex].discard = false;
            ost.reporting = true;
            t.outputStreams.push_back(std::move(ost));
        }
    }

    // 4. Copy or encoding set-up (once per shared stream).
    for (size_t n = 0; n < t.outputStreams.size(); ++n) {
        TOutputStreamState& ost = t.outputStreams[n];
        TInputStreamState& ist = t.inputStreams[ost.sourceIndex];
        TStreamOut& out = *ost.out;
        // Every non-copy output needs encoding, and its source then needs decoding. This is
        // recorded for every group, so in join mode each group's own source decoder is opened.
        ost.encodingNeeded = !out.def->copy;
        if (ost.encodingNeeded) ist.decodingNeeded = true;
        // Later groups in join mode share the first group's stream, so the parameter set-up below
        // runs once per shared stream.
        if (task.joined_ && ost.fileIndex > 0) continue;
        TOutputStreamDef& def = *out.def;
        if (def.silent) continue;  // nothing of the picture source applies to it
        AVStream* st = def.stream;
        const AVCodecParameters* in = ist.stream->codecpar;
        AVCodecContext* enc = def.codec.get();
        // DONT_OVERWRITE keeps tags already set on the output; the source only fills the gaps.
        av_dict_copy(&st->metadata, ist.stream->metadata, AV_DICT_DONT_OVERWRITE);
        // The source's encoder name would describe a stream this one no longer is.
        if (!def.copy) av_dict_set(&st->metadata, "encoder", nullptr, 0);
        st->disposition = ist.stream->disposition;
        // An encoded cover picture is an ordinary picture of the output: muxers refuse an
        // attached picture that does not come as one packet before the header.
        if (!def.copy) st->disposition &= ~(AV_DISPOSITION_ATTACHED_PIC | AV_DISPOSITION_TIMED_THUMBNAILS);
        // Raw bit depth and chroma siting carry over from the source to the encoder.
        enc->bits_per_raw_sample = in->bits_per_raw_sample;
        enc->chroma_sample_location = in->chroma_location;

        if (def.copy) {
            // An extradata size above INT32_MAX - 8 is rejected before the parameters are copied.
            if (in->extradata_size > INT32_MAX - 8) throw FFmpegException("icodec.extradata_size is invalid (too large)");
            // The tag and aspect ratio set on the output stream are saved first, because copying
            // the source parameters overwrites codecpar.
            const uint32_t outTag = st->codecpar->codec_tag;
            const AVRational outSar = st->sample_aspect_ratio;
            if (avcodec_parameters_copy(st->codecpar, in) < 0) throw FFmpegException("av_mallocz fail");
            const AVOutputFormat* of = t.outputFiles[out.outputFile].ctx->oformat;
            uint32_t tag = outTag;
            // With no tag chosen for the output, the source tag is kept only when the muxer's
            // table maps it back to the same codec, or when the muxer has no tag for that codec.
            // Otherwise the tag becomes 0 and the muxer picks its own.
            if (!tag) {
                tag = in->codec_tag;
                unsigned int mapped = 0;
                if (of->codec_tag && !(av_codec_get_id(of->codec_tag, tag) == in->codec_id ||
                                       !av_codec_get_tag2(of->codec_tag, in->codec_id, &mapped)))
                    tag = 0;
            }
            st->codecpar->codec_tag = tag;
            // A copied stream keeps the source time base, so packets need no rescaling before the
            // bitstream filters.
            st->time_base = ist.stream->time_base;
            out.sourceTimeBase = ist.stream->time_base;
            switch (in->codec_type) {
                case AVMEDIA_TYPE_VIDEO:
                    // Hooks and previews need decoded pictures; a copied stream has none.
                    if (task.VideoPreprocessor().HasCustomHook())
                        throw FFmpegException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
                    // Copy mode is refused for video when anything needs decoded pictures, whether
                    // a custom hook, video hooks or previews.
                    if (s.usingVideoHooks)
                        throw FFmpegException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
                    if (task.VideoPreviews().Flags() & 3)
                        throw FFmpegException("-vcodec copy and PostHooks are incompatible (frames are not decoded)");
                    // An aspect ratio set on the output wins; otherwise the source stream's ratio
                    // is used.
                    if (outSar.num) st->sample_aspect_ratio = outSar;
                    else st->sample_aspect_ratio = ist.stream->sample_aspect_ratio;
                    // Copied pictures stay stored turned: the turn that shows them upright goes along.
                    if (size_t size = 0; const uint8_t* matrix =
                                             av_stream_get_side_data(ist.stream, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
                        // The display matrix is duplicated byte for byte into new side data of the
                        // output stream.
                        uint8_t* copy = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, size);
                        if (!copy) throw FFmpegException("av_mallocz fail");
                        std::memcpy(copy, matrix, size);
                    }
                    break;
                case AVMEDIA_TYPE_AUDIO:
                    // A volume setting other than 256 cannot be applied to copied audio, so it is
                    // refused.
                    if (s.audioVolume != 256)
                        throw FFmpegException("-acodec copy and -vol are incompatible (frames are not decoded)");
                    // For these two source cases the copied stream's block_align is cleared.
                    if ((in->codec_id == AV_CODEC_ID_MP3 && in->block_align == 1) || in->codec_id == AV_CODEC_ID_AC3)
                        st->codecpar->block_align = 0;
                    break;
                case AVMEDIA_TYPE_SUBTITLE: break;
                default: throw FFmpegException("invalid codec_type of output stream");
            }
        } else if (def.type == AVMEDIA_TYPE_VIDEO) {
            // Encoding needs a known decoded pixel format.
            if (ist.decoder->pix_fmt == AV_PIX_FMT_NONE)
                throw FFmpegException("Video pixel format is unknown, stream cannot be encoded");
            if (!s.videoFilters.empty()) {
                // The chain replaces the crop bands and the scaler; its output sets the encoder's size.
                TVideoFilterChain::TInput fin;
                // The decoder's lowres setting shrinks its output by powers of two, so 1920 with
                // lowres 1 enters the chain as 960.
                fin.width = ist.decoder->width >> ist.decoder->lowres;
                fin.height = ist.decoder->height >> ist.decoder->lowres;
                fin.format = ist.decoder->pix_fmt;
                // The stream's aspect ratio is preferred, and the codec parameters' ratio is used
                // when the stream has none.
                fin.sampleAspect = ist.stream->sample_aspect_ratio.num ? ist.stream->sample_aspect_ratio
                                                                       : in->sample_aspect_ratio;
                // For a quarter turn the chain sees the picture as turned. Width and height are
                // swapped, and the aspect ratio is inverted, so 4:3 becomes 3:4.
                if (const int turn = ist.Turn(); turn == 90 || turn == 270) {  // as turned
                    TurnSize(turn, fin.width, fin.height);
                    if (fin.sampleAspect.num) fin.sampleAspect = av_inv_q(fin.sampleAspect);
                }
                fin.frameRate = av_guess_frame_rate(nullptr, ist.stream, nullptr);
                // Scaler flags come from the option store when there is one, else from the
                // settings.
                const int swsFlags = task.store_ ? task.store_->ScalerFlags() : s.swsFlags;
                // The chain is built from the encoder's current width, height and pixel format. It
                // is kept as a lambda so it can be rebuilt after the DV profile adjusts those
                // fields.
                auto makeChain = [&] {
                    out.filters = std::make_unique<TVideoFilterChain>(
                        fin, TVideoFilterChain::TOutput{enc->width, enc->height, enc->pix_fmt},
                        TCropBands{s.cropTop, s.cropBottom, s.cropLeft, s.cropRight}, swsFlags, s.videoFilters);
                };
                makeChain();
                out.filtered = av::MakeFrame();
                if (!out.filtered) throw FFmpegException("Error opening filters!");
                // The encoder's size becomes whatever the chain outputs.
                enc->width = out.filters->Width();
                enc->height = out.filters->Height();
                // A chain that changes the rate (fps, framerate) sets the encoder's rate and time base.
                const AVRational rate = out.filters->FrameRate();
                // Only a valid chain rate that differs from the source's guessed rate changes the
                // encoder. The time base is then set to the inverse of that rate.
                if (rate.num > 0 && rate.den > 0 && av_cmp_q(rate, fin.frameRate) != 0) {
                    const AVCodec* codec = def.encoderByName ? def.encoderByName : avcodec_find_encoder(enc->codec_id);
                    enc->framerate = EncoderFrameRate(codec, rate, s.forceFps);
                    enc->time_base = av_inv_q(enc->framerate);
                }
                // The chain's size is the DV profile's: the sink must give that profile's layout.
                if (enc->codec_id == AV_CODEC_ID_DVVIDEO && FitDvProfile(enc)) makeChain();
                // A pixel aspect ratio the chain made (or the only one known) goes to the encoder.
                const AVRational sar = out.filters->SampleAspect();
                // The chain's ratio goes to both encoder and stream if it differs from the input
                // ratio, or if the encoder has none yet.
                if (sar.num && (av_cmp_q(sar, fin.sampleAspect) != 0 || !enc->sample_aspect_ratio.num)) {
                    enc->sample_aspect_ratio = sar;
                    st->sample_aspect_ratio = sar;
                }
            }
            // Without a chain, the DV profile fitting still runs once on the encoder.
            if (enc->codec_id == AV_CODEC_ID_DVVIDEO && !out.filters) FitDvProfile(enc);
        } else if (def.type == AVMEDIA_TYPE_AUDIO || def.type == AVMEDIA_TYPE_SUBTITLE) {
            // Set up once the encoder is open (the frame size is known then).
        } else {
            throw FFmpegException("invalid codec_type of output stream");
        }

        // Copied streams never get two-pass handling; only encoders with a pass flag do.
        if (!def.copy && (enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2))) {
            const std::string name = TwoPassLogName(s, static_cast<int>(n));
            // Encoders with their own statistics file are told its name; the others use stats_out/in.
            const bool ownFile = enc->priv_data && av_opt_find(enc->priv_data, "stats", nullptr, 0, 0);
            if (ownFile) {
                av_opt_set(enc->priv_data, "stats", name.c_str(), 0);
            } else if (enc->flags & AV_CODEC_FLAG_PASS1) {
                // Pass 1 opens the log for writing now; the handle moves to the video output once
                // the encoder is open.
                FilePtr f(std::fopen(name.c_str(), "wb"));
                if (!f) throw FFmpegException(Format("Cannot write log file %s for pass-1 encoding", name.c_str()));
                out.passLog = std::move(f);
            } else {
                std::ifstream in(name, std::ios::binary);
                std::stringstream text;
                // The whole pass-2 log is read into memory, and an unreadable or missing file
                // fails the run.
                if (!in || !(text << in.rdbuf()))
                    throw FFmpegException(
                        Format("Cannot read file: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
                const std::string stats = text.str();
                // stats_in gets a NUL-terminated copy in library-allocated memory, owned by
                // statsIn until the encoder has opened.
                char* copy = static_cast<char*>(av_malloc(stats.size() + 1));
                if (!copy)
                    throw FFmpegException(Format(
                        "Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
                std::copy(stats.begin(), stats.end(), copy);
                copy[stats.size()] = '\0';
                out.statsIn.reset(copy);
                enc->stats_in = copy;
            }
        }
    }

    // 5. Encoders (the first group's only in join mode).
    for (TOutputStreamState& ost : t.outputStreams) {
        // Only streams that encode are opened, and in join mode only the first group's.
        if (!ost.encodingNeeded || (task.joined_ && ost.fileIndex > 0)) continue;
        OpenEncoder(task, ost);
        TStreamOut& out = *ost.out;
        AVCodecContext* enc = out.def->codec.get();
        AVStream* st = out.def->stream;
        // The stream's parameters are taken from the opened encoder, since opening can fill in
        // extradata and frame size.
        if (avcodec_parameters_from_context(st->codecpar, enc) < 0) throw FFmpegException("av_mallocz fail");
        // What the encoder tells the muxer besides (its buffer and peak rate, which the MPEG muxers
        // size the mux rate by).
        for (int i = 0; i < enc->nb_coded_side_data; ++i) {
            const AVPacketSideData& sd = enc->coded_side_data[i];
            // Each coded side-data entry is copied into new side data on the stream before the
            // header is written.
            uint8_t* copy = av_stream_new_side_data(st, sd.type, sd.size);
            if (!copy) throw FFmpegException("av_mallocz fail");
            std::memcpy(copy, sd.data, sd.size);
        }
        // The stream's time base and the packets' source time base become the encoder's.
        st->time_base = enc->time_base;
        out.sourceTimeBase = enc->time_base;
        // Extradata sizes of all opened encoders are summed into extraBytes.
        t.extraBytes += enc->extradata_size;
        TInputStreamState& ist = t.inputStreams[ost.sourceIndex];
        if (out.def->type == AVMEDIA_TYPE_VIDEO) {
            st->avg_frame_rate = enc->framerate;
            const int swsFlags = task.store_ ? task.store_->ScalerFlags() : s.swsFlags;
            // The flags actually used are written back into the settings.
            s.swsFlags = swsFlags;
            TCropBands crop{s.cropTop, s.cropBottom, s.cropLeft, s.cropRight};
            int inWidth = ist.decoder->width >> ist.decoder->lowres;
            int inHeight = ist.decoder->height >> ist.decoder->lowres;
            // The video output sees the decoded size as turned, with lowres applied.
            TurnSize(ist.Turn(), inWidth, inHeight);
            AVPixelFormat inFormat = ist.decoder->pix_fmt;
            // A chain already delivers cropped, scaled pictures in the encoder's size and format,
            // so crop is cleared and the encoder's own values are passed.
            if (out.filters) {  // the chain hands over encoder-ready pictures
                crop = TCropBands{};
                inWidth = enc->width;
                inHeight = enc->height;
                inFormat = enc->pix_fmt;
            }
            out.video = std::make_unique<TVideoOut>(enc, ist.fileIndex, ist.streamIndex, inWidth, inHeight,
                                                    inFormat, crop, swsFlags);
            // When the video output scales, the source bit depth copied earlier no longer applies
            // and is cleared.
            if (out.video->NeedsScaler()) enc->bits_per_raw_sample = 0;
            // The DV muxer needs a picture's sound before the next picture: the pictures go to the
            // interleaver four frames late, so that the sound (in blocks of up to 0.16 s) is ahead.
            if (std::strcmp(t.outputFiles[out.outputFile].ctx->oformat->name, "dv") == 0) out.delayTicks = 4;
            // The pass-1 log handle moves to the video output.
            if (out.passLog) out.video->SetPassLog(std::move(out.passLog));
        } else if (out.def->type == AVMEDIA_TYPE_AUDIO) {
            out.audio = std::make_unique<TAudioOut>(enc, s.audioSyncMethod > 1);
        } else if (out.def->type == AVMEDIA_TYPE_SUBTITLE) {
            // Subtitle packets keep microsecond timing whatever the encoder chose.
            out.sourceTimeBase = AV_TIME_BASE_Q;
        }
        // stats_in is read during opening, so the copy is detached from the encoder and freed.
        if (out.statsIn) {
            out.def->codec->stats_in = nullptr;  // read when the encoder opened
            out.statsIn.reset();
        }
    }

    // 6. Decoders.
    for (TInputStreamState& ist : t.inputStreams) {
        // Only sources of encoded outputs are opened; copied streams are never decoded.
        if (!ist.decodingNeeded) continue;
        const char* typeName = MediaTypeName(ist.stream->codecpar->codec_type);
        // A decoder chosen by name takes precedence over the default for the codec id.
        const AVCodec* byName = t.inputs[ist.fileIndex].decoderByName[ist.streamIndex];
        const AVCodec* codec = byName ? byName : avcodec_find_decoder(ist.stream->codecpar->codec_id);
        // A missing decoder or decoder context reports the mapping, then fails.
        if (!codec || !ist.decoder) {
            ReportMapping(task);
            throw FFmpegException(Format("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                                         static_cast<int>(ist.stream->codecpar->codec_id), ist.fileIndex,
                                         ist.streamIndex, typeName));
        }
        // sameq codes each picture at its source picture's quantiser: the decoder tells it.
        if (s.sameq && ist.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ist.decoder->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
        // Opened under the same lock as the encoders.
        int rc;
        {
            std::lock_guard lock(CodecLock());
            rc = avcodec_open2(ist.decoder, codec, nullptr);
        }
        if (rc < 0) {
            ReportMapping(task);
            throw FFmpegException(Format("Error while opening decoder for input stream #%d.%d (%s)", ist.fileIndex,
                                         ist.streamIndex, typeName));
        }
        // Set only after a successful open.
        ist.decoderOpen = true;
    }
    // Text subtitles carry their styles in a header that the decoder makes; an encoder opened
    // before it had none to give, so the output stream takes the decoder's.
    for (TOutputStreamState& ost : t.outputStreams) {
        // The header is copied only for encoded subtitle streams whose decoder made a non-empty
        // header and whose output has no extradata yet.
        const AVCodecContext* dec = t.inputStreams[ost.sourceIndex].decoder;
        AVCodecParameters* par = ost.out->def->stream->codecpar;
        if (!ost.encodingNeeded || ost.out->def->type != AVMEDIA_TYPE_SUBTITLE || !dec || !dec->subtitle_header ||
            dec->subtitle_header_size <= 0 || par->extradata_size > 0)
            continue;
        av_freep(&par->extradata);
        // The buffer is zero-padded by AV_INPUT_BUFFER_PADDING_SIZE as the library expects for
        // extradata; the size excludes the padding.
        par->extradata = static_cast<uint8_t*>(av_mallocz(dec->subtitle_header_size + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata) throw FFmpegException("av_mallocz fail");
        std::memcpy(par->extradata, dec->subtitle_header, dec->subtitle_header_size);
        par->extradata_size = dec->subtitle_header_size;
    }

    // 7. Initial timestamps.
    for (TInputStreamState& ist : t.inputStreams) {
        // Each stream starts at minus its decoder delay in microseconds. Two frames of delay at 25
        // fps gives -80000. Without a known rate it starts at 0.
        const AVRational rate = ist.stream->avg_frame_rate;
        const int delay = ist.stream->codecpar->video_delay;
        ist.pts = rate.num && rate.den ? -std::llround(delay * 1000000.0 / av_q2d(rate)) : 0;
        ist.nextPts = kNoTimestamp;
        ist.isStart = true;
    }

    // 8. Metadata maps.
    for (const TMetaDataMap& m : s.metaDataMaps) {
        // The output index is a position in the output table, not in the file list; both indices
        // are checked before use.
        if (m.outFileIndex < 0 || m.outFileIndex >= static_cast<int>(t.outputTable.size())) {
            ReportMapping(task);
            throw FFmpegException(Format("Invalid output file index %d map_meta_data(%d,%d)", m.outFileIndex,
                                         m.outFileIndex, m.inFileIndex));
        }
        if (m.inFileIndex < 0 || m.inFileIndex >= static_cast<int>(t.inputs.size())) {
            ReportMapping(task);
            throw FFmpegException(Format("Invalid input file index %d map_meta_data(%d,%d)", m.inFileIndex,
                                         m.outFileIndex, m.inFileIndex));
        }
        AVFormatContext* oc = t.outputFiles[t.outputTable[m.outFileIndex]].ctx.get();
        // File metadata is copied without overwriting tags already set on the output.
        av_dict_copy(&oc->metadata, t.inputs[m.inFileIndex].ctx->metadata, AV_DICT_DONT_OVERWRITE);
    }

    // 9. Chapters.
    for (TInputFile& input : t.inputs) {
        AVFormatContext* ic = input.ctx.get();
        if (!ic->nb_chapters) continue;
        // Every input's chapters are offered to every output file.
        for (TOutputFile& file : t.outputFiles) {
            AVFormatContext* oc = file.ctx.get();
            for (unsigned c = 0; c < ic->nb_chapters; ++c) {
                const AVChapter* in = ic->chapters[c];
                // The offset is the start time minus this input's timestamp offset, in the
                // chapter's time base. A 10 s start with no offset in 1/1000 gives 10000.
                const int64_t offset = av_rescale_q(s.startTimeUs - input.tsOffsetUs, AV_TIME_BASE_Q, in->time_base);
                // INT64_MAX means no recording limit and is kept as is, not rescaled.
                const int64_t limit = s.recordingTimeUs == INT64_MAX
                                          ? INT64_MAX
                                          : av_rescale_q(s.recordingTimeUs, AV_TIME_BASE_Q, in->time_base);
                // Chapters ending before the start are skipped. The first chapter starting after
                // the recorded window ends the scan for this input and output.
                if (in->end < offset) continue;
                if (limit != INT64_MAX && offset + limit < in->start) break;
                // The array grows by one pointer per chapter; on failure the old array is
                // untouched.
                AVChapter** grown = static_cast<AVChapter**>(
                    av_realloc_array(oc->chapters, oc->nb_chapters + 1, sizeof(AVChapter*)));
                if (!grown) throw FFmpegException("av_realloc fail");
                oc->chapters = grown;
                auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
                if (!out) throw FFmpegException("av_mallocz fail");
                out->id = in->id;
                out->time_base = in->time_base;
                // Times are shifted by the offset and clamped to the window. A 5000..12000 chapter
                // with offset 10000 becomes 0..2000.
                out->start = std::max<int64_t>(0, in->start - offset);
                out->end = std::min<int64_t>(limit, in->end - offset);
                av_dict_copy(&out->metadata, in->metadata, 0);
                oc->chapters[oc->nb_chapters++] = out;
            }
        }
    }

    // Bitstream filters: made for the streams' final parameters, before the headers.
    for (TOutputStreamState& ost : t.outputStreams) {
        // Filters are built once per shared stream, as the encoders are.
        if (task.joined_ && ost.fileIndex > 0) continue;
        TStreamOut& out = *ost.out;
        for (const TBitstreamFilterSpec& entry : out.def->bitstreamFilters) {
            const AVBitStreamFilter* filter = entry.filter ? entry.filter : av_bsf_get_by_name(entry.name.c_str());
            AVBSFContext* raw = nullptr;
            if (!filter || av_bsf_alloc(filter, &raw) < 0)
                throw FFmpegException(Format("Unknown bitstream filter %s", entry.name.c_str()));
            BsfPtr bsf(raw);
            // Filters form a chain. The first takes the stream's parameters and source time base,
            // and each later one takes the previous filter's output.
            const AVCodecParameters* par =
                out.bitstreamFilters.empty() ? out.def->stream->codecpar : out.bitstreamFilters.back()->par_out;
            avcodec_parameters_copy(bsf->par_in, par);
            bsf->time_base_in = out.bitstreamFilters.empty() ? out.sourceTimeBase : out.bitstreamFilters.back()->time_base_out;
            // Arguments are parsed as key=value pairs separated by colons.
            if (!entry.args.empty() && bsf->priv_data) av_set_options_string(bsf->priv_data, entry.args.c_str(), "=", ":");
            const int rc = av_bsf_init(bsf.get());
            if (rc < 0)
                throw FFmpegException(Format("%s failed for stream %d, codec %s: %s", entry.name.c_str(), ost.streamIndex,
                                             out.def->copy ? "copy" : avcodec_get_name(out.def->codec->codec_id),
                                             LibraryErrorMessage(rc).c_str()));
            out.bitstreamFilters.push_back(std::move(bsf));
        }
        // The stream's parameters become the last filter's output, so the header describes
        // filtered packets.
        if (!out.bitstreamFilters.empty())
            avcodec_parameters_copy(out.def->stream->codecpar, out.bitstreamFilters.back()->par_out);
    }

    // 10. Headers.
    for (size_t j = 0; j < t.outputTable.size(); ++j) {
        TOutputFile& file = t.outputFiles[t.outputTable[j]];
        // A header already written is not written again.
        if (file.headerWritten) continue;
        if (avformat_write_header(file.ctx.get(), nullptr) < 0) {
            ReportMapping(task);
            const std::string message =
                Format("Could not write header for output file #%d (incorrect codec parameters ?)", static_cast<int>(j));
            log.Log(&task, llError, message);
            throw FFmpegException(message);
        }
        file.headerWritten = true;
    }
    // Streamed over rtp only: the session description a receiver needs.
    const bool allRtp = !t.outputFiles.empty() &&
                        std::all_of(t.outputFiles.begin(), t.outputFiles.end(), [](const TOutputFile& f) {
                            return std::strcmp(f.ctx->oformat->name, "rtp") == 0;
                        });
    if (allRtp) {
        std::vector<AVFormatContext*> contexts;
        for (const TOutputFile& f : t.outputFiles) contexts.push_back(f.ctx.get());
        // The session description is written into a zeroed 2048-byte buffer, and trailing
        // whitespace is trimmed before logging.
        char sdp[2048] = {};
        av_sdp_create(contexts.data(), static_cast<int>(contexts.size()), sdp, sizeof sdp);
        std::string text = sdp;
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        log.Log(&task, llInfo, "SDP:\r\n" + text);
    }

    // 11. Mapping report.
    ReportMapping(task);

    // A component's own option that no component of the task has did nothing: say so.
    if (task.store_)
        for (const std::string& name : task.store_->UnusedPrivateNames())
            log.LogFmt(&task, llWarning, "Option \"%s\" was not used: no input, output or codec of this task has it",
                       name.c_str());
}

// Only open encoder contexts are released, under the codec lock; unopened ones stay for a later
// run.
void TTranscoder::CloseEncoders(TCustomFFmpeg& task) {
    if (!task.transcode_) return;
    std::lock_guard lock(CodecLock());
    for (TOutputFile& file : task.transcode_->outputFiles)
        for (TOutputStreamDef& def : file.streams)
            if (def.codec && avcodec_is_open(def.codec.get())) def.codec.reset();
}

// Mirrors the encoder close for the inputs' open decoder contexts.
void TTranscoder::CloseDecoders(TCustomFFmpeg& task) {
    if (!task.transcode_) return;
    std::lock_guard lock(CodecLock());
    for (TInputFile& input : task.transcode_->inputs)
        for (av::CodecContextPtr& dec : input.decoders)
            if (dec && avcodec_is_open(dec.get())) dec.reset();
}

// The run tables hold raw pointers to decoders and stream definitions, so they are freed before
// the codecs are closed.
void TCustomFFmpeg::CloseCodecs() {
    if (transcode_) transcode_->FreeRunTables();
    TTranscoder::CloseEncoders(*this);
    TTranscoder::CloseDecoders(*this);
}
