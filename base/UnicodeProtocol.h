// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names between the application and the libraries. Names are UTF-8 everywhere on this
// platform, so most names reach the libraries unchanged; a name the libraries would misread
// (see LibraryFileName) travels in the "unicode:utf8:" form and is opened through our own I/O
// context over the file, since today's libraries cannot register a protocol of ours.
//
// Threads: every function may be called from any thread; each call works on its own data.
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// The prefix of names opened through our own I/O context.
inline constexpr char kUnicodeUrlPrefix[] = "unicode:utf8:";

// What the libraries are given for a file name.
std::string LibraryFileName(const std::string& name);
// What the application is shown for a name the libraries hold.
std::string WideFileName(const std::string& libraryName);
// True for a name that OpenInputFile/OpenOutputFile open through our own I/O context.
bool IsUnicodeUrl(const std::string& libraryName);

// The protocol cannot be registered with today's libraries; the loader calls this after binding
// avformat and it does nothing.
void RegisterUnicodeProtocol();

// avformat_open_input that also understands "unicode:utf8:" names (through our I/O context).
// Returns 0 or a negative AVERROR, like avformat_open_input; a missing file is AVERROR(ENOENT).
// A local name that is neither a regular file, a folder nor a block device (a named pipe, a socket,
// a character device) is refused with kErrorNamedPipe, kErrorSocket or kErrorCharDevice before
// anything opens it: opening or reading those blocks until some other program writes.
// A WAVE file's codec probe (for DTS or MP3 data under a PCM tag) looks at 8 packets rather than
// 24, unless `options` sets max_probe_packets.
// Close the result with CloseInputFile (av::InputContextPtr does), never avformat_close_input
// alone: that leaves our I/O context and its file open.
int OpenInputFile(AVFormatContext** ctx, const std::string& libraryName, const AVInputFormat* fmt,
                  AVDictionary** options);
// Closes what OpenInputFile opened, and sets *ctx to nullptr. Safe on nullptr and on contexts
// opened by avformat_open_input directly.
void CloseInputFile(AVFormatContext** ctx);

// avio_open2 counterpart for outputs (AVIO_FLAG_WRITE: created or truncated), with the same
// name handling. Returns 0 or a negative AVERROR.
int OpenOutputFile(AVIOContext** pb, const std::string& libraryName, AVDictionary** options);
// An output written through fd, a file the caller created: the context writes a copy of the
// descriptor (the caller's stays its own), so the file is never created or truncated here.
// Returns 0 or a negative AVERROR.
int OpenOutputDescriptor(AVIOContext** pb, int fd);
// True when the file behind an output context of ours has lost its last name while written
// (deleted, or its folder removed); false for other contexts.
bool OutputFileDeleted(const AVIOContext* pb);
// Flushes and closes what OpenOutputFile opened (or any avio_open2 context), sets *pb to
// nullptr. Returns 0, or a negative AVERROR when buffered data could not be written.
int CloseOutputFile(AVIOContext** pb);
