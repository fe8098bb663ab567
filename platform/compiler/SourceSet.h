#pragma once

#include <map>

#include "compiler/Callbacks.h"
#include "compiler/CompResult.h"
#include "compiler/Options.h"

namespace ormic {

/// The extension of the file in which a built package lists its units' sources, each as "name=file".
inline constexpr char PackageSymbolExtension[] = ".scp";

using THash = size_t;

/// A file as fpc is to see it.
struct TStagedFile {
    std::string Bytes;
    /// Changes whenever the file must be compiled again.
    THash Hash = 0;
    /// Of a Pascal source; 0 for other files.
    int Lines = 0;
};

/// A main source with all that it may need, as far as that exists. What is missing is left for fpc to report, since it
/// may stand in a branch that is not compiled.
struct TSourceSet {
    enum class TDepth { MainSource, All };
    TSourceSet() = default;
    TSourceSet(const std::string& mainSource, const TOptions& options, const TCallbacks& callbacks,
               TDepth depth = TDepth::All);
    /// From a summary that an earlier run kept: what tells whether it changed, and what it makes, but no files.
    /// Nothing when the summary is damaged.
    static std::optional<TSourceSet> Recall(const TStrings& summary);

    /// The argument of one of the main source's directives about its output, or nothing.
    std::string OutputDirective(std::string_view name) const;

    std::string MainSource;
    TMainFileKind Kind = TMainFileKind::Program;
    /// By their real names. A resource is there under a name of its own, beside the source that links it.
    std::map<std::string, TStagedFile> Files;
    /// The sources of the units, by unit name.
    TTextMap<std::string> Units;
    /// The units that the main source names, and the run-time packages that were found.
    TStrings MainUnits, Packages;
    /// The units of a package that it does not name but pulls in, and that no package it requires holds.
    TStrings ImplicitUnits;
    /// The units whose file is named, and is not there.
    TStrings LostUnits;
    /// The resources that the main source links, by their staged names. fpc leaves a copy of each among the compiled
    /// units, which no later compile reads.
    TStrings MainResources;
    /// Whether a source links a form file.
    bool LinksForms = false;
    /// The main source's directives about its output, with their arguments unquoted.
    TTextMap<std::string> OutputDirectives;
    /// Covers the files, the switches and the compiled units on the search path.
    THash Hash = 0;
    /// Why it cannot be compiled, if it cannot.
    std::vector<TMessage> Errors;

    /// What the gathering went by: each file that it read, with its stamp or, if the host alone holds it, the hash of
    /// its contents; each compiled unit that it found; each name that it looked up in a folder, with what it found.
    struct TInput {
        enum class TKind { File, Compiled, Listed, AnyCase };
        TKind Kind = TKind::File;
        /// Of a look-up, the folder.
        std::string Name;
        std::optional<TFileStamp> Stamp;
        /// 0 when there was no such file.
        THash Contents = 0;
        /// The name looked up, and what was found, or empty.
        std::string Sought, Found;
    };
    std::vector<TInput> Inputs;

    /// Its inputs, hash and output directives, one a line; empty when it cannot be told by its inputs.
    TStrings Summary() const;
    /// Made by Recall: only `Unchanged`, the hash, the kind and the output directives are to be trusted.
    bool Recalled = false;

    /// Whether gathering again would give the same set. Unchanged files are not read: only those that the host holds.
    bool Unchanged(const TCallbacks& callbacks) const;
};

}  // namespace ormic
