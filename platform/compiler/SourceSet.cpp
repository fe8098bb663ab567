/*
 * Gathers a main source and the packages, units, includes, resources and objects that it reaches,
 * rewrites the sources for fpc, and folds what it found into one hash. Packages come first,
 * because their symbol files say where units are; then comes the main source, then a queue of the
 * units found on the way. When the host offers stamps, reads and lookups are noted as inputs,
 * failed ones too, so that a later build can replay them instead of collecting again. A set
 * without errors can be written as lines of text and recalled from them, without its files and
 * units.
 */
#include "compiler/SourceSet.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/DateTime.h"
#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/forms/FormStreams.h"
#include "compiler/FormResource.h"
#include "compiler/ResWriter.h"
#include "compiler/SourceOutline.h"

namespace ormic {
namespace {

// Stamps younger than two seconds are not relied on; Read then keeps a hash of the contents
// instead.
constexpr TTimeStamp RecentChange = 2 * NanosecondsPerSecond;

/// The package that stands for fpc's own units.
constexpr char RunTimePackage[] = "rtl";

THash HashOf(std::string_view bytes) {
    return std::hash<std::string_view>()(bytes);
}
// The rotation makes the order count, so parts must be folded in a repeatable order for equal
// input to give an equal hash.
THash Mix(THash a, THash b) {
    return (std::rotl(a, 23) ^ b) * 0x9E3779B97F4A7C15;
}

/// The first file name of a directive's argument, which may be in quotes.
std::string FirstFileName(std::string_view argument) {
    if (argument.starts_with('\''))
        return ExtractQuotedStr(argument);
    // Without quotes the name ends at the first blank: "a.res b.rc" gives "a.res".
    return {argument.begin(), std::ranges::find_if(argument, IsBlank)};
}

/// A folder's files by their names in lower case.
std::unordered_map<std::string, std::string> ListingOf(const std::string& directory) {
    std::unordered_map<std::string, std::string> listing;
    // With an error code the iterator does not throw, so a folder that is missing or unreadable
    // gives an empty listing.
    std::error_code error;
    for (std::filesystem::directory_iterator i(directory, error), end; !error && i != end; i.increment(error))
        listing.try_emplace(LowerCase(i->path().filename().native()), i->path().native());
    return listing;
}

/// Replaces parts of a text. Lines keep their numbers, and columns too unless a part grows.
class TRewriter {
public:
    // Keeps a view, so the text must outlive the rewriter, and the parts to replace must be views
    // into that same text.
    explicit TRewriter(std::string_view text) : FText(text) {}

    // Pads a short replacement with blanks and keeps the line breaks of the part. "contains"
    // replaced with "uses" becomes "uses" and four blanks; a blanked "a\nb" becomes a blank, the
    // break and a blank.
    void Replace(std::string_view part, std::string_view with) {
        // An empty part, such as a clause that the outline lacks, may not point into the text, so
        // it must not reach the subtraction below.
        if (part.empty())
            return;
        std::string replacement(with);
        for (size_t i = 0; i < part.size(); ++i)
            if (part[i] == '\r' || part[i] == '\n')
                replacement += part[i];
            else if (i >= with.size())
                replacement += ' ';
        // The key is the offset in the text. The first edit at an offset stays, and a later one at
        // the same place is dropped.
        FEdits.try_emplace(part.data() - FText.data(), part.size(), std::move(replacement));
    }
    void Blank(std::string_view part) { Replace(part, {}); }

    std::string Result() const {
        std::string result;
        size_t done = 0;
        // The map gives the edits in order of offset. One that starts inside a part already
        // replaced is skipped: after an edit at 5 of length 10, done is 15 and an edit at 8 is
        // ignored.
        for (const auto& [start, edit] : FEdits)
            if (start >= done) {
                result.append(FText.substr(done, start - done)).append(edit.second);
                done = start + edit.first;
            }
        return result.append(FText.substr(done));
    }

private:
    std::string_view FText;
    std::map<size_t, std::pair<size_t, std::string>> FEdits;
};

// Fills a set by reference, either in full or from the main source's outline alone. It serves for
// one run, since its queue, sought units and listings are not reset.
class TCollector {
public:
    // FUnitPath is built from FDirectory, which must therefore stay declared before it. The main
    // source's own folder comes first and so wins over the unit path of the options.
    TCollector(TSourceSet& set, const TOptions& options, const TCallbacks& callbacks)
        : FSet(set),
          FOptions(options),
          FCallbacks(callbacks),
          FDirectory(ExtractFileDir(set.MainSource)),
          FUnitPath(PathOf({{FDirectory}, options.UnitPath})),
          FSwitchesHash(HashOf(Join(options.Switches, "\n"))) {}

    // Gives the kind, the main units and the output directives. It bypasses Read, so no inputs are
    // noted, and a missing file counts as empty text. The rewriter's edits are dropped.
    void ReadMainSourceAlone() {
        const std::string text = TextOf(FCallbacks.ReadFile(FSet.MainSource).value_or(""));
        TSource source{FSet.MainSource, FSet.MainSource, TRewriter(text), 0};
        ReadMainSource(source, TSourceOutline(text));
    }

    void Collect() {
        for (const auto& package : FOptions.Packages)
            AddPackage(ExtractFileName(package), {});
        // Without a main source there is nothing to follow, so this error ends the run, whereas a
        // missing package lets it go on.
        const auto main = Read(FSet.MainSource);
        if (!main) {
            FSet.Errors.push_back({TMessageKind::Fatal, 0, Format("File not found: '%s'", FSet.MainSource)});
            return;
        }
        AddSource(FSet.MainSource, *main, FSet.MainSource);
        // AddSource pushes more units at the back while it holds references to the front. A deque
        // keeps those valid on push_back, and the front is popped once AddSource has returned.
        for (; !FPending.empty(); FPending.pop_front())
            AddSource(FPending.front().Name, FPending.front().Bytes, FPending.front().Name);
        // The names count along with the contents, so a file that is found elsewhere with the same
        // text still changes the hash.
        for (const auto& [name, file] : FSet.Files)
            FSet.Hash = Mix(Mix(FSet.Hash, HashOf(name)), file.Hash);
        // Units that the package takes in without naming them and that no package read here
        // supplies.
        if (FSet.Kind == TMainFileKind::Package)
            for (const auto& [name, file] : FSet.Units)
                if (IndexText(name, FSet.MainUnits) < 0 && !FPackagedUnits.contains(name))
                    FSet.ImplicitUnits.push_back(name);
    }

private:
    struct TFoundFile {
        std::string Name, Bytes;
    };
    /// A source while it is being rewritten. The module is the unit or program that it is, or is included in.
    struct TSource {
        // Both are references, so their strings must outlive the source. For an include file, Name
        // is the include and Module the unit or program that led to it.
        const std::string &Name, &Module;
        TRewriter Rewriter;
        THash Hash;
    };

    // Joins the lists in order; the searches take the first match, so earlier parts win.
    static TStrings PathOf(std::initializer_list<TStrings> parts) {
        TStrings path;
        for (const auto& part : parts)
            path.insert(path.end(), part.begin(), part.end());
        return path;
    }

    // Where the options or a code page directive settle the encoding, bytes without a preamble
    // pass unchanged. Those with one are decoded and get a UTF-8 preamble in its place.
    std::string TextOf(const std::string& bytes) const {
        if (!FOptions.HasCodePage && bytes.find("{$CODEPAGE") == bytes.npos && bytes.find("{$codepage") == bytes.npos)
            return DecodeText(bytes);
        return DetectPreamble(bytes) ? Concat({Preamble(TEncoding::Utf8), DecodeText(bytes)}) : bytes;
    }

    THash AddSource(const std::string& name, const std::string& bytes, const std::string& module) {
        // The entry is made before the includes are followed. A file included twice is thus
        // handled once, and files that include each other stop here instead of recursing without
        // end.
        const auto [entry, isNew] = FSet.Files.try_emplace(name);
        // It is filled in after AddDirective may have added more entries, so Files must be a
        // container that keeps references valid on insertion.
        TStagedFile& file = entry->second;
        if (!isNew)
            return file.Hash;

        // The outline and the rewriter hold views into this string, which must stay unchanged
        // until Result has been taken.
        const std::string text = TextOf(bytes);
        const TSourceOutline outline(text);
        TSource source{name, module, TRewriter(text), FSwitchesHash};
        if (name == FSet.MainSource)
            ReadMainSource(source, outline);
        for (const auto package : outline.Requires)
            AddPackage(package, {.FileName = name, .Line = 1 + int(std::count(text.data(), package.data(), '\n'))});
        if (outline.Kind == TMainFileKind::Unit)
            SpellLikeFile(source, outline.Name, name);
        for (const auto& unit : outline.Units)
            AddUnit(source, unit);
        for (const auto& directive : outline.Directives)
            AddDirective(source, directive);

        file.Bytes = source.Rewriter.Result();
        // A last line without a break counts too: "a\nb" gives 1 + 1 and "a\nb\n" gives 2 + 0, so
        // both have two lines.
        file.Lines = static_cast<int>(std::ranges::count(text, '\n')) + !text.ends_with('\n');
        // Covers the switches, the directives taken out, the files pulled in and the text as
        // rewritten, not as read.
        return file.Hash = Mix(source.Hash, HashOf(file.Bytes));
    }

    // Takes out of the text what concerns the output file, and turns a package into a library that
    // fpc can compile.
    void ReadMainSource(TSource& source, const TSourceOutline& outline) {
        FSet.Kind = outline.Kind;
        const bool package = outline.Kind == TMainFileKind::Package;
        for (const auto& unit : outline.Units)
            FSet.MainUnits.emplace_back(unit.Name);
        for (const auto& [whole, name, argument] : outline.Directives) {
            const bool aboutOutput =
                IndexText(name, {"EXTENSION", "LIBPREFIX", "LIBSUFFIX", "LIBVERSION", "DESCRIPTION", "DESIGNONLY",
                                 "RUNONLY", "IMPLICITBUILD", "IMAGEBASE"}) >= 0;
            // "{$E dll}" names an extension, while "{$E+}" and "{$E-}" are switches and stay in
            // the text.
            const bool extension = SameText(name, "E") && argument.find_first_of("+-") != 0;
            if (aboutOutput || extension)
                FSet.OutputDirectives[extension ? "EXTENSION" : std::string(name)] = DequotedStr(argument);
            // The switches that the IDE writes into a package repeat the project's options.
            const bool isSwitch = SameText(argument, "ON") || SameText(argument, "OFF");
            if (aboutOutput || extension || (package && isSwitch)) {
                // Blanking removes the directive from the text that is hashed later, so it is
                // hashed here. Otherwise changing a description to another of the same length
                // would leave the hash as it was.
                source.Hash = Mix(source.Hash, HashOf(whole));
                source.Rewriter.Blank(whole);
            }
        }
        if (!package)
            return;
        // "package" and "library" have seven letters each, so the columns after the heading's
        // keyword stay true.
        source.Rewriter.Replace(outline.Keyword, "library");
        source.Rewriter.Replace(outline.ContainsKeyword, "uses");
        source.Rewriter.Blank(outline.RequiresClause);
    }

    void AddPackage(std::string_view name, TMessage place) {
        if (SameText(name, RunTimePackage))
            return;
        // The symbol file is sought on the unit path first, then in the two output folders.
        const auto symbols = Find(Concat({name, PackageSymbolExtension}),
                                  PathOf({FUnitPath, {FOptions.SymbolOutputDir, FOptions.PackageOutputDir}}));
        if (!symbols) {
            place.Text = Format("Required package '%s' not found", name);
            FSet.Errors.push_back(std::move(place));
            return;
        }
        FSet.Packages.emplace_back(name);
        FSet.Hash = Mix(FSet.Hash, HashOf(name));
        // A line "Foo=src/Foo.pas" places unit Foo in that file. The first package to list a unit
        // keeps it, and lines without an equals sign are passed over.
        for (const auto& line : SplitLines(symbols->Bytes))
            if (const size_t equals = line.find('='); equals != line.npos)
                FPackagedUnits.try_emplace(line.substr(0, equals), line.substr(equals + 1));
    }

    // Units

    void AddUnit(TSource& source, const TSourceOutline::TUnitReference& unit) {
        const std::string name(unit.Name);
        // A unit is sought at its first mention, found or not, so the "in" clause of that mention
        // decides. The spelling below is still adjusted at each later mention.
        if (FSoughtUnits.insert(name).second) {
            if (auto found = FindUnit(name, DequotedStr(unit.QuotedFile))) {
                FSet.Units[name] = found->Name;
                FPending.push_back(std::move(*found));
            } else if (!unit.QuotedFile.empty()) {
                // Just units with a stated file are reported as lost. Others may be fpc's own or
                // exist compiled, which FindUnit also answers with nothing.
                FSet.LostUnits.push_back(name);
            }
        }
        // "foo in 'src/Foo.pas'" becomes "Foo" with its clause blanked. Where file and unit differ
        // in more than case, as in "Bar in 'Foo.pas'", the clause stays, as the name alone would
        // not lead to the file.
        const auto known = FSet.Units.find(name);
        // fpc notices a change only in a unit that it finds by name.
        if (known != FSet.Units.end() && SpellLikeFile(source, unit.Name, known->second))
            source.Rewriter.Blank(unit.InClause);
    }

    /// fpc looks for a unit's files only as the name is written, in lower case and in upper case.
    static bool SpellLikeFile(TSource& source, std::string_view unitName, const std::string& fileName) {
        // The result tells whether the names agree apart from case; the text is touched just when
        // the case differs.
        const std::string stem = ExtractFileStem(fileName);
        if (stem != unitName && SameText(stem, unitName))
            source.Rewriter.Replace(unitName, stem);
        return SameText(stem, unitName);
    }

    std::optional<TFoundFile> FindUnit(const std::string& name, const std::string& statedFile) {
        // A stated file that is missing is not sought by the unit's name instead.
        if (!statedFile.empty())
            return Find(statedFile, FUnitPath);
        if (const auto packaged = FPackagedUnits.find(name); packaged != FPackagedUnits.end())
            return Find(packaged->second, {FDirectory});

        // With the namespace "Vcl", "Forms" is sought as "Forms" and then "Vcl.Forms". The stems
        // are the outer loop, so a bare name in the last folder beats a prefixed one in the first.
        TStrings stems{name};
        for (const auto& prefix : FOptions.Namespaces)
            stems.push_back(Concat({prefix, ".", name}));
        for (const auto& stem : stems)
            for (const auto& directory : FUnitPath) {
                // Within a folder a source wins over a compiled unit.
                for (const char* extension : {".pas", ".pp"})
                    if (const std::string file = Listed(directory, stem + extension); !file.empty())
                        return Find(file, {directory});
                // A compiled unit ends the search, so that a source in a later folder does not
                // displace it. Nothing is staged for it; its age enters the hash, so that a newer
                // one changes it.
                if (const std::string compiled = Listed(directory, stem + ".ppu"); !compiled.empty()) {
                    FSet.Hash = Mix(FSet.Hash, FileAge(compiled));
                    if (FCallbacks.Stamp)
                        FSet.Inputs.push_back({.Kind = TSourceSet::TInput::TKind::Compiled,
                                               .Name = compiled,
                                               .Stamp = DiskStamp(compiled)});
                    return {};
                }
            }
        return {};
    }

    /// The file of that name in any case, or nothing. One listing costs less than a probe for each unit.
    std::string Listed(const std::string& directory, const std::string& fileName) {
        // A folder is listed once for the collector's lifetime, so files added during the run may
        // go unseen.
        const auto [listing, isNew] = FListings.try_emplace(directory);
        if (isNew)
            listing->second = ListingOf(directory);
        const auto found = listing->second.find(LowerCase(fileName));
        std::string result = found == listing->second.end() ? std::string() : found->second;
        // A failed lookup is noted as well, with Found empty, so that a file which appears later
        // in this folder makes the set count as changed.
        if (FCallbacks.Stamp)
            FSet.Inputs.push_back(
                {.Kind = TSourceSet::TInput::TKind::Listed, .Name = directory, .Sought = fileName, .Found = result});
        return result;
    }

    // Other files

    void AddDirective(TSource& source, const TSourceOutline::TDirective& directive) {
        std::string name = FirstFileName(directive.Argument);
        // "{$I+}" is a switch, and "{$I %DATE%}" names no file.
        if (name.empty() || ContainsStr("+-%", name.substr(0, 1)))
            return;
        // The star stands for the module, not the include file: "{$R *.sfm}" in an include of
        // Unit1.pas means Unit1.sfm.
        if (name[0] == '*')
            name.replace(0, 1, ExtractFileStem(source.Module));
        const auto withExtension = [&](const char* extension) {
            return ExtractFileExt(name).empty() ? name + extension : name;
        };
        // Names are relative to the file that holds the directive, so an include's own folder is
        // searched first.
        const std::string directory = ExtractFileDir(source.Name);
        const auto find = [&](const std::string& fileName, const TStrings& path) {
            return Find(fileName, PathOf({{directory}, path, FUnitPath}));
        };

        std::optional<TFoundFile> found;
        if (IndexText(directive.Name, {"I", "INCLUDE"}) >= 0) {
            // The default extensions apply to a name without one; a name that has an extension is
            // sought as written.
            for (const char* extension : {".inc", ".pas", ""})
                if (!found)
                    found = find(withExtension(extension), FOptions.IncludePath);
            // The include's hash goes into that of its includer, so a change in the include
            // reaches the unit that uses it.
            if (found)
                source.Hash = Mix(source.Hash, AddSource(found->Name, found->Bytes, source.Module));
        } else if (IndexText(directive.Name, {"R", "RESOURCE"}) >= 0) {
            // fpc copies resources among the compiled units, where they must meet neither each other nor their
            // originals.
            found = find(withExtension(".res"), FOptions.ResourcePath);
            const bool form = found && (HasExtension(found->Name, ".sfm") || HasExtension(found->Name, ".cfm"));
            FSet.LinksForms |= form;
            if (form && FitsCommandLine(found->Name)) {
                // fpc hands it to the resource tool, as it is.
                AddResource(source, *found, TResourceForm::AsItIs);
            } else if (found) {
                // After the exchange, original has the true path and found the staged one, beside
                // the source. The hash of the full path keeps two files named icons.res apart: one
                // may become icons.res.00c0ffee.res, the other gets different digits.
                const std::string original =
                    std::exchange(found->Name, JoinPath(directory, Format("%s.%.8x.res", ExtractFileName(found->Name),
                                                                          uint32_t(HashOf(found->Name)))));
                // Compares the name and not the module, so resources named in an include of the
                // main source are not listed.
                if (source.Name == FSet.MainSource)
                    FSet.MainResources.push_back(found->Name);
                if (form)
                    AddForm(source, *found, original);
                else
                    AddResource(source, *found);
            }
        } else if (IndexText(directive.Name, {"L", "LINK"}) >= 0) {
            // The linker reads the original, whose name stays true for as long as the compiled unit exists.
            if (const auto object = find(withExtension(".o"), FOptions.ObjectPath)) {
                // Objects are not staged in Files, so their contents reach the hash here.
                source.Hash = Mix(source.Hash, HashOf(object->Bytes));
                source.Rewriter.Replace(directive.Whole, Format("{$L '%s'}", object->Name));
            }
        }
        // Objects leave here too, with their directive already replaced. The directive of a file
        // that was not found stays as written.
        if (!found)
            return;
        if (const std::string way = ExtractRelativePath(directory, found->Name); way != directive.Argument)
            source.Rewriter.Replace(directive.Whole, Format("{$%s '%s'}", directive.Name.substr(0, 1), way));
    }

    /// fpc gives the resource tool one line of text to run, which a quote in a file name breaks.
    static bool FitsCommandLine(std::string_view fileName) { return fileName.find_first_of("'\"") == fileName.npos; }

    /// Converts a form file here, for a name that fpc cannot pass on. It is reported as the tool would.
    void AddForm(TSource& source, const TFoundFile& staged, const std::string& formFile) {
        const THash hash = HashOf(staged.Bytes);
        source.Hash = Mix(source.Hash, hash);
        try {
            // The right side is evaluated first, so a form that fails to convert leaves no entry
            // in Files.
            FSet.Files[staged.Name] = {FormResFile(staged.Bytes), hash};
        } catch (const EFormError& error) {
            std::string where = error.Where.empty() ? "" : " in " + error.Where;
            if (error.Line == 0)
                where += Format(" at byte %d", error.Column);
            FSet.Errors.push_back(
                WithoutLine({TMessageKind::Error, 0, error.Reason + where, formFile, error.Line, error.Column}));
        }
    }

    enum class TResourceForm { Res, AsItIs };

    void AddResource(TSource& source, const TFoundFile& file, TResourceForm form = TResourceForm::Res) {
        const THash hash = HashOf(file.Bytes);
        source.Hash = Mix(source.Hash, hash);
        // The hash is that of the bytes as read, before any conversion.
        FSet.Files[file.Name] = {form == TResourceForm::Res ? AsResFile(file.Bytes) : file.Bytes, hash};
    }

    // Tries each folder with the name as stated, then in any case, before it goes on to the next
    // folder.
    std::optional<TFoundFile> Find(std::string_view fileName, const TStrings& path) {
        for (const auto& directory : path) {
            // An output folder that is not set arrives here as an empty string.
            if (directory.empty())
                continue;
            const std::string stated = ExpandFileName(fileName, directory);
            if (auto bytes = Read(stated))
                return TFoundFile{stated, std::move(*bytes)};
            const std::string actual = FindPathIgnoringCase(stated);
            // Noted even when nothing matches, since a file that turns up in another case would
            // change the outcome.
            if (FCallbacks.Stamp)
                FSet.Inputs.push_back({.Kind = TSourceSet::TInput::TKind::AnyCase, .Sought = stated, .Found = actual});
            if (actual != stated)
                if (auto bytes = Read(actual))
                    return TFoundFile{actual, std::move(*bytes)};
        }
        return {};
    }

    /// Through the host, noting what was read.
    std::optional<std::string> Read(const std::string& fileName) {
        // The stamp is taken before the bytes. If the file changes in between, the older stamp is
        // kept and the next check sees a difference; the other way round, old bytes could get the
        // new stamp.
        std::optional<TFileStamp> stamp = FCallbacks.Stamp ? FCallbacks.Stamp(fileName) : std::nullopt;
        // What changed a moment ago may change again within the same tick of the clock that stamps it, in place and
        // to the same size: its contents tell.
        if (stamp && stamp->Size >= 0 && stamp->Modified > Now() - RecentChange)
            stamp.reset();
        std::optional<std::string> bytes = FCallbacks.ReadFile(fileName);
        // A file changed one second ago is noted with its contents' hash and no stamp; one changed
        // an hour ago with its stamp and 0. A file that could not be read has 0 as well.
        if (FCallbacks.Stamp)
            FSet.Inputs.push_back({.Name = fileName, .Stamp = stamp, .Contents = !stamp && bytes ? HashOf(*bytes) : 0});
        return bytes;
    }

    TSourceSet& FSet;
    const TOptions& FOptions;
    const TCallbacks& FCallbacks;
    const std::string FDirectory;
    const TStrings FUnitPath;
    const THash FSwitchesHash;

    std::deque<TFoundFile> FPending;
    TTextSet FSoughtUnits;
    TTextMap<std::string> FPackagedUnits;
    // Folder, then name in lower case, then full path.
    std::map<std::string, std::unordered_map<std::string, std::string>> FListings;
};

}  // namespace

TSourceSet::TSourceSet(const std::string& mainSource, const TOptions& options, const TCallbacks& callbacks,
                       TDepth depth)
    : MainSource(mainSource) {
    TCollector collector(*this, options, callbacks);
    if (depth == TDepth::All)
        collector.Collect();
    else
        collector.ReadMainSourceAlone();
}

// Replays the noted inputs in order and stops at the first that answers differently. Without
// stamps or inputs there is no evidence, so the answer is false.
bool TSourceSet::Unchanged(const TCallbacks& callbacks) const {
    if (!callbacks.Stamp || Inputs.empty())
        return false;
    // Made anew for this call, so that it shows the folders as they are now, yet lists each just
    // once.
    std::map<std::string, std::unordered_map<std::string, std::string>> listings;
    return std::ranges::all_of(Inputs, [&](const TInput& input) {
        switch (input.Kind) {
            // Asks the disk and not the host, as FindUnit did when it noted the stamp.
            case TInput::TKind::Compiled: return DiskStamp(input.Name) == input.Stamp;
            case TInput::TKind::AnyCase: return FindPathIgnoringCase(input.Sought) == input.Found;
            case TInput::TKind::Listed: {
                const auto [listing, isNew] = listings.try_emplace(input.Name);
                if (isNew)
                    listing->second = ListingOf(input.Name);
                const auto found = listing->second.find(LowerCase(input.Sought));
                return (found == listing->second.end() ? std::string() : found->second) == input.Found;
            }
            case TInput::TKind::File: break;
        }
        // A host that no longer gives a stamp for the file counts as a change.
        if (input.Stamp)
            return callbacks.Stamp(input.Name) == input.Stamp;
        const auto bytes = callbacks.ReadFile(input.Name);
        return (bytes ? HashOf(*bytes) : 0) == input.Contents;
    });
}

// A summary's lines: "M" and the main source, "K" and the kind, "H" and the hash, "D" and a directive, its name and
// argument apart by a tab; "I" and an input, its fields apart by tabs.

TStrings TSourceSet::Summary() const {
    // Tabs and line breaks separate the fields and lines, so a value that contains one could not
    // be read back; the summary is then empty.
    const auto plain = [](std::string_view text) { return text.find_first_of("\t\r\n") == text.npos; };
    // Errors have no line in the format, so a set with errors must not be recalled as if it had
    // none.
    if (!Errors.empty() || Inputs.empty() || !plain(MainSource))
        return {};
    TStrings lines{"M" + MainSource, Format("K%d", static_cast<int>(Kind)), Format("H%x", Hash)};
    for (const auto& [name, argument] : OutputDirectives) {
        if (!plain(name) || !plain(argument))
            return {};
        lines.push_back(Concat({"D", name, "\t", argument}));
    }
    for (const TInput& input : Inputs) {
        if (!plain(input.Name) || !plain(input.Sought) || !plain(input.Found))
            return {};
        // A missing stamp is written with default numbers and marked "-", which keeps the count of
        // fields at eleven.
        const TFileStamp stamp = input.Stamp.value_or(TFileStamp{});
        lines.push_back(Format("I%d\t%s\t%d\t%d\t%d\t%d\t%d\t%x\t%s\t%s\t%s", static_cast<int>(input.Kind),
                               input.Stamp ? "s" : "-", stamp.Size, stamp.Modified, stamp.Changed, stamp.Device,
                               stamp.Inode, input.Contents, input.Name, input.Sought, input.Found));
    }
    return lines;
}

// Accepts what Summary writes and answers nothing at the first line that does not fit, so that the
// caller gets no half-read set.
std::optional<TSourceSet> TSourceSet::Recall(const TStrings& summary) {
    TSourceSet set;
    set.Recalled = true;
    // strtoull reads "-1" as the largest 64-bit value, which the casts to int64_t below turn back
    // into -1, so negative stamp fields survive. It sets errno on overflow but does not clear it,
    // hence the reset.
    const auto number = [](const std::string& text, int base = 10) -> std::optional<uint64_t> {
        char* end = nullptr;
        errno = 0;
        const uint64_t value = std::strtoull(text.c_str(), &end, base);
        return !text.empty() && errno == 0 && *end == '\0' ? std::optional(value) : std::nullopt;
    };
    for (const std::string& line : summary) {
        const std::string rest = line.substr(std::min<size_t>(1, line.size()));
        const TStrings fields = Split(rest, "\t");
        // An empty line falls to the default case and is refused.
        switch (line.empty() ? '\0' : line[0]) {
            case 'M': set.MainSource = rest; break;
            case 'K': {
                const auto kind = number(rest);
                if (!kind || *kind > static_cast<uint64_t>(TMainFileKind::Library))
                    return std::nullopt;
                set.Kind = static_cast<TMainFileKind>(*kind);
                break;
            }
            case 'H': {
                const auto hash = number(rest, 16);
                if (!hash)
                    return std::nullopt;
                set.Hash = *hash;
                break;
            }
            case 'D':
                if (fields.size() != 2)
                    return std::nullopt;
                set.OutputDirectives[fields[0]] = fields[1];
                break;
            case 'I': {
                if (fields.size() != 11)
                    return std::nullopt;
                // Fields 2 to 6 are the stamp's numbers, field 7 the hexadecimal hash and field 0
                // the kind, which goes last, at index 6.
                std::optional<uint64_t> values[7];
                for (size_t index = 0; index < 5; ++index)
                    values[index] = number(fields[2 + index]);
                values[5] = number(fields[7], 16);
                values[6] = number(fields[0]);
                if (std::ranges::any_of(values, [](const auto& value) { return !value; }))
                    return std::nullopt;
                const auto value = [&](size_t index) { return values[index].value_or(0); };
                // The numbers are checked before the casts, so no value beyond the last enumerator
                // gets into the set.
                if (value(6) > static_cast<uint64_t>(TInput::TKind::AnyCase) || (fields[1] != "s" && fields[1] != "-"))
                    return std::nullopt;
                TInput input{.Kind = static_cast<TInput::TKind>(value(6)),
                             .Name = fields[8],
                             .Contents = value(5),
                             .Sought = fields[9],
                             .Found = fields[10]};
                if (fields[1] == "s")
                    input.Stamp = TFileStamp{.Size = static_cast<int64_t>(value(0)),
                                             .Modified = static_cast<int64_t>(value(1)),
                                             .Changed = static_cast<int64_t>(value(2)),
                                             .Device = value(3),
                                             .Inode = value(4)};
                set.Inputs.push_back(std::move(input));
                break;
            }
            default: return std::nullopt;
        }
    }
    if (set.MainSource.empty() || set.Inputs.empty())
        return std::nullopt;
    return set;
}

// A path that cannot be examined gives the default stamp, so a file missing both times compares as
// equal. Times are in nanoseconds: 3 s and 5 ns give 3000000005.
TFileStamp DiskStamp(const std::string& path) {
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return {};
    return {.Size = status.st_size,
            .Modified = status.st_mtim.tv_sec * NanosecondsPerSecond + status.st_mtim.tv_nsec,
            .Changed = status.st_ctim.tv_sec * NanosecondsPerSecond + status.st_ctim.tv_nsec,
            .Device = status.st_dev,
            .Inode = status.st_ino};
}

// An absent directive and one with an empty argument both give an empty string. The extension of
// "{$E dll}" is found under "EXTENSION".
std::string TSourceSet::OutputDirective(std::string_view name) const {
    const auto found = OutputDirectives.find(name);
    return found == OutputDirectives.end() ? std::string() : found->second;
}

}  // namespace ormic
