// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/AVPtr.h"
#include "base/FFUtils.h"
#include "base/UnicodeProtocol.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

// The iterator's own open folder is among the entries, but it appears in every count, so two
// counts compare like for like.
int OpenDescriptorCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

struct PacketTally {
    int packets = 0;
    int64_t bytes = 0;
};

// Opens through OpenInputFile, reads stream information and every packet.
PacketTally ReadAll(const std::string& libraryName) {
    // OpenInputFile fills raw; the owner takes it at once, so the input is closed on every way
    // out, the early return included.
    AVFormatContext* raw = nullptr;
    const int ret = OpenInputFile(&raw, libraryName, nullptr, nullptr);
    EXPECT_EQ(ret, 0) << LibraryErrorText(libraryName, ret);
    av::InputContextPtr ctx(raw);
    PacketTally t;
    // A failed open has already failed the EXPECT above; the empty tally then fails the caller's
    // comparisons as well.
    if (!ctx) return t;
    EXPECT_GE(avformat_find_stream_info(ctx.get(), nullptr), 0);
    EXPECT_EQ(std::string(ctx->url), libraryName);  // messages name the file as it was given
    av::PacketPtr pkt = av::MakePacket();
    // Each packet is unreferenced before the next read so the one allocation is reused; bytes sums
    // payload sizes to compare two reads of the same data.
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        ++t.packets;
        t.bytes += pkt->size;
        av_packet_unref(pkt.get());
    }
    return t;
}

std::string CopyFixture(const std::string& fixture, const std::string& dest) {
    // overwrite_existing replaces a destination that already exists instead of throwing.
    fs::copy_file(testmedia::Fixture(fixture), dest, fs::copy_options::overwrite_existing);
    return dest;
}

}  // namespace

TEST(UnicodeProtocol, LibraryFileNameTranslation) {
    struct Case {
        std::string name;
        std::string library;
    };
    const std::string w = kUnicodeUrlPrefix;
    // Absolute paths, names of protocols the libraries know and already prefixed names pass
    // unchanged; relative names with a colon and bytes that are not valid UTF-8 gain the prefix.
    const Case cases[] = {
        {"/tmp/a.mp4", "/tmp/a.mp4"},
        {"/tmp/Grüße – 東京.mp4", "/tmp/Grüße – 東京.mp4"},  // UTF-8 is the narrow form here
        {"/tmp/a:b/c.mp4", "/tmp/a:b/c.mp4"},
        {"http://host/a.mp4", "http://host/a.mp4"},
        {"udp://10.0.0.1:1234", "udp://10.0.0.1:1234"},
        {"pipe:0", "pipe:0"},
        {"unicode:utf8:/tmp/x.mp4", "unicode:utf8:/tmp/x.mp4"},
        {"https://host/a.mp4", "https://host/a.mp4"},  // a protocol the libraries have
        {"file:/tmp/a.mp4", "file:/tmp/a.mp4"},
        // Relative names the libraries would read as a URL of an unknown protocol and fail on.
        {"clip:1.mp4", w + "clip:1.mp4"},
        {"C:\\video\\a.avi", w + "C:\\video\\a.avi"},
        {"HTTP:x.mp4", w + "HTTP:x.mp4"},  // the list is case-sensitive, and so are the libraries
        // Bytes that are not UTF-8 cannot pass as narrow text.
        {"/tmp/\xff\xfe.mp4", w + "/tmp/\xff\xfe.mp4"},
        {"/tmp/\xc0\xaf.mp4", w + "/tmp/\xc0\xaf.mp4"},  // overlong "/"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryFileName(c.name), c.library) << c.name;
        // Every name that did not start prefixed must come back unchanged, so the translation
        // loses nothing; prefixed inputs are skipped because WideFileName strips their prefix.
        if (!IsUnicodeUrl(c.name)) {
            EXPECT_EQ(WideFileName(LibraryFileName(c.name)), c.name) << c.name;
        }
    }
}

TEST(UnicodeProtocol, WideFileName) {
    struct Case {
        std::string library;
        std::string wide;
    };
    // The prefix is stripped only when a name follows it; a bare prefix or another subtype comes
    // back as given.
    const Case cases[] = {
        {"unicode:utf8:/tmp/ü.mp4", "/tmp/ü.mp4"},
        {"unicode:utf8:x", "x"},
        {"unicode:utf8:", "unicode:utf8:"},  // only the prefix: a plain name
        {"unicode:other:/a", "unicode:other:/a"},
        {"/tmp/a.mp4", "/tmp/a.mp4"},
    };
    for (const Case& c : cases) EXPECT_EQ(WideFileName(c.library), c.wide) << c.library;
}

TEST(UnicodeProtocol, OpensNonAsciiNameAndReadsSamePackets) {
    const std::string dir = testmedia::TempDir();
    // The name mixes non-ASCII text with a byte that is not UTF-8, which forces the prefixed form
    // the assertion checks.
    const std::string path = CopyFixture("av.mp4", dir + "/Grüße 東京 \xff.mp4");
    const std::string libraryName = LibraryFileName(path);
    ASSERT_EQ(libraryName, std::string(kUnicodeUrlPrefix) + path);

    // Counted around the read, so a descriptor the protocol's close leaves open shows up as a
    // difference.
    const int fdsBefore = OpenDescriptorCount();
    const PacketTally viaProtocol = ReadAll(libraryName);
    EXPECT_EQ(OpenDescriptorCount(), fdsBefore) << "the closing path leaves the file open";

    const PacketTally direct = ReadAll(testmedia::Fixture("av.mp4"));
    // More than 50 packets keeps the equality checks from passing on a near-empty read.
    EXPECT_GT(direct.packets, 50);
    EXPECT_EQ(viaProtocol.packets, direct.packets);
    EXPECT_EQ(viaProtocol.bytes, direct.bytes);
}

TEST(UnicodeProtocol, RelativeNameWithColonOpens) {
    const std::string dir = testmedia::TempDir();
    CopyFixture("audio.wav", dir + "/clip:1.wav");
    // The relative name resolves against the working folder, restored right after; ReadAll reports
    // only through EXPECT, so the restore is always reached.
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    const PacketTally t = ReadAll(LibraryFileName("clip:1.wav"));
    fs::current_path(previous);
    EXPECT_GT(t.packets, 0);
}

TEST(UnicodeProtocol, OpenFailuresAreNoSuchFile) {
    const std::string dir = testmedia::TempDir();
    const std::string names[] = {
        std::string(kUnicodeUrlPrefix) + dir + "/missing ü.mp4",
        dir + "/missing.mp4",
        std::string(kUnicodeUrlPrefix) + dir,  // a folder
    };
    for (const std::string& name : names) {
        AVFormatContext* ctx = nullptr;
        const int ret = OpenInputFile(&ctx, name, nullptr, nullptr);
        EXPECT_EQ(ret, AVERROR(ENOENT)) << name;
        EXPECT_EQ(ctx, nullptr);
        // The message names the file without the prefix, followed by the system's text; a plain
        // name is its own wide form.
        EXPECT_EQ(LibraryErrorText(WideFileName(name), ret), WideFileName(name) + ": No such file or directory");
    }
}

TEST(UnicodeProtocol, RemuxesThroughOutputAndInput) {
    // Matroska seeks back to write its sizes and cues: this covers write, seek and the size request.
    const std::string dir = testmedia::TempDir();
    // The .mkv extension still ends the prefixed name, so the format guess picks Matroska, as
    // checked below.
    const std::string outName = std::string(kUnicodeUrlPrefix) + dir + "/ausgabe ö.mkv";
    const std::string source = testmedia::Fixture("av.mp4");
    // Tallied before the descriptor count, so this read's own open and close cannot affect it.
    const PacketTally sourceTally = ReadAll(source);
    const int fdsBefore = OpenDescriptorCount();
    {
        AVFormatContext* rawIn = nullptr;
        ASSERT_EQ(OpenInputFile(&rawIn, source, nullptr, nullptr), 0);
        av::InputContextPtr in(rawIn);
        ASSERT_GE(avformat_find_stream_info(in.get(), nullptr), 0);

        AVFormatContext* rawOut = nullptr;
        ASSERT_GE(avformat_alloc_output_context2(&rawOut, nullptr, nullptr, outName.c_str()), 0);
        av::OutputContextPtr out(rawOut);
        EXPECT_STREQ(out->oformat->name, "matroska");
        for (unsigned i = 0; i < in->nb_streams; ++i) {
            AVStream* s = avformat_new_stream(out.get(), nullptr);
            ASSERT_GE(avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar), 0);
            // codec_tag 0 lets the Matroska muxer pick its own tag instead of keeping the MP4 one;
            // the time base set next is a request the muxer may change in write_header.
            s->codecpar->codec_tag = 0;
            s->time_base = in->streams[i]->time_base;
        }
        // The AVIO context goes into the format context's pb, which write_header, every write and
        // write_trailer then use.
        ASSERT_EQ(OpenOutputFile(&out->pb, outName, nullptr), 0);
        ASSERT_GE(avformat_write_header(out.get(), nullptr), 0);
        av::PacketPtr pkt = av::MakePacket();
        while (av_read_frame(in.get(), pkt.get()) >= 0) {
            // Rescaled to the output stream's time base as write_header left it.
            av_packet_rescale_ts(pkt.get(), in->streams[pkt->stream_index]->time_base,
                                 out->streams[pkt->stream_index]->time_base);
            ASSERT_GE(av_interleaved_write_frame(out.get(), pkt.get()), 0);
        }
        ASSERT_GE(av_write_trailer(out.get()), 0);
    }
    // The block has ended both owners, so an unchanged count shows the prefixed output was closed.
    EXPECT_EQ(OpenDescriptorCount(), fdsBefore);
    const PacketTally back = ReadAll(outName);
    EXPECT_EQ(back.packets, sourceTally.packets);
    EXPECT_EQ(back.bytes, sourceTally.bytes);
}

TEST(UnicodeProtocol, OutputTruncatesAndCloseReportsWrittenData) {
    const std::string dir = testmedia::TempDir();
    const std::string path = dir + "/ü.bin";
    // 1000 bytes written first: an output that overwrote without truncating would leave "abc"
    // followed by 997 x's.
    std::ofstream(path) << std::string(1000, 'x');
    AVIOContext* pb = nullptr;
    ASSERT_EQ(OpenOutputFile(&pb, std::string(kUnicodeUrlPrefix) + path, nullptr), 0);
    avio_write(pb, reinterpret_cast<const unsigned char*>("abc"), 3);
    // The close's status comes back, and the caller's pointer is set to null.
    EXPECT_EQ(CloseOutputFile(&pb), 0);
    EXPECT_EQ(pb, nullptr);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abc");

    // A write that fails (a full device) is reported by the close, not lost silently.
    if (fs::exists("/dev/full")) {
        ASSERT_EQ(OpenOutputFile(&pb, std::string(kUnicodeUrlPrefix) + "/dev/full", nullptr), 0);
        // The three bytes wait in the AVIO buffer, so the failure of /dev/full shows when the
        // close flushes them.
        avio_write(pb, reinterpret_cast<const unsigned char*>("abc"), 3);
        EXPECT_EQ(CloseOutputFile(&pb), AVERROR(ENOSPC));
    }
}

// Sources that would wait for another program are refused before anything opens them, whatever
// form their name takes, and the refusal says what they are.
TEST(UnicodeProtocol, BlockingSourcesAreRefusedUnopened) {
    const std::string dir = testmedia::TempDir();
    const std::string fifo = dir + "/pipe.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir + "/s.avi";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps a terminating null, since copy takes at most one byte less than
    // sun_path holds.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket's node at the path, so the name looks like any other file name.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string name;
        int code;
    };
    // The FIFO is tried bare, with "file:" and with the prefix, so every name form reaches the
    // same check; /dev/zero stands for character devices.
    const std::vector<Case> cases = {{fifo, kErrorNamedPipe},
                                     {"file:" + fifo, kErrorNamedPipe},
                                     {std::string(kUnicodeUrlPrefix) + fifo, kErrorNamedPipe},
                                     {socketPath, kErrorSocket},
                                     {"/dev/zero", kErrorCharDevice}};
    for (const Case& c : cases) {
        // Allocated beforehand: on refusal OpenInputFile must free the context and leave the
        // pointer null.
        AVFormatContext* raw = avformat_alloc_context();
        EXPECT_EQ(OpenInputFile(&raw, c.name, nullptr, nullptr), c.code) << c.name;
        EXPECT_EQ(raw, nullptr);
    }
    ::close(sock);
    EXPECT_EQ(LibraryErrorText(fifo, kErrorNamedPipe),
              fifo + ": not a file but a named pipe (FIFO), which would wait for another program; only regular files "
                     "and block devices are read");
}

// An output written through the caller's descriptor: the context keeps its own copy, writes
// where the caller created the file, and sees the file lose its name.
TEST(UnicodeProtocol, OutputThroughADescriptorWritesTheCallersFile) {
    const std::string path = testmedia::TempDir() + "/taken.bin";
    // Taken before the open, so the final count also shows both the caller's descriptor and the
    // context's copy are closed.
    const int before = OpenDescriptorCount();
    // O_EXCL makes this a new file, created through the caller's own descriptor.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    AVIOContext* pb = nullptr;
    // The context keeps its own copy of fd, so closing the caller's right after must not stop the
    // writes.
    ASSERT_EQ(OpenOutputDescriptor(&pb, fd), 0);
    ::close(fd);
    avio_write(pb, reinterpret_cast<const unsigned char*>("abc"), 3);
    // Flushing puts the bytes into the file, so reading it back by name sees them.
    avio_flush(pb);
    EXPECT_EQ(testmedia::ReadFile(path), "abc");
    EXPECT_FALSE(OutputFileDeleted(pb));
    // Removing the name leaves the file open through the context's descriptor; OutputFileDeleted
    // then reports the lost name.
    fs::remove(path);
    EXPECT_TRUE(OutputFileDeleted(pb));
    EXPECT_EQ(CloseOutputFile(&pb), 0);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// A WAVE source opens with a short codec probe (it costs most of the open), and what that probe is
// for still works: DTS or MP3 data stored under a PCM tag is found as such. Other files, and a
// caller's own choice, keep theirs.
TEST(UnicodeProtocol, WaveSourcesProbeTheirCodecBriefly) {
    const std::string dir = testmedia::TempDir();
    const std::string pcm = testmedia::GeneratedOnce(
        "probe_pcm.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=5 -ac 2 -c:a pcm_s16le");
    const std::string aiff = testmedia::GeneratedOnce(
        "probe_pcm.aiff", "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=5 -ac 2");
    // Compressed data passed off as 16-bit stereo PCM, as a DTS music disc's tracks are.
    const auto underPcmTag = [&](const std::string& codec, const std::string& name) {
        const std::string raw = dir + "/" + name + ".raw";
        const std::string wav = dir + "/" + name + ".wav";
        // The first run encodes the sine as a raw DTS or MP3 stream; the second declares those
        // bytes 16-bit 44100 Hz stereo PCM and copies them unchanged into a WAV.
        EXPECT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=5 "
                                 "-ac 2 " + codec + " -f " + name + " " + testmedia::Quote(raw) +
                                 " && ffmpeg -nostdin -v error -y -f s16le -ar 44100 -ac 2 -i " + testmedia::Quote(raw) +
                                 " -c:a copy " + testmedia::Quote(wav)),
                  0);
        return wav;
    };
    const std::string dts = underPcmTag("-c:a dca -strict -2 -b:a 1411k", "dts");
    const std::string mp3 = underPcmTag("-c:a libmp3lame -b:a 320k", "mp3");
    const std::string named = dir + "/\xC3\xA9t\xC3\xA9 \xff.wav";  // not UTF-8: through our own I/O context
    fs::copy_file(dts, named);
    // This copy opens through the prefixed name, so the probe setting must also reach sources read
    // through the custom I/O.
    ASSERT_EQ(LibraryFileName(named), std::string(kUnicodeUrlPrefix) + named);

    AVFormatContext* plain = avformat_alloc_context();
    ASSERT_NE(plain, nullptr);
    // The library's own max_probe_packets, read from a fresh context, is what non-WAVE sources
    // should keep.
    const int libraryDefault = plain->max_probe_packets;
    avformat_free_context(plain);

    struct Case {
        std::string name;
        const char* given;  // max_probe_packets the caller sets, or nullptr
        AVCodecID codec;
        int probePackets;
    };
    // WAVE sources get 8 probe packets, plain or prefixed; a caller's 30 is kept; the AIFF keeps
    // the library default.
    const std::vector<Case> cases = {
        {pcm, nullptr, AV_CODEC_ID_PCM_S16LE, 8},
        {dts, nullptr, AV_CODEC_ID_DTS, 8},
        {mp3, nullptr, AV_CODEC_ID_MP3, 8},
        {LibraryFileName(named), nullptr, AV_CODEC_ID_DTS, 8},
        {pcm, "30", AV_CODEC_ID_PCM_S16LE, 30},
        {aiff, nullptr, AV_CODEC_ID_PCM_S16BE, libraryDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AVDictionary* options = nullptr;
        if (c.given) av_dict_set(&options, "max_probe_packets", c.given, 0);
        AVFormatContext* raw = nullptr;
        ASSERT_EQ(OpenInputFile(&raw, c.name, nullptr, &options), 0);
        // Options the open did not take stay in the dictionary, so it is freed either way.
        av_dict_free(&options);
        av::InputContextPtr ctx(raw);
        EXPECT_EQ(ctx->max_probe_packets, c.probePackets);
        ASSERT_GE(avformat_find_stream_info(ctx.get(), nullptr), 0);
        ASSERT_EQ(ctx->nb_streams, 1u);
        // With one stream, the codec found after stream info shows the 8-packet probe still
        // recognises DTS and MP3 under the PCM tag.
        EXPECT_EQ(ctx->streams[0]->codecpar->codec_id, c.codec) << avcodec_get_name(ctx->streams[0]->codecpar->codec_id);
    }
}
