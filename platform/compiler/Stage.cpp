/*
 * Mirrors a source set under a private root and translates paths between the two. Fill brings the
 * disk into line with the set, rewriting only what changed, and sets the common directory from
 * which the working directory and the relative names follow. So Fill comes before RelativeName and
 * RealName.
 */
#include "compiler/Stage.h"

#include "base/Paths.h"
#include "base/Streams.h"

namespace ormic {
namespace {

/// fpc recompiles a source whose time differs, in whole seconds, from the one that it had before.
TTimeStamp TimeFor(THash hash) {
    constexpr TTimeStamp Year1985 = 473'385'600, ThirtyYears = 946'728'000;
    // The remainder stays below thirty years, so equal hashes give equal times.
    return (Year1985 + static_cast<TTimeStamp>(hash % ThirtyYears)) * NanosecondsPerSecond;
}

}  // namespace

void TStage::Fill(const TSourceSet& sources) {
    // A file that could not be deleted keeps its entry, so the next Fill tries again.
    std::erase_if(FHashes, [&](const auto& staged) {
        return !sources.Files.contains(staged.first) && DeleteFile(Root() + staged.first);
    });
    FCommonDirectory = ExtractFileDir(sources.MainSource);
    for (const auto& [name, file] : sources.Files) {
        // With /p/main/a.pas as main source, /p/lib/b.pas moves this from /p/main up to /p.
        while (!IsInDirectory(name, FCommonDirectory))
            FCommonDirectory = ExtractFileDir(FCommonDirectory);

        const std::string copy = Root() + name;
        if (FHashes[name] == file.Hash && FileExists(copy))
            continue;
        ForceDirectories(ExtractFileDir(copy));
        TFileStream(copy, TFileStream::TMode::Create).Write(file.Bytes);
        FileSetAge(copy, TimeFor(file.Hash));
        // Noted last: if writing throws, the old hash stays and the file is written again.
        FHashes[name] = file.Hash;
    }
}

std::string TStage::RelativeName(std::string_view realName) const {
    return realName == FCommonDirectory ? "." : ExtractRelativePath(FCommonDirectory, realName);
}

std::string TStage::RealName(std::string_view name) const {
    return WithRealNames(ExpandFileName(name, WorkingDirectory()));
}

std::string TStage::Scratch(std::string_view name) const {
    const std::string directory = JoinPath(FDirectory, name);
    ForceDirectories(directory);
    return directory;
}

}  // namespace ormic
