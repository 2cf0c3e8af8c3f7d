// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Codec look-up by name for the task's inputs and outputs, and the media type names of messages.
//
// Threads: any; nothing here keeps state.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

// "Video", "Audio", "Data", "Subtitle", "Attachment" or "Unknown".
const char* MediaTypeName(AVMediaType type);

// The encoder or decoder named `name` of `type`; null for an empty name. An unknown, mistyped or
// experimental codec (unless strictness allows it) sets lastError to the reason and throws
// FFmpegException with it.
const AVCodec* FindCodec(const std::string& name, AVMediaType type, bool encoder, int strictness,
                         std::string& lastError);
