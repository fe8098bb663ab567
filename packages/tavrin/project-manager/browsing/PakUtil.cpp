/*
 * Drives the browse dialogs that take file names in one edit and keep a search path in another.
 * Validate resolves the typed names to files, writes full names back and then has TDirList extend
 * the search path; OpenButtonClick fills the names from a file dialog and updates the path at
 * once. FPathUpToDate tells whether the path still matches the names. Personalities can register
 * their own directors, and the standard ones serve where none is registered.
 */
#include "tavrin/project-manager/browsing/PakUtil.h"

#include <QLineEdit>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/browsing/DirList.h"
#include "tavrin/project-manager/nodes/ProjectContainer.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

using TDirectors = std::multimap<std::string, TBrowseFileDirectorClass, TLessText>;

TDirectors UnitDirectors, PackageDirectors;
std::string LastDirectory;

/// The user would not save an unnamed unit.
struct ESaveDeclined : EAbort {};

struct TToken {
    std::string Name;
    /// With its quotes.
    std::string_view Source;
};

// Splits the text at its quotes. `"a b" "c"` gives a b and c, while text without a quote is one
// name, spaces included. A quote that is never closed runs to the end, and blank names are
// dropped. Source points into the text passed in, which must outlive the tokens wherever Source is
// used.
std::vector<TToken> Tokens(std::string_view text) {
    std::vector<TToken> tokens;
    while (!text.empty()) {
        const size_t open = text.find('"');
        const size_t close = open == text.npos ? open : text.find('"', open + 1);
        const size_t start = open == text.npos ? 0 : open, end = close == text.npos ? text.size() : close + 1;
        const std::string_view source = text.substr(start, end - start);
        if (std::string name = Trim(ReplaceStr(source, "\"", "")); !name.empty())
            tokens.push_back({std::move(name), source});
        text.remove_prefix(end);
    }
    return tokens;
}

std::string WithExtension(const std::string& fileName, std::string_view extension) {
    return ExtractFileExt(fileName).empty() ? Concat({fileName, extension}) : fileName;
}

// Entries with equal keys stand in the order they were added. This removes the oldest, which is
// the one that FindDirector answers, and the next takes its place.
void RemoveDirector(TDirectors& directors, std::string_view personality) {
    if (auto [first, last] = directors.equal_range(personality); first != last)
        directors.erase(first);
}

TBrowseFileDirectorClass FindDirector(const TDirectors& directors, TBrowseFileDirectorClass standard) {
    auto [first, last] = directors.equal_range(PersonalityServices()->GetCurrentPersonality());
    return first != last ? first->second : standard;
}

}  // namespace

// The counterpart of Tokens: one name stays bare, even with spaces, and two become `"a.pas"
// "b.pas"`.
std::string MakeStringFromList(const TStrings& fileNames) {
    return fileNames.size() > 1 ? Concat({"\"", Join(fileNames, "\" \""), "\""}) : Join(fileNames, "");
}

TStrings ListFilesString(std::string_view text) {
    TStrings names;
    for (auto& token : Tokens(text))
        names.push_back(std::move(token.Name));
    return names;
}

// The two edits

void TBrowseFileDirector::Initialize(QLineEdit& editFileName, QLineEdit& editSearchPath, std::string_view searchPath) {
    FEditFileName = &editFileName;
    FEditSearchPath = &editSearchPath;
    SetText(FEditSearchPath, searchPath);
    FPathUpToDate = false;
}

void TBrowseFileDirector::SetFilePath(std::string_view path) {
    if (std::exchange(FFilePath, path) != path)
        FPathUpToDate = false;
}

TStrings TBrowseFileDirector::FileNames() const {
    return ListFilesString(Text(FEditFileName));
}

void TBrowseFileDirector::HighlightFile(size_t index) {
    FEditFileName->setFocus();
    const std::string text = Text(FEditFileName);
    const auto tokens = Tokens(text);
    if (tokens.empty())
        return;
    // The index is clamped because the edit may hold fewer names than the caller counts. The
    // selection is measured in QString characters and the token in bytes, so the text before it is
    // converted to get its length: an é takes two bytes in UTF-8 but one character.
    const std::string_view token = tokens[std::min(index, tokens.size() - 1)].Source;
    FEditFileName->setSelection(static_cast<int>(ToQt(text.substr(0, token.data() - text.data())).size()),
                                static_cast<int>(ToQt(token).size()));
}

TDirList TBrowseFileDirector::MakeDirList() const {
    auto project = Supports<ICustomProject>(FProject);
    TDirList list(FFilePath, Text(FEditSearchPath), project ? project->GetProjectProperties() : TNameValueHash{});
    if (FSearchModules)
        list.EnableModuleSearch(GetDefaultExtensions().front());
    return list;
}

// One list serves all the names, so a later file is checked against directories added for earlier
// ones. When a name throws, `blame` highlights it, the additions made before it stay in the edit,
// and FPathUpToDate stays false, so the next validation tries again.
void TBrowseFileDirector::UpdateSearchPath() {
    FPathUpToDate = false;
    TDirList list = MakeDirList();
    const TStrings names = FileNames();
    for (size_t index = 0; index < names.size(); ++index) {
        TFinally blame([&] { HighlightFile(index); });
        list.IncludePathOfFile(Candidates(names[index]).front());
        blame.Dismiss();
        if (list.DirList() != Text(FEditSearchPath))
            SetText(FEditSearchPath, list.DirList());
    }
    FPathUpToDate = true;
}

// Validating

bool TBrowseFileDirector::Validate() {
    try {
        ValidateFileNames();
        return true;
    } catch (const ESaveDeclined&) {
        return false;
    }
}

void TBrowseFileDirector::ValidateFileNames() {
    TStrings names = FileNames();
    // An empty edit is checked as one empty name instead of passing for want of names.
    if (names.empty())
        names.emplace_back();
    const auto kinds = Service<IUsesFormTypes>();
    for (size_t index = 0; index < names.size(); ++index) {
        if (kinds && kinds->GetUsesFormType(WithExtension(names[index], UnitSourceExt())) == TUsesFormType::Rc)
            continue;
        TFinally blame([&] { HighlightFile(index); });
        const std::string found = ValidateFileName(names[index]);
        blame.Dismiss();
        // The edit is rewritten as soon as a name changes, so names resolved before a later
        // failure stay resolved. A changed name may need another directory, hence the path is
        // marked out of date.
        if (std::exchange(names[index], found) != found) {
            SetText(FEditFileName, MakeStringFromList(names));
            FPathUpToDate = false;
        }
    }
    if (!FPathUpToDate)
        UpdateSearchPath();
}

// With default extensions {".x", ".y"}, "a" gives "a.x" and "a.y" in that order; a name with an
// extension stands alone.
TStrings TBrowseFileDirector::Candidates(const std::string& fileName) const {
    if (!ExtractFileExt(fileName).empty())
        return {fileName};
    TStrings candidates = GetDefaultExtensions();
    for (auto& candidate : candidates)
        candidate.insert(0, fileName);
    return candidates;
}

// A name without a directory is searched for along the path, while one with a directory counts
// from FFilePath. The first candidate found wins, and the error names the first one tried.
std::string TBrowseFileDirector::ValidateFileName(const std::string& fileName) const {
    ValidateIdent(ExtractModuleName(fileName), true);
    const TStrings candidates = Candidates(FMustSaveUnnamedModules ? SaveIfUnnamed(fileName) : fileName);
    const TDirList list = MakeDirList();
    for (const auto& candidate : candidates) {
        const bool bare = ExtractFilePath(candidate).empty();
        const std::string found = bare ? list.SearchForFile(candidate) : ExpandFileName(candidate, FFilePath);
        if (list.LookForFile(found))
            return found;
    }
    throw ENonAIRException(Format("File %s not found", candidates.front()));
}

/// Answers the name that the file has then.
std::string TBrowseFileDirector::SaveIfUnnamed(const std::string& fileName) const {
    for (const auto& directory : {FFilePath, StartupDir}) {
        // Held weakly and tested again below, since the module may be gone once the question has
        // been answered and the save has run.
        const TWeak module = FindDocModule(ExpandFileName(Candidates(fileName).front(), directory));
        if (!module || !module->IsUnnamed)
            continue;
        const std::string question =
            Format("%s must be saved before adding to a package.  Save now?", ExtractFileName(module->GetFileName()));
        if (MessageDlg(question, TMsgDlgType::Confirmation, Yes | No | Cancel) == Yes)
            module->Save(false, true);
        // No, Cancel and a save that left the module unnamed all end here, and Validate then
        // answers false.
        if (!module || module->IsUnnamed)
            throw ESaveDeclined();
        return module->GetFileName();
    }
    return fileName;
}

void TBrowseFileDirector::ValidateFileExt(std::string_view extension) const {
    const TStrings valid = GetDefaultExtensions();
    if (extension.empty() || IndexText(extension, valid) >= 0)
        return;
    // Needs at least one default extension. With {".x", ".y", ".z"} the message reads ".x, .y or
    // .z", and with a single one just that.
    const std::string others = Join(std::span(valid).first(valid.size() - 1), ", ");
    throw ENonAIRException(Format("File extension %s is not valid.  Expecting %s", extension,
                                  others.empty() ? valid.back() : Format("%s or %s", others, valid.back())));
}

// Browsing

bool TBrowseFileDirector::OpenButtonClick() {
    TFileDialog dialog;
    InitializeOpenDialog(dialog);
    const TStrings files = dialog.OpenMany();
    if (files.empty())
        return false;
    LastDirectory = ExtractFileDir(files.front());
    SetText(FEditFileName, MakeStringFromList(files));
    FEditFileName->selectAll();
    FEditFileName->setFocus();
    UpdateSearchPath();
    return true;
}

// What is typed in the edit takes precedence, as a file or else as a directory; then comes the
// directory passed in, and last that of the active project.
void TBrowseFileDirector::SetDialogStart(TFileDialog& dialog, std::string_view directory) const {
    const std::string typed = ExpandFileName(Text(FEditFileName), FFilePath);
    if (FileExists(typed))
        dialog.FileName = typed;
    else if (DirectoryExists(typed))
        dialog.InitialDir = typed;
    else if (DirectoryExists(directory))
        dialog.InitialDir = directory;
    else if (TDocModule* project = ActiveProjectModule())
        dialog.InitialDir = ExtractFileDir(project->GetFileName());
}

TStrings TBrowsePackageFileDirector::GetDefaultExtensions() const {
    auto project = MainProjectGroup().GetActiveProject();
    return {PackageImportExt(project ? project->GetCurrentPlatform() : "")};
}

void TBrowsePackageFileDirector::InitializeOpenDialog(TFileDialog& dialog) const {
    dialog.Title = "Package file name";
    dialog.DefaultExt = GetDefaultExtensions().front();
    dialog.Filter = Format("Compiled package (*%s)|*%0:s|%1:s", dialog.DefaultExt, AnyFileFilter);
    SetDialogStart(dialog, {});
}

// Open units count as files here even when they are not on disk, so unnamed ones must be saved
// before they are added.
TBrowseUnitFileDirector::TBrowseUnitFileDirector(const Ref<IProject>& project) {
    FMustSaveUnnamedModules = true;
    FSearchModules = true;
    FProject = project;
}

void TBrowseUnitFileDirector::InitializeOpenDialog(TFileDialog& dialog) const {
    dialog.Title = "Unit file name";
    dialog.DefaultExt = ".pas";
    dialog.Filter = Concat({"Sarvik unit (*.pas)|*.pas|", AnyFileFilter});
    SetDialogStart(dialog, LastDirectory);
}

// The personalities' directors

void AddBrowseUnitFileDirector(std::string_view personality, TBrowseFileDirectorClass director) {
    UnitDirectors.emplace(personality, std::move(director));
}

void RemoveBrowseUnitFileDirector(std::string_view personality) {
    RemoveDirector(UnitDirectors, personality);
}

// Answers a factory, not a director, for the personality that is current at the time of the call.
TBrowseFileDirectorClass GetBrowseUnitFileDirector() {
    return FindDirector(UnitDirectors,
                        [](const auto& project) { return std::make_unique<TBrowseUnitFileDirector>(project); });
}

void AddBrowsePackageFileDirector(std::string_view personality, TBrowseFileDirectorClass director) {
    PackageDirectors.emplace(personality, std::move(director));
}

void RemoveBrowsePackageFileDirector(std::string_view personality) {
    RemoveDirector(PackageDirectors, personality);
}

TBrowseFileDirectorClass GetBrowsePackageFileDirector() {
    return FindDirector(PackageDirectors, [](const auto&) { return std::make_unique<TBrowsePackageFileDirector>(); });
}

void DonePakUtil() {
    UnitDirectors.clear();
    PackageDirectors.clear();
    LastDirectory.clear();
}

}  // namespace tavrin
