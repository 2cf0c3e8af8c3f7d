#include "app/OutputNames.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "app/GlobalUnit.h"
#include "app/ParameterLists.h"

namespace fs = std::filesystem;

namespace {

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

// Existing in any form: a dangling link counts, so the encoder never writes through it. A name the
// system cannot look up at all (a path too long, a folder that may not be searched) counts as free:
// creating the file then fails with that reason instead of the search running on for ever.
bool Taken(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found;
}

// A file name holds at most NAME_MAX bytes: a longer base name is cut, at a character boundary,
// so that "<base>_(new_N)<suffix>" fits for every N.
std::string FittingBase(std::string base, size_t suffixBytes) {
    constexpr size_t kNumberRoom = sizeof("_(new_)") - 1 + 10;  // the longest int
    const size_t limit = NAME_MAX > kNumberRoom + suffixBytes + 1 ? NAME_MAX - kNumberRoom - suffixBytes : 1;
    if (base.size() <= limit) return base;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
    base.resize(cut);
    return base;
}

}  // namespace

std::string BuildOutputName(TAppSettings& settings, IUserPrompt& prompt, const std::string& source,
                            const std::string& suffix, const std::set<std::string>& reserved) {
    std::string folder = settings.OutPutDir();
    if (!EnsureFolder(folder)) {
        const std::string fallback = DefaultOutputDir();
        prompt.ShowMessageBox("Warning", kMsgCannotCreateOutputDir + folder + ".It will create default directory " +
                                             fallback + "!");
        EnsureFolder(fallback);
        settings.SetOutPutDir(fallback);
        // The configured folder cannot hold the file, so this call uses the fallback as well.
        folder = fallback;
    }
    return FreeOutputName(folder, source, suffix, reserved);
}

std::string FreeOutputName(std::string folder, const std::string& source, const std::string& suffix,
                           const std::set<std::string>& reserved) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    const std::string base = FittingBase(fs::path(source).stem().string(), suffix.size());
    std::string candidate = folder + base + "_(new)" + suffix;
    for (int n = 1; Taken(candidate) || reserved.count(candidate) > 0; ++n)
        candidate = folder + base + "_(new_" + std::to_string(n) + ")" + suffix;
    return candidate;
}

std::string PlannedOutputName(const std::string& planned, const std::string& source, const std::string& suffix,
                              const std::set<std::string>& reserved) {
    const std::string folder = fs::path(planned).parent_path().string();
    EnsureFolder(folder);
    if (!Taken(planned) && reserved.count(planned) == 0) return planned;
    return FreeOutputName(folder, source, suffix, reserved);
}
