#pragma once
// Destination names of a batch: "<base>_(new)<suffix>" in the output folder, or the first free
// "<base>_(new_N)<suffix>"; a base name too long for a file name is shortened to fit. An output folder that cannot be created is reported once through the
// prompt and replaced, in the settings too, by the default output folder.
//
// Threads: the GUI thread (quillmar-cli: its main thread); the settings file is read and written
// at every call.
#include <set>
#include <string>

class TAppSettings;
class IUserPrompt;

inline constexpr const char* kMsgCannotCreateOutputDir = "Cannot create output directory:";

// The destination path for source (only its base name counts) with suffix (".mp4"). Never names
// an existing file, directory or link, not even a dangling one, nor a path in reserved (the
// destinations already given to earlier tasks of the same batch, which do not exist yet).
std::string BuildOutputName(TAppSettings& settings, IUserPrompt& prompt, const std::string& source,
                            const std::string& suffix, const std::set<std::string>& reserved = {});

// The first free "<base>_(new)<suffix>" or "<base>_(new_N)<suffix>" in folder, by the same rule.
std::string FreeOutputName(std::string folder, const std::string& source, const std::string& suffix,
                           const std::set<std::string>& reserved = {});
// A resumed job's destination: the path chosen when its batch started while nothing has that name
// (nor reserved holds it), else the first free name for source in that path's folder, which is
// created when missing.
std::string PlannedOutputName(const std::string& planned, const std::string& source, const std::string& suffix,
                              const std::set<std::string>& reserved = {});
