#pragma once

#include "base/Files.h"
#include "compiler/SourceSet.h"

namespace ormic {

/// The name of every stage's root. What follows it in a path is the real path.
inline constexpr std::string_view StageRootName = "/orvo-stage";

/// A private directory in which fpc finds a source set, each file under its real path, and has room for its output.
class TStage {
public:
    TStage() = default;
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;
    /// The staged copies of a large project take long to delete: the caller does not wait for them.
    ~TStage() { FTemporary.DeleteInBackground(); }

    /// Afterwards it holds these files and no others.
    void Fill(const TSourceSet& sources);

    /// Where fpc is to run: the deepest directory that has all files below it. fpc then puts no path of the stage into
    /// the debug information but this one.
    std::string WorkingDirectory() const { return Root() + FCommonDirectory; }
    /// A real path as fpc is to be told it.
    std::string RelativeName(std::string_view realName) const;
    /// The other way, for a name that fpc gave.
    std::string RealName(std::string_view name) const;
    /// A text with the real paths for those of the stage.
    std::string WithRealNames(std::string_view text) const { return ReplaceStr(text, Root(), ""); }

    /// A directory beside the files, made if need be.
    std::string Scratch(std::string_view name) const;

private:
    std::string Root() const { return Concat({FDirectory, StageRootName}); }

    TTempDirectory FTemporary;
    std::string FDirectory = RealPath(FTemporary.Path());
    std::string FCommonDirectory;
    std::map<std::string, THash> FHashes;
};

}  // namespace ormic
