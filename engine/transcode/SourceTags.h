// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a converted file keeps of its source's description: the file's tags (title, artist, album,
// date, track, ...) and its cover picture, wherever the output's container can hold them.
//
// Threads: the task's worker, during the run's set-up; the contexts are the run's.
struct AVFormatContext;
struct AVStream;

// The source's file tags into the output, without overwriting the output's own; tags that only
// describe the source's container (its brand, its muxer) stay behind.
void CopySourceTags(AVFormatContext* out, const AVFormatContext* in);

// The source's cover picture (its first attached picture) as a copied stream of an output that has
// no picture of its own and whose container stores covers; null when there is none to add. Call
// before the header is written, and WriteCover after it.
AVStream* AddCoverStream(AVFormatContext* out, const AVFormatContext* in);

// The cover's one packet, right after the header (the MP3 muxer holds the sound back until then).
// Returns a library error code (negative) or 0.
int WriteCover(AVFormatContext* out, AVStream* cover, const AVFormatContext* in);
