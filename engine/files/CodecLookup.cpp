// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/files/CodecLookup.h"

#include "base/FFUtils.h"
#include "base/Types.h"
#include "engine/options/LegacyNames.h"

// Any type outside the five listed maps to "Unknown".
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

const AVCodec* FindCodec(const std::string& name, AVMediaType type, bool encoder, int strictness,
                         std::string& lastError) {
    // An empty name returns null without setting lastError or throwing.
    if (name.empty()) return nullptr;
    const char* word = encoder ? "encoder" : "decoder";
    // Only encoder names pass through TodayEncoderName; the messages show the name as given.
    const std::string lookup = encoder ? TodayEncoderName(name) : name;
    const AVCodec* c = encoder ? avcodec_find_encoder_by_name(lookup.c_str()) : avcodec_find_decoder_by_name(lookup.c_str());
    // Records the message in lastError and throws, so the checks below never see a null codec.
    auto fail = [&](const std::string& message) {
        lastError = message;
        throw FFmpegException(message);
    };
    if (!c) fail(Format("Unknown %s '%s'", word, name.c_str()));
    if (c->type != type) fail(Format("Invalid %s type '%s'", word, name.c_str()));
    // A strictness above FF_COMPLIANCE_EXPERIMENTAL rejects an experimental codec. The message
    // suggests the codec id's default implementation when that one is not experimental.
    if ((c->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && strictness > FF_COMPLIANCE_EXPERIMENTAL) {
        std::string message = Format(
            "%s '%s' is experimental and might produce bad results.\r\nAdd '-strict experimental' if you want to use it.",
            word, c->name);
        const AVCodec* fallback = encoder ? avcodec_find_encoder(c->id) : avcodec_find_decoder(c->id);
        if (fallback && !(fallback->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            message += Format("\r\nOr use the non experimental %s '%s'.", word, fallback->name);
        fail(message);
    }
    return c;
}
