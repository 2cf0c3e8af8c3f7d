// SPDX-License-Identifier: GPL-3.0-or-later
// The run's set-up, in its order: the inputs' run state, the output check, the stream mapping,
// copy or encoding set-up, encoders, decoders, clocks, metadata, chapters, bitstream filters,
// headers and the mapping report.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/FFUtils.h"
#include "base/FFmpegLogger.h"
#include "engine/files/CodecLookup.h"
#include "engine/transcode/Conversion.h"
#include "engine/options/OptionStore.h"
#include "engine/video/PreprocessVideo.h"
#include "engine/transcode/SourceTags.h"
#include "engine/transcode/TranscodeRun.h"

namespace {

// How much a stream offers, to choose between streams of one type: the larger picture, the more
// channels; the earlier stream on equal terms.
int64_t StreamWeight(const AVStream* st) {
    const AVCodecParameters* p = st->codecpar;
    // The product is taken in 64 bits: 1920x1080 weighs 2,073,600 against 921,600 for 1280x720.
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) return static_cast<int64_t>(p->width) * p->height;
    if (p->codec_type == AVMEDIA_TYPE_AUDIO) return p->ch_layout.nb_channels;
    return 0;
}

// True when any program with this id lists the stream index; every program with that id is
// searched.
bool InProgram(const AVFormatContext* ic, int streamIndex, int programId) {
    for (unsigned p = 0; p < ic->nb_programs; ++p) {
        const AVProgram* program = ic->programs[p];
        if (program->id != programId) continue;
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
            if (static_cast<int>(program->stream_index[k]) == streamIndex) return true;
    }
    return false;
}

// With no pass log file set, index 2 gives "ffmpeg2pass-2.log"; names are cut to 1023 characters.
std::string TwoPassLogName(const TRunSettings& s, int index) {
    std::string name = (s.passLogFile.empty() ? std::string("ffmpeg2pass") : s.passLogFile) + "-" +
                       std::to_string(index) + ".log";
    if (name.size() > 1023) name.resize(1023);
    return name;
}

// Source side data of the type that is absent adds nothing; a failed allocation on the output
// stream throws.
void CopySideData(const AVStream* from, AVStream* to, AVPacketSideDataType type) {
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(from, type, &size);
    if (!data) return;
    uint8_t* copy = av_stream_new_side_data(to, type, size);
    if (!copy) throw FFmpegException("av_mallocz fail");
    std::memcpy(copy, data, size);
}

}  // namespace

TTranscodeRun::TTranscodeRun(const TTaskContext& task, TConversion& files)
    : task_(task), files_(files), inputs_(files.Inputs()) {}

// The encode stage is released in the destructor body, so it goes before any other member is
// destroyed.
TTranscodeRun::~TTranscodeRun() { encodeStage_.reset(); }

// The steps depend on each other. Mapping gives each output stream its source before stream
// set-up. Encoders open before decoders so subtitle headers can be exchanged. Metadata, chapters
// and bitstream filters are in place before the headers are written.
void TTranscodeRun::SetUp() {
    SetUpInputs();
    SetUpBurn();
    CheckOutputs();
    MapStreams();
    SetUpStreams();
    OpenEncoders();
    OpenDecoders();
    ResetClocks();
    MapMetadata();
    CopyChapters();
    for (auto& file : files_.Outputs()) file->SetUpBitstreamFilters();
    WriteHeaders();
    ReportMapping();
    // A component's own option that no component of the task has did nothing: say so.
    if (task_.store)
        for (const std::string& name : task_.store->UnusedPrivateNames())
            TFFLogger::Instance().LogFmt(task_.sender, llWarning,
                                         "Option \"%s\" was not used: no input, output or codec of this task has it",
                                         name.c_str());
}

void TTranscodeRun::SetUpInputs() {
    for (auto& input : inputs_) {
        // Records where each input's streams start in the flat list. Inputs of 2 and 3 streams get
        // offsets 0 and 2, so stream #1.1 is flat index 3.
        input->StartRun(task_.run.rateEmulation);
        firstInputStream_.push_back(static_cast<int>(inputStreams_.size()));
        for (int i = 0; i < input->StreamCount(); ++i) inputStreams_.push_back(&input->Stream(i));
    }
}

void TTranscodeRun::SetUpBurn() {
    const TRunSettings& s = task_.run;
    // Nothing is burned without a burn stream or burn filters, or when there is no input.
    if ((s.burnStream < 0 && s.burnFilters.empty()) || inputs_.empty()) return;
    const TBurnArea area{s.burnArea[0], s.burnArea[1], s.burnArea[2], s.burnArea[3]};
    const TInputFile& source = *inputs_.front();
    // A burn stream number takes its bitmaps from the first input's file, with that input's
    // timestamp offset; otherwise the filter text draws.
    burner_ = s.burnStream >= 0 ? MakeBitmapBurner(source.FileName(), s.burnStream, source.TsOffsetUs(), area)
                                : MakeFilterBurner(s.burnFilters, area);
}

void TTranscodeRun::CheckOutputs() {
    const TRunSettings& s = task_.run;
    size_t streamCount = 0;
    for (size_t j = 0; j < files_.OutputTable().size(); ++j) {
        const TOutputFile& file = files_.Output(static_cast<int>(j));
        AVFormatContext* oc = file.Context();
        // An output without streams dumps its layout and fails, naming what the source lacks when
        // that is known.
        if (oc->nb_streams == 0) {
            av_dump_format(oc, static_cast<int>(j), oc->url, 1);
            std::string message = Format("Output file #%d does not contain any stream", static_cast<int>(j));
            if (file.Lacking()) message += std::string(": the source has no ") + file.Lacking();
            throw FFmpegException(message);
        }
        // An output that lacks something the source should have supplied fails even when it has
        // streams.
        if (file.Lacking()) throw FFmpegException(std::string("the source has no ") + file.Lacking());
        streamCount += oc->nb_streams;
    }
    if (s.streamMaps.empty()) return;
    // Maps are given one per output stream, across every output file in order, so their count must
    // equal the total.
    if (s.streamMaps.size() != streamCount)
        throw FFmpegException("Number of stream maps must match number of output streams");
    for (const TStreamMap& m : s.streamMaps) {
        // An index pair is valid when the file exists and the stream number is below that file's
        // stream count.
        auto valid = [&](int file, int stream) {
            return file >= 0 && file < static_cast<int>(inputs_.size()) && stream >= 0 &&
                   stream < inputs_[file]->StreamCount();
        };
        if (!valid(m.fileIndex, m.streamIndex))
            throw FFmpegException(Format("Could not find input stream #%d.%d", m.fileIndex, m.streamIndex));
        if (!valid(m.syncFileIndex, m.syncStreamIndex))
            throw FFmpegException(Format("Could not find sync stream #%d.%d", m.syncFileIndex, m.syncStreamIndex));
    }
}

void TTranscodeRun::MapStreams() {
    const TRunSettings& s = task_.run;
    size_t mapIndex = 0;
    for (size_t j = 0; j < files_.OutputTable().size(); ++j) {
        TOutputFile& file = files_.Output(static_cast<int>(j));
        AVFormatContext* oc = file.Context();
        for (size_t k = 0; k < file.Streams().size(); ++k) {
            TOutputStream& def = *file.Streams()[k];
            TOutputStreamState ost;
            ost.fileIndex = static_cast<int>(j);
            ost.streamIndex = static_cast<int>(k);
            // In join mode the first file's states occupy indices 0..n-1, so stream k of every
            // later file reuses that same shared output.
            if (task_.joined && j > 0) {
                ost.out = outputStreams_[k].out;  // every group shares the first group's streams
            } else {
                ost.out = std::make_shared<TStreamOut>();
                ost.out->def = &def;
                ost.out->file = &file;
            }
            if (!s.streamMaps.empty()) {
                // Maps are consumed in the same file and stream order in which CheckOutputs
                // counted them.
                const TStreamMap& m = s.streamMaps[mapIndex++];
                // The flat index is the input's offset plus the stream number.
                ost.sourceIndex = firstInputStream_[m.fileIndex] + m.streamIndex;
                ost.syncIndex = firstInputStream_[m.syncFileIndex] + m.syncStreamIndex;
                const AVMediaType inType = inputStreams_[ost.sourceIndex]->Type();
                if (inType != def.type) {
                    av_dump_format(oc, static_cast<int>(j), oc->url, 1);
                    throw FFmpegException(Format("Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)",
                                                 m.fileIndex, m.streamIndex, MediaTypeName(inType),
                                                 static_cast<int>(j), static_cast<int>(k), MediaTypeName(def.type)));
                }
            } else {
                // Without maps, the chosen stream is also the stream this output syncs to.
                ost.sourceIndex = ost.syncIndex = ChooseSource(ost, def, static_cast<int>(j));
            }
            // Marking the source as chosen keeps ChooseSource from offering it to a later output
            // stream.
            inputStreams_[ost.sourceIndex]->Choose();
            ost.reporting = true;
            outputStreams_.push_back(std::move(ost));
        }
    }
}

// Without maps: the best stream of the type not yet chosen (of the program, of the joined input).
int TTranscodeRun::ChooseSource(const TOutputStreamState& ost, const TOutputStream& def, int outputNumber) {
    const AVMediaType type = def.type;
    // An input opened with one program of it offers that program's streams alone.
    const bool programChosen =
        std::any_of(inputs_.begin(), inputs_.end(), [](const auto& in) { return in->Settings().programId != 0; });
    int best = -1;
    int64_t bestWeight = -1;
    for (size_t i = 0; i < inputStreams_.size(); ++i) {
        const TInputStream& ist = *inputStreams_[i];
        // Streams already chosen or discarded entirely are passed over.
        if (ist.Chosen() || ist.stream->discard == AVDISCARD_ALL) continue;
        if (ist.Type() != type) continue;
        const int programId = inputs_[ist.fileIndex]->Settings().programId;
        if (programId && !InProgram(inputs_[ist.fileIndex]->Context(), ist.streamIndex, programId)) continue;
        // In join mode output file j draws only from input j.
        if (task_.joined && ist.fileIndex != outputNumber) continue;
        const int64_t weight = StreamWeight(ist.stream);
        // Only a strictly larger weight wins, so the earlier stream keeps a tie. Subtitles all
        // weigh 0 and the first one found is taken.
        if (weight > bestWeight) {
            best = static_cast<int>(i);
            bestWeight = weight;
        }
    }
    // When several video streams of the file are already mapped, the last one in the list is
    // followed.
    if (best < 0 && def.silent) {
        // Silence follows the pictures of its own file.
        for (const TOutputStreamState& other : outputStreams_)
            if (other.fileIndex == ost.fileIndex && other.out->def->type == AVMEDIA_TYPE_VIDEO) best = other.sourceIndex;
        // No pictures to follow either: nothing of the source can be converted.
        if (best < 0) throw FFmpegException("the source has no picture or sound");
    }
    // As a last resort the last stream of the type is taken even if already chosen. This applies
    // only when no program was chosen and the task is not joined.
    if (best < 0 && !programChosen && !task_.joined) {
        for (size_t i = 0; i < inputStreams_.size(); ++i) {
            const TInputStream& ist = *inputStreams_[i];
            if (ist.Type() == type && ist.stream->discard != AVDISCARD_ALL) best = static_cast<int>(i);
        }
    }
    if (best < 0) {
        AVFormatContext* oc = files_.Output(outputNumber).Context();
        av_dump_format(oc, outputNumber, oc->url, 1);
        throw FFmpegException(Format("Could not find input stream matching output stream #%d.%d (%s)", outputNumber,
                                     ost.streamIndex, MediaTypeName(type)));
    }
    return best;
}

// Copy or encoding set-up, once per shared stream.
void TTranscodeRun::SetUpStreams() {
    for (size_t n = 0; n < outputStreams_.size(); ++n) {
        TOutputStreamState& ost = outputStreams_[n];
        TInputStream& ist = *inputStreams_[ost.sourceIndex];
        TStreamOut& out = *ost.out;
        // Every state, in every group, marks its source for decoding when it encodes.
        ost.encodingNeeded = !out.def->copy;
        if (ost.encodingNeeded) ist.NeedDecoding();
        // Later join groups share the first group's stream, which is set up once.
        if (task_.joined && ost.fileIndex > 0) continue;
        TOutputStream& def = *out.def;
        if (def.silent) continue;  // nothing of the picture source applies to it
        AVStream* st = def.stream;
        const AVCodecParameters* in = ist.stream->codecpar;
        AVCodecContext* enc = def.encoder.Context();
        // The source's tags fill only the keys the output stream does not already have.
        av_dict_copy(&st->metadata, ist.stream->metadata, AV_DICT_DONT_OVERWRITE);
        // The source's encoder name would describe a stream this one no longer is.
        if (!def.copy) av_dict_set(&st->metadata, "encoder", nullptr, 0);
        st->disposition = ist.stream->disposition;
        // An encoded cover picture is an ordinary picture of the output: muxers refuse an attached
        // picture that does not come as one packet before the header.
        if (!def.copy) st->disposition &= ~(AV_DISPOSITION_ATTACHED_PIC | AV_DISPOSITION_TIMED_THUMBNAILS);
        // The source's bit depth and chroma siting go to the encoder; StartPath clears the depth
        // again when a scaler is needed.
        enc->bits_per_raw_sample = in->bits_per_raw_sample;
        enc->chroma_sample_location = in->chroma_location;

        if (def.copy) {
            SetUpCopy(ost, ist);
        } else if (def.type == AVMEDIA_TYPE_VIDEO) {
            if (ist.Decoder()->pix_fmt == AV_PIX_FMT_NONE)
                throw FFmpegException("Video pixel format is unknown, stream cannot be encoded");
            if (!task_.run.videoFilters.empty()) SetUpVideoFilters(out, ist);
            // Without a filter chain the DV profile is fitted to the encoder directly; with one,
            // SetUpVideoFilters fits it.
            if (enc->codec_id == AV_CODEC_ID_DVVIDEO && !out.filters) FitDvProfile(enc);
        } else if (def.type != AVMEDIA_TYPE_AUDIO && def.type != AVMEDIA_TYPE_SUBTITLE) {
            // Sound and subtitles are set up once the encoder is open (the frame size is known then).
            throw FFmpegException("invalid codec_type of output stream");
        }
        // Each encoded stream's pass log is named after its position in the output stream list.
        if (!def.copy) def.encoder.SetUpPassLog(TwoPassLogName(task_.run, static_cast<int>(n)));
    }
}

void TTranscodeRun::SetUpCopy(TOutputStreamState& ost, TInputStream& ist) {
    const TRunSettings& s = task_.run;
    TStreamOut& out = *ost.out;
    AVStream* st = out.def->stream;
    const AVCodecParameters* in = ist.stream->codecpar;
    if (in->extradata_size > INT32_MAX - 8) throw FFmpegException("icodec.extradata_size is invalid (too large)");
    // The output's preset tag and aspect ratio are kept aside, because copying the parameters
    // overwrites them.
    const uint32_t outTag = st->codecpar->codec_tag;
    const AVRational outSar = st->sample_aspect_ratio;
    if (avcodec_parameters_copy(st->codecpar, in) < 0) throw FFmpegException("av_mallocz fail");
    const AVOutputFormat* of = out.file->Format();
    uint32_t tag = outTag;
    // The source tag is cleared, so the muxer picks its own, only when three things hold. The
    // format has a tag table. The tag maps to a different codec there. The table does have a tag
    // for this codec.
    if (!tag) {
        tag = in->codec_tag;
        unsigned int mapped = 0;
        if (of->codec_tag && !(av_codec_get_id(of->codec_tag, tag) == in->codec_id ||
                               !av_codec_get_tag2(of->codec_tag, in->codec_id, &mapped)))
            tag = 0;
    }
    st->codecpar->codec_tag = tag;
    // The stream and its definition take the source's time base.
    st->time_base = ist.stream->time_base;
    out.def->SetSourceTimeBase(ist.stream->time_base);
    switch (in->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // Hooks and previews need decoded pictures; a copied stream has none.
            if (task_.preprocessor.HasCustomHook())
                throw FFmpegException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
            if (s.usingVideoHooks)
                throw FFmpegException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
            if (task_.previews.Flags() & 3)
                throw FFmpegException("-vcodec copy and PostHooks are incompatible (frames are not decoded)");
            // An aspect ratio set on the output wins over the source's.
            st->sample_aspect_ratio = outSar.num ? outSar : ist.stream->sample_aspect_ratio;
            // Copied pictures stay stored turned: the turn that shows them upright goes along.
            CopySideData(ist.stream, st, AV_PKT_DATA_DISPLAYMATRIX);
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (s.audioVolume != 256)
                throw FFmpegException("-acodec copy and -vol are incompatible (frames are not decoded)");
            if ((in->codec_id == AV_CODEC_ID_MP3 && in->block_align == 1) || in->codec_id == AV_CODEC_ID_AC3)
                st->codecpar->block_align = 0;
            break;
        case AVMEDIA_TYPE_SUBTITLE: break;
        default: throw FFmpegException("invalid codec_type of output stream");
    }
}

// The chain replaces the crop bands and the scaler; its output sets the encoder's size.
void TTranscodeRun::SetUpVideoFilters(TStreamOut& out, TInputStream& ist) {
    const TRunSettings& s = task_.run;
    AVCodecContext* enc = out.def->encoder.Context();
    const AVCodecContext* dec = ist.Decoder();
    TVideoFilterChain::TInput fin;
    // The decoder's size shrinks by the lowres factor: width 1920 at lowres 1 gives 960.
    fin.width = dec->width >> dec->lowres;
    fin.height = dec->height >> dec->lowres;
    fin.format = dec->pix_fmt;
    fin.sampleAspect =
        ist.stream->sample_aspect_ratio.num ? ist.stream->sample_aspect_ratio : ist.stream->codecpar->sample_aspect_ratio;
    // A quarter turn swaps the size and inverts the aspect ratio: 1920x1080 at 4:3 becomes
    // 1080x1920 at 3:4.
    if (const int turn = ist.Turn(); turn == 90 || turn == 270) {  // as turned
        TurnSize(turn, fin.width, fin.height);
        if (fin.sampleAspect.num) fin.sampleAspect = av_inv_q(fin.sampleAspect);
    }
    fin.frameRate = av_guess_frame_rate(nullptr, ist.stream, nullptr);
    const int swsFlags = task_.store ? task_.store->ScalerFlags() : s.swsFlags;
    // The chain takes its output size and format from the encoder as it stands when built, hence
    // the rebuild after a DV fit.
    auto makeChain = [&] {
        out.filters = std::make_unique<TVideoFilterChain>(
            fin, TVideoFilterChain::TOutput{enc->width, enc->height, enc->pix_fmt},
            TCropBands{s.cropTop, s.cropBottom, s.cropLeft, s.cropRight}, swsFlags, s.videoFilters);
    };
    makeChain();
    // The encoder takes the chain's size, which may differ from what was asked.
    enc->width = out.filters->Width();
    enc->height = out.filters->Height();
    // A chain that changes the rate (fps, framerate) sets the encoder's rate and time base.
    const AVRational rate = out.filters->FrameRate();
    // Only a valid chain rate that differs from the source's rate changes the encoder's rate and
    // time base.
    if (rate.num > 0 && rate.den > 0 && av_cmp_q(rate, fin.frameRate) != 0) {
        enc->framerate = EncoderFrameRate(out.def->encoder.Codec(), rate, s.forceFps);
        enc->time_base = av_inv_q(enc->framerate);
    }
    // The chain's size is the DV profile's: the sink must give that profile's layout.
    if (enc->codec_id == AV_CODEC_ID_DVVIDEO && FitDvProfile(enc)) makeChain();
    // A pixel aspect ratio the chain made (or the only one known) goes to the encoder.
    const AVRational sar = out.filters->SampleAspect();
    // The chain's aspect ratio is applied if it differs from the input's or if the encoder has
    // none, and the output stream gets it too.
    if (sar.num && (av_cmp_q(sar, fin.sampleAspect) != 0 || !enc->sample_aspect_ratio.num)) {
        enc->sample_aspect_ratio = sar;
        out.def->stream->sample_aspect_ratio = sar;
    }
}

// The encoders (the first group's only in join mode), then the video and audio paths on them.
void TTranscodeRun::OpenEncoders() {
    for (TOutputStreamState& ost : outputStreams_) {
        // Copied streams have no encoder, and later join groups share the first group's.
        if (!ost.encodingNeeded || (task_.joined && ost.fileIndex > 0)) continue;
        TOutputStream& def = *ost.out->def;
        // The subtitle header must be in place before the encoder opens.
        if (def.type == AVMEDIA_TYPE_SUBTITLE) GiveSubtitleHeader(ost);
        // The encoder and the decoders are given ReportMapping to call.
        def.encoder.Open(ost.fileIndex, ost.streamIndex, def.type, task_.sender, [this] { ReportMapping(); });
        def.encoder.DescribeStream(def.stream);
        // Pictures kept HDR keep the container's word on their mastering display and light levels.
        const AVColorTransferCharacteristic trc = def.encoder.Context()->color_trc;
        // Only PQ and HLG transfer characteristics count as HDR here.
        if (def.type == AVMEDIA_TYPE_VIDEO && (trc == AVCOL_TRC_SMPTE2084 || trc == AVCOL_TRC_ARIB_STD_B67)) {
            const AVStream* source = inputStreams_[ost.sourceIndex]->stream;
            CopySideData(source, def.stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA);
            CopySideData(source, def.stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL);
        }
        // Once the encoder is open, its time base replaces the one set before.
        def.SetSourceTimeBase(def.encoder.Context()->time_base);
        // Encoder extradata is counted as global headers in the closing report.
        extraBytes_ += def.encoder.Context()->extradata_size;
        StartPath(ost);
    }
}

void TTranscodeRun::StartPath(TOutputStreamState& ost) {
    const TRunSettings& s = task_.run;
    TStreamOut& out = *ost.out;
    AVCodecContext* enc = out.def->encoder.Context();
    const TInputStream& ist = *inputStreams_[ost.sourceIndex];
    if (out.def->type == AVMEDIA_TYPE_VIDEO) {
        out.def->stream->avg_frame_rate = enc->framerate;
        const int swsFlags = task_.store ? task_.store->ScalerFlags() : s.swsFlags;
        TCropBands crop{s.cropTop, s.cropBottom, s.cropLeft, s.cropRight};
        // The decoder's size is reduced by lowres and turned as the pictures will be.
        int inWidth = ist.Decoder()->width >> ist.Decoder()->lowres;
        int inHeight = ist.Decoder()->height >> ist.Decoder()->lowres;
        TurnSize(ist.Turn(), inWidth, inHeight);
        AVPixelFormat inFormat = ist.Decoder()->pix_fmt;
        // The chain already delivers encoder-ready pictures, so the video path crops nothing and
        // converts nothing.
        if (out.filters) {  // the chain hands over encoder-ready pictures
            crop = TCropBands{};
            inWidth = enc->width;
            inHeight = enc->height;
            inFormat = enc->pix_fmt;
        }
        out.video = std::make_unique<TVideoOut>(enc, ist.fileIndex, ist.streamIndex, inWidth, inHeight, inFormat, crop,
                                                swsFlags);
        // Once pictures are scaled, the source's bit depth copied earlier no longer describes
        // them.
        if (out.video->NeedsScaler()) enc->bits_per_raw_sample = 0;
        // The DV muxer needs a picture's sound before the next picture: the pictures go to the
        // interleaver four frames late, so that the sound (in blocks of up to 0.16 s) is ahead.
        if (out.file->IsFormat("dv")) out.def->DelayBy(4);
        // The pass log, if the encoder has one, moves to the video path.
        if (FilePtr log = out.def->encoder.TakePassLog()) out.video->SetPassLog(std::move(log));
    } else if (out.def->type == AVMEDIA_TYPE_AUDIO) {
        // The audio path is told whether the audio sync method is above 1.
        out.audio = std::make_unique<TAudioOut>(enc, s.audioSyncMethod > 1);
    } else if (out.def->type == AVMEDIA_TYPE_SUBTITLE) {
        // Subtitles go in microsecond units.
        out.def->SetSourceTimeBase(AV_TIME_BASE_Q);
    }
}

// Text subtitle encoders (mov_text, SRT, WebVTT) read the styles from the header the source's
// decoder makes when it opens: that decoder opens first.
void TTranscodeRun::GiveSubtitleHeader(TOutputStreamState& ost) {
    TInputStream& ist = *inputStreams_[ost.sourceIndex];
    AVCodecContext* enc = ost.out->def->encoder.Context();
    // Nothing happens without an encoder context, when the encoder already has a header, or when
    // the source has no decoder.
    if (!enc || enc->subtitle_header || !ist.Decoder()) return;
    // Opening the decoder here is enough, because OpenDecoders skips a decoder that is already
    // open.
    if (!ist.decoder.IsOpen())
        ist.decoder.Open(ist.stream, false, ist.fileIndex, ist.streamIndex, [this] { ReportMapping(); });
    const AVCodecContext* dec = ist.Decoder();
    if (!dec->subtitle_header || dec->subtitle_header_size <= 0) return;
    // One extra zeroed byte ends the copied header text.
    enc->subtitle_header = static_cast<uint8_t*>(av_mallocz(dec->subtitle_header_size + 1));
    if (!enc->subtitle_header) throw FFmpegException("av_mallocz fail");
    std::memcpy(enc->subtitle_header, dec->subtitle_header, dec->subtitle_header_size);
    enc->subtitle_header_size = dec->subtitle_header_size;
}

void TTranscodeRun::OpenDecoders() {
    for (TInputStream* ist : inputStreams_) {
        // Each decoder opens once, and only when some output encodes its stream.
        if (!ist->DecodingNeeded() || ist->decoder.IsOpen()) continue;
        // sameq codes each picture at its source picture's quantiser: the decoder tells it.
        const bool quantisers = task_.run.sameq && ist->Type() == AVMEDIA_TYPE_VIDEO;
        ist->decoder.Open(ist->stream, quantisers, ist->fileIndex, ist->streamIndex, [this] { ReportMapping(); });
    }
    // Text subtitles carry their styles in a header that the decoder makes; an encoder opened
    // before it had none to give, so the output stream takes the decoder's.
    for (TOutputStreamState& ost : outputStreams_) {
        const AVCodecContext* dec = inputStreams_[ost.sourceIndex]->Decoder();
        AVCodecParameters* par = ost.out->def->stream->codecpar;
        // Only encoded subtitle streams take the header, and only when the decoder has one and the
        // output has no extradata of its own.
        if (!ost.encodingNeeded || ost.out->def->type != AVMEDIA_TYPE_SUBTITLE || !dec || !dec->subtitle_header ||
            dec->subtitle_header_size <= 0 || par->extradata_size > 0)
            continue;
        av_freep(&par->extradata);
        // The header is padded with the input-buffer padding that libavcodec expects after
        // extradata.
        par->extradata = static_cast<uint8_t*>(av_mallocz(dec->subtitle_header_size + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata) throw FFmpegException("av_mallocz fail");
        std::memcpy(par->extradata, dec->subtitle_header, dec->subtitle_header_size);
        par->extradata_size = dec->subtitle_header_size;
    }
}

void TTranscodeRun::ResetClocks() {
    for (TInputStream* ist : inputStreams_) ist->ResetClock();
}

void TTranscodeRun::MapMetadata() {
    // Without maps every output describes itself as its (first) source does.
    if (task_.run.metaDataMaps.empty() && !inputs_.empty())
        for (auto& file : files_.Outputs()) CopySourceTags(file->Context(), inputs_[0]->Context());
    for (const TMetaDataMap& m : task_.run.metaDataMaps) {
        if (m.outFileIndex < 0 || m.outFileIndex >= static_cast<int>(files_.OutputTable().size())) {
            // The mapping is dumped before failing, so the layout of the bad index shows.
            ReportMapping();
            throw FFmpegException(Format("Invalid output file index %d map_meta_data(%d,%d)", m.outFileIndex,
                                         m.outFileIndex, m.inFileIndex));
        }
        if (m.inFileIndex < 0 || m.inFileIndex >= static_cast<int>(inputs_.size())) {
            ReportMapping();
            throw FFmpegException(Format("Invalid input file index %d map_meta_data(%d,%d)", m.inFileIndex,
                                         m.outFileIndex, m.inFileIndex));
        }
        AVFormatContext* oc = files_.Output(m.outFileIndex).Context();
        av_dict_copy(&oc->metadata, inputs_[m.inFileIndex]->Context()->metadata, AV_DICT_DONT_OVERWRITE);
    }
}

void TTranscodeRun::CopyChapters() {
    const TRunSettings& s = task_.run;
    for (auto& input : inputs_) {
        AVFormatContext* ic = input->Context();
        if (!ic->nb_chapters) continue;
        for (auto& file : files_.Outputs()) {
            AVFormatContext* oc = file->Context();
            for (unsigned c = 0; c < ic->nb_chapters; ++c) {
                const AVChapter* in = ic->chapters[c];
                // Start time minus the input's offset, in chapter units: 10 s with no offset at
                // 1/1000 gives 10000.
                const int64_t offset = av_rescale_q(s.startTimeUs - input->TsOffsetUs(), AV_TIME_BASE_Q, in->time_base);
                const int64_t limit = s.recordingTimeUs == INT64_MAX
                                          ? INT64_MAX
                                          : av_rescale_q(s.recordingTimeUs, AV_TIME_BASE_Q, in->time_base);
                // Chapters that end before the window are skipped. The loop stops at the first
                // chapter that starts after the window.
                if (in->end < offset) continue;
                if (limit != INT64_MAX && offset + limit < in->start) break;
                AVChapter** grown =
                    static_cast<AVChapter**>(av_realloc_array(oc->chapters, oc->nb_chapters + 1, sizeof(AVChapter*)));
                if (!grown) throw FFmpegException("av_realloc fail");
                oc->chapters = grown;
                auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
                if (!out) throw FFmpegException("av_mallocz fail");
                out->id = in->id;
                out->time_base = in->time_base;
                // Times are shifted by the offset and clipped to the window. A chapter at
                // 5000..20000 with offset 10000 and limit 10000 becomes 0..10000.
                out->start = std::max<int64_t>(0, in->start - offset);
                out->end = std::min<int64_t>(limit, in->end - offset);
                av_dict_copy(&out->metadata, in->metadata, 0);
                oc->chapters[oc->nb_chapters++] = out;
            }
        }
    }
}

void TTranscodeRun::WriteHeaders() {
    TFFLogger& log = TFFLogger::Instance();
    for (size_t j = 0; j < files_.OutputTable().size(); ++j) {
        TOutputFile& file = files_.Output(static_cast<int>(j));
        const AVFormatContext* source = inputs_.empty() ? nullptr : inputs_[0]->Context();
        // A cover stream is added only before the header is written and only when there is a first
        // input.
        AVStream* cover = file.HeaderWritten() || !source ? nullptr : AddCoverStream(file.Context(), source);
        // The cover picture is written after a successful header; failing to write it only warns.
        if (file.WriteHeader()) {
            if (cover && WriteCover(file.Context(), cover, source) < 0)
                log.LogFmt(task_.sender, llWarning, "Could not write the cover picture of output file #%d",
                           static_cast<int>(j));
            continue;
        }
        ReportMapping();
        const std::string message =
            Format("Could not write header for output file #%d (incorrect codec parameters ?)", static_cast<int>(j));
        log.Log(task_.sender, llError, message);
        throw FFmpegException(message);
    }
    // Streamed over rtp only: the session description a receiver needs.
    auto& outputs = files_.Outputs();
    // The description is printed only when every output is rtp.
    const bool allRtp = !outputs.empty() && std::all_of(outputs.begin(), outputs.end(),
                                                        [](const auto& f) { return f->IsFormat("rtp"); });
    if (!allRtp) return;
    std::vector<AVFormatContext*> contexts;
    for (const auto& f : outputs) contexts.push_back(f->Context());
    char sdp[2048] = {};
    // The description goes in a fixed 2048-byte buffer; trailing whitespace is trimmed before
    // logging.
    av_sdp_create(contexts.data(), static_cast<int>(contexts.size()), sdp, sizeof sdp);
    std::string text = sdp;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    log.Log(task_.sender, llInfo, "SDP:\r\n" + text);
}

void TTranscodeRun::ReportMapping() {
    // In join mode only the first output file is dumped, since all groups share its streams.
    const size_t files = task_.joined ? std::min<size_t>(1, files_.OutputTable().size()) : files_.OutputTable().size();
    for (size_t j = 0; j < files; ++j) {
        AVFormatContext* oc = files_.Output(static_cast<int>(j)).Context();
        if (oc) av_dump_format(oc, static_cast<int>(j), oc->url, 1);
    }
    if (task_.run.verbose < 0) return;
    TFFLogger& log = TFFLogger::Instance();
    log.Log(task_.sender, llVerbose, "Stream mapping:");
    for (const TOutputStreamState& ost : outputStreams_) {
        // States not yet given a source are left out, because ReportMapping can run before mapping
        // ends.
        if (ost.sourceIndex < 0) continue;
        const TInputStream& ist = *inputStreams_[ost.sourceIndex];
        // Join mode reports every group as output file 0.
        log.LogFmt(task_.sender, llVerbose, "  Stream #%d.%d -> #%d.%d (%s)", ist.fileIndex, ist.streamIndex,
                   task_.joined ? 0 : ost.fileIndex, ost.streamIndex, MediaTypeName(ost.out->def->type));
        // The sync stream is shown only when it is set and differs from the source.
        if (ost.syncIndex != ost.sourceIndex && ost.syncIndex >= 0) {
            const TInputStream& sync = *inputStreams_[ost.syncIndex];
            log.LogFmt(task_.sender, llVerbose, " [sync #%d.%d (%s)]", sync.fileIndex, sync.streamIndex,
                       MediaTypeName(sync.Type()));
        }
    }
}
