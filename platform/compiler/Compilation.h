#pragma once

#include <memory>

#include "compiler/SourceSet.h"

namespace ormic {

class TStage;

/// The program or library that the sources make; empty for a unit.
std::string FindTarget(const TSourceSet& sources, const TOptions& options);

/// Where what the last Make knew of a target outlives the IDE: with the compiled units if they have a place, else
/// beside the target. Empty for a unit, which has no target.
std::string MadeFileOf(const std::string& target, const TOptions& options);

/// The folders of the compiled units that every program may use, where the IDE is installed: Tessel's, Pagewell's and
/// Datavell's. They come after a program's own paths.
TStrings InstalledUnitFolders();

/// One main source with its options: what it is made of, what it makes, and the making.
class TCompilation {
public:
    /// A source set with the options it was gathered for.
    struct TGathered {
        std::string Options;
        std::shared_ptr<const TSourceSet> Sources;
    };

    /// Reads the sources, or takes those gathered before if nothing that went into them has changed.
    TCompilation(std::string_view options, std::string_view fileName, const TCallbacks& callbacks,
                 const TGathered* before = nullptr);

    const TSourceSet& Sources() const { return *FGathered.Sources; }
    const TGathered& Gathered() const { return FGathered; }
    /// The program or library; empty for a unit.
    const std::string& Target() const { return FTarget; }
    bool ForcesBuild() const { return FOptions.Build; }
    /// Equal for two compilations that make the same file, from the same sources, options and compiler.
    THash Hash() const;
    /// MadeFileOf the target.
    std::string MadeFile() const;
    /// What is known of the outcome without compiling.
    TCompResult ExpectedResult() const;

    struct TOutcome {
        int TotalLines = 0;
        /// Those that fpc found by itself, so that no hash covers them.
        TStrings OtherSources;
    };
    /// Nothing after a failure, which the host has been told, and which leaves the target as it was.
    std::optional<TOutcome> Run(TStage& stage, bool link) const;
    /// Deletes what Run makes.
    void Clean() const;

private:
    std::string SymbolFile() const;
    std::string PackageInformation() const;
    TStrings Arguments(const TStage& stage, const std::string& unitDirectory) const;
    void Deliver(const std::string& linked) const;

    const TCallbacks& FCallbacks;
    TOptions FOptions;
    TGathered FGathered;
    std::string FTarget;
};

}  // namespace ormic
