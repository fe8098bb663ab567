/*
 * Turns a project's file entries into the text that names them in its source, and turns such text
 * back into entries. Writing goes through ClauseItem for clause items and ResourceDirectives for
 * the rest, and both take their literals from Quoted, which makes paths relative to the source
 * file. Reading starts at ReadDirective, which strips the comment's marks and hands the inside to
 * a scanner, whose literals ProjectExpandFileName makes absolute again. The two directions mirror
 * each other, so a change to a written form needs the same change in its reader. Path results are
 * cached by folder in function statics that all instances and threads share.
 */
#include "pellam/source-model/project/EntryText.h"

#include <map>
#include <mutex>

#include "base/Files.h"
#include "base/FolderListings.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/source-model/parsing/Headings.h"
#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

// Stands in the text for an empty DesignClass: DirectiveOf writes it where the class is empty, and
// ReadFormOfResource turns it back into an empty one.
constexpr std::string_view PlainForm = "TForm";

Ref<tavrin::IContainerCreator> DefaultContainer(std::string_view fileName, tavrin::ICustomProject* project) {
    return tavrin::ContainerManager().GetDefaultContainer(fileName, project ? project->GetPersonality() : "");
}

// Stops at the first token that is no literal and leaves the scanner there, so the caller can read
// on. The comma is optional: `'a.res' 'a.rc'` and `'a.txt', 'b.txt'` both give two values.
TStrings ReadLiterals(TPascalScanner& scanner) {
    TStrings values;
    while (scanner.Token() == tk::StringLiteral) {
        values.push_back(LiteralToString(scanner.TokenText()));
        scanner.NextToken();
        scanner.Accept(',');
    }
    return values;
}

/// `Form1:TFrame(Unit1)`, where the unit may be left out.
bool ReadFormOfResource(TPascalScanner& scanner, TUsesInfo& info) {
    const auto form = ReadDottedName(scanner);
    const auto designClass = form && scanner.Accept(':') ? ReadDottedName(scanner) : std::nullopt;
    if (!designClass)
        return false;
    info.FormName = *form;
    info.DesignClass = SameText(*designClass, PlainForm) ? "" : *designClass;
    if (!scanner.Accept('('))
        return true;
    info.UnitName = ReadDottedName(scanner).value_or("");
    return !info.UnitName.empty() && scanner.Accept(')');
}

/// What a function of a base file and a file name makes of the name, kept for each folder: the units of a program lie
/// in few folders, and the file's name is put to what its folder made. A name that a macro or a backslash may change
/// is passed whole. One for every thread, under a lock, not one of each thread's own: a thread's first touch of its own
/// in a loaded library waits for the loader, which a worker that maps a package holds.
class TByFolder {
public:
    // Only the folder goes through `make`, with a one-letter file name as a probe. For a relative
    // path from /p/App.dpr to /p/src/Main.pas, the probe /p/src/a gives src/a, the prefix src/ is
    // kept, and the answer is src/Main.pas. So `make` may depend on nothing but its two arguments.
    template <typename F>
    std::string operator()(const std::string& base, std::string_view fileName, const F& make) {
        const std::string folder = ExtractFilePath(fileName);
        const std::string_view name = fileName.substr(folder.size());
        if (folder.empty() || name.empty() || name == "." || name == ".." || name.find_first_of("$%\\") != name.npos ||
            folder.find_first_of("$%") != folder.npos)
            return make(base, fileName);
        {
            // Held for the lookup alone, so `make` runs unlocked. Two threads may then work out
            // the same folder; the emplace below keeps the first result.
            const std::lock_guard lock(FMutex);
            if (const auto at = FKnown.find(folder); FBase == base && at != FKnown.end())
                return at->second + std::string(name);
        }
        std::string probe = make(base, folder + "a");
        // The probe's name did not come through unchanged at the end, so no prefix can be cut from
        // it, and the real name is converted whole.
        if (!probe.ends_with('a'))
            return make(base, fileName);
        probe.pop_back();
        const std::lock_guard lock(FMutex);
        // The prefixes hold for one base at a time, so another base empties the map. The size
        // check bounds it within one base.
        if (FBase != base || FKnown.size() > 10'000) {
            FBase = base;
            FKnown.clear();
        }
        return FKnown.emplace(folder, std::move(probe)).first->second + std::string(name);
    }

private:
    std::mutex FMutex;
    std::string FBase;
    std::map<std::string, std::string, std::less<>> FKnown;
};

}  // namespace

std::string TEntryText::ExpandedFileName(std::string_view fileName) const {
    // Apart from the one in Quoted, since the same base and folder give a different prefix there.
    static TByFolder expanded;
    return expanded(FSourceFileName, ExpandRootMacro(fileName), [](std::string_view base, std::string_view name) {
        return ExpandFileName(name, ExtractFilePath(base));
    });
}

std::string TEntryText::ProjectExpandFileName(std::string_view fileName, TFolderListings* folders) const {
    const std::string path = ExpandedFileName(fileName);
    return folders ? folders->FindPathIgnoringCase(path) : FindPathIgnoringCase(path);
}

std::string TEntryText::Quoted(std::string_view fileName) const {
    static TByFolder relative;
    return StringToLiteral(
        StoredPath(relative(FSourceFileName, fileName, [](std::string_view base, std::string_view name) {
            return MakeRelativePath(base, name);
        })));
}

std::string TEntryText::ClauseItem(const TUsesEntry& entry, std::string_view quoted) const {
    std::string text = entry.ModuleName();
    // The file is left out where the entry was found on the search path or is of a kind that is
    // named by its unit alone.
    if (!entry.FileName().empty() && !entry.FoundOnSearchPath && entry.UsesFormType != TUsesFormType::Unit &&
        entry.UsesFormType != TUsesFormType::PackageImport)
        text += Concat({" in ", quoted.empty() ? Quoted(entry.FileName()) : quoted});
    if (!entry.FormName.empty())
        text += entry.DesignClass.empty() ? Format(" {%s}", entry.FormName)
                                          : Format(" {%s: %s}", entry.FormName, entry.DesignClass);
    for (const auto& coClass : entry.CoClasses)
        text += Format(" {%s: CoClass}", coClass);
    for (const auto& file : entry.AdditionalFiles)
        text += Format(" {*%s}", ExtractFileExt(file));
    return text;
}

TStrings TEntryText::ResourceDirectives(const TFileEntries& entries) const {
    TStrings lines;
    for (const auto& entry : entries) {
        const std::string line = DirectiveOf(*entry);
        if (line.empty())
            continue;
        // The first closing brace or line break must be the last character. In `{$R 'a}b.res'}`
        // the brace at index 6 gives 7, not the length 14, so it throws.
        if (line.find_first_of("}\r\n") + 1 != line.size())  // It would end the directive.
            throw EModuleError(
                Format("The name of \"%s\" cannot be written in the project's source", entry->FileName()));
        lines.push_back(line);
    }
    // Written once, however many such entries there are.
    if (std::ranges::any_of(entries, [](const auto& entry) { return bool(Supports<IResourceItemEntry>(entry)); }))
        lines.emplace_back(ResourceItemsDirective);
    return lines;
}

std::string TEntryText::DirectiveOf(const TCustomFileEntry& entry) const {
    switch (KindOf(entry)) {
        case TUsesFormType::FormResource: {
            const auto& form = dynamic_cast<const TUsesEntry&>(entry);
            return Format("{$R %s %s:%s%s}", Quoted(form.FileName()), form.FormName,
                          form.DesignClass.empty() ? PlainForm : form.DesignClass,
                          form.ModuleName().empty() ? "" : "(" + form.ModuleName() + ")");
        }
        case TUsesFormType::Rc:
            // The resource comes first and its source second; ReadResourceDirective relies on that
            // order, taking the last literal as the entry's file.
            return Format("{$R %s %s}", StringToLiteral(ExtractFileStem(entry.FileName()) + ".res"),
                          Quoted(entry.FileName()));
        case TUsesFormType::Res: return Format("{$R %s}", Quoted(entry.FileName()));
        case TUsesFormType::TypeLib:
        case TUsesFormType::Custom: return ContainerDirective(entry);
        default: return {};
    }
}

std::string TEntryText::ContainerDirective(const TCustomFileEntry& entry) const {
    // An empty name still means that a resource is built: the file is then written twice, because
    // the reader takes a container's resource only from two literals. This precedes the next
    // check, so it is written even where a project file lists the files.
    if (const auto output = BuiltResourceName(entry.FileName()))
        return Format("{$R %s %s}", Quoted(output->empty() ? entry.FileName() : *output), Quoted(entry.FileName()));
    if (KeepsFilesElsewhere() || IsRequiresItem(entry))
        return {};
    std::string files = Quoted(entry.FileName());
    if (const auto* uses = dynamic_cast<const TUsesEntry*>(&entry))
        for (const auto& further : uses->CoClasses)
            files += ", " + Quoted(further);
    return Format("{%%%s %s}", entry.ContainerId.empty() ? "File" : entry.ContainerId, files);
}

Ref<TCustomFileEntry> TEntryText::ReadDirective(std::string_view comment) const {
    // Drops the prefix and the closing brace: `{%File 'a.txt'}` with prefix 2 leaves `File
    // 'a.txt'`.
    const auto after = [comment](size_t prefix) { return comment.substr(prefix, comment.size() - prefix - 1); };
    if (StartsText(comment, "{$R "))
        return ReadResourceDirective(after(3));
    return comment.starts_with("{%") ? ReadContainerComment(after(2)) : nullptr;
}

Ref<TCustomFileEntry> TEntryText::ReadResourceDirective(std::string_view text) const {
    TPascalScanner scanner;
    scanner.StartScannerString(std::string(text));
    const TStrings files = ReadLiterals(scanner);
    if (files.empty() || files.size() > 2 || ContainsStr(files.front(), "*"))
        return {};

    // With one literal, front and back are the same; with two, the last is the source file and the
    // first what is built from it.
    TUsesInfo info{.FileName = ProjectExpandFileName(files.back()), .UsesFormType = GetUsesFormType(files.back())};
    if (info.UsesFormType == TUsesFormType::FormResource && files.size() == 1) {
        // The scanner still stands after the literal, where the form's name begins.
        if (!ReadFormOfResource(scanner, info))
            return {};
    } else if (info.UsesFormType == TUsesFormType::Rc && files.size() == 2) {
        info.UnitName = ExtractFileName(info.FileName);
        // For this kind FormName holds the resource's literal as written, not a form.
        info.FormName = files.front();
        info.ContainerId = "RC";
    } else if (const auto id = ResourceContainerId(info.FileName); id && files.size() == 2) {
        return NewFileEntry(info.FileName, *id);
    } else if (info.UsesFormType == TUsesFormType::Res && files.size() == 1) {
        info.UnitName = ExtractFileName(info.FileName);
    } else {
        return {};
    }
    return New<TUsesEntry>(std::move(info), FProject);
}

Ref<TCustomFileEntry> TEntryText::ReadContainerComment(std::string_view text) const {
    TPascalScanner scanner;
    scanner.StartScannerString(std::string(text));
    const auto id = ReadDottedName(scanner);
    TStrings files = id ? ReadLiterals(scanner) : TStrings{};
    if (files.empty())
        return {};
    for (auto& file : files)
        file = ProjectExpandFileName(file);
    // A single file goes to its container; several make one custom entry, with the first as its
    // file and the rest in CoClasses.
    if (files.size() == 1)
        return NewFileEntry(files.front(), *id);
    return New<TUsesEntry>(TUsesInfo{.FileName = files.front(),
                                     .UnitName = ExtractFileName(files.front()),
                                     .UsesFormType = TUsesFormType::Custom,
                                     .CoClasses = {files.begin() + 1, files.end()},
                                     .ContainerId = *id},
                           FProject);
}

Ref<TCustomFileEntry> TEntryText::NewFileEntry(std::string_view fileName, std::string_view containerId) const {
    return tavrin::ContainerManager().CreateFileEntry(fileName, containerId, FProject);
}

bool TEntryText::IsRequiresItem(const TCustomFileEntry& entry) const {
    return KindOf(entry) == TUsesFormType::PackageImport ||
           (entry.ContainerId != "File" && tavrin::GetContainerInterface<tavrin::IRequiresItem>(entry));
}

std::optional<std::string> TEntryText::ResourceContainerId(std::string_view fileName) const {
    auto creator = DefaultContainer(fileName, FProject);
    return Supports<tavrin::IResourceContainer>(creator) ? std::optional(creator->GetContainerId()) : std::nullopt;
}

std::optional<std::string> TEntryText::BuiltResourceName(std::string_view fileName) const {
    auto builder = Supports<tavrin::IResourceContainer>(DefaultContainer(fileName, FProject));
    // No value means that nothing is built from the file, which callers must tell apart from an
    // empty name.
    if (!builder || !builder->BuildsResource(fileName, FProject))
        return std::nullopt;
    return builder->GetOutputFileName(fileName);
}

}  // namespace pellam
