/*
 * Reads project groups kept as make files, and edits their text in place. The parser takes the
 * project names from the PROJECTS macro, then the file, commands and text position of each one's
 * rule. The updater gathers changes in a copy of that result; Update turns the copy into deletions
 * and insertions at the parsed positions, after which the text is parsed anew. Conversion to an
 * XML group uses the same parser.
 */
#include "tavrin/projects/groups/Workspace.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CodeManager.h"
#include "tavrin/projects/code/CodeUpdater.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/groups/GroupFormats.h"
#include "tavrin/projects/groups/MakefileScanner.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {
namespace {

// Offsets into the source text; End is the position just after the last character.
struct TSpan {
    int Start = 0, End = 0;
};

struct TProjectSymbol : TWorkspaceProject {
    /// Nothing for a project that is not in the text yet.
    std::optional<TSpan> Rule;
};

/// What a make file says, and where.
struct TWorkspace {
    // In the order of the macro, which may differ from the order of the rules in the text.
    std::vector<TProjectSymbol> Projects;
    TSpan Macro;
    // Where the scanner stopped; rules of new projects are inserted here.
    int EndPos = 0;

    // Ignores case; -1 when there is none.
    int IndexOf(std::string_view name) const {
        auto found = std::ranges::find_if(Projects, [=](const auto& project) { return SameText(project.Name, name); });
        return found == Projects.end() ? -1 : static_cast<int>(found - Projects.begin());
    }
};

// Leaves the scanner on the first token after the macro. From PROJECTS = App.exe "My Lib.dll"
// app.exe come two projects, App.exe and My Lib.dll: quotes hold a name with a blank together, and
// a repeated name is passed over.
void ParseProjectsMacro(TScanner& scanner, TWorkspace& workspace) {
    const bool found = scanner.ScanFindSymbol("PROJECTS");
    workspace.Macro.Start = scanner.GetTokenPos();
    if (!found || scanner.NextToken() != '=')
        throw EInvalidWorkspace("PROJECTS macro in project group file missing or incorrect");
    for (const auto& name : SplitOutsideQuotes(ReplaceStr(scanner.SkipToEOL(), "\t", " "), ' '))
        if (workspace.IndexOf(StripQuotes(name)) < 0)
            workspace.Projects.push_back({{.Name = StripQuotes(name)}});
    workspace.Macro.End = scanner.GetSourcePos();
    scanner.NextToken();
}

/// The target of the rule that starts at the token, if one does; the scanner then stands on its colon.
std::optional<std::string> ScanRuleName(TScanner& scanner) {
    const TToken token = scanner.Token();
    // A rule's name starts in the first column; an indented line is taken as a command.
    if (scanner.GetTokenCol() != 0 || (token != tk::Ident && token != tk::Number && token != tk::StringLiteral))
        return std::nullopt;
    // Blanks may stand between the name and its colon.
    scanner.SkipBlanksNoEOL();
    if (scanner.TextBetween(scanner.GetSourcePos(), scanner.GetSourcePos() + 1) != ":")
        return std::nullopt;
    std::string name = StripQuotes(TrimView(scanner.TokenText()));
    scanner.NextToken();
    return name;
}

/// The scanner has just been started.
TWorkspace ParseMakeSource(TScanner& scanner, std::string_view fileName) {
    TWorkspace workspace;
    ParseProjectsMacro(scanner, workspace);
    // The project whose rule is being read. It is null before the first rule and within the rule
    // of a target that the macro does not list, so the lines there are passed over.
    for (TProjectSymbol* current = nullptr; scanner.Token() != tk::EndOfFile; scanner.NextToken()) {
        const int start = scanner.GetLineStartPos();
        if (auto name = ScanRuleName(scanner)) {
            const int index = workspace.IndexOf(*name);
            current = index < 0 ? nullptr : &workspace.Projects[index];
            const std::string file = StripQuotes(Trim(scanner.SkipToEOL()));
            scanner.SkipToNextLine();
            // The whole entry is replaced, so the name takes the spelling of the rule, and the
            // commands start empty.
            if (current)
                *current = {{*name, FindPathIgnoringCase(QualifyPath(fileName, file))},
                            TSpan{start, scanner.GetSourcePos()}};
            continue;
        }
        scanner.SkipToNextLine();
        // Commands are kept as whole lines with their breaks, and the rule's span grows along with
        // them. Rule has a value here, since it was set together with the current project.
        if (current) {
            current->Commands += scanner.TextBetween(start, scanner.GetSourcePos());
            current->Rule->End = scanner.GetSourcePos();
        }
    }
    workspace.EndPos = scanner.GetSourcePos();
    // From here on, every parsed project has a rule. Update relies on this when it reads the spans
    // without a check.
    for (const auto& project : workspace.Projects)
        if (!project.Rule)
            throw EInvalidWorkspace(Format("Rule for project \"%s\" is not specified", project.Name));
    return workspace;
}

// Breaks the line before a name that would pass the margin, though never before the first name.
// With a margin of 20, "PROJECTS = A.exe" has 16 characters; " Bcd.exe" would make it 24, so it
// goes on a new line after a backslash. The text ends without a line break.
std::string MacroText(const std::vector<TProjectSymbol>& projects, int rightMargin) {
    constexpr int LeastMargin = 15;
    const size_t margin = std::max(rightMargin, LeastMargin);
    std::string text, line = "PROJECTS =";
    for (const auto& project : projects) {
        const std::string name = " " + QuoteFileName(project.Name);
        if (line.size() + name.size() > margin && &project != &projects.front())
            text += std::exchange(line, " ") + " \\\r\n";
        line += name;
    }
    return text + line;
}

// The path is relative to the folder of the given workspace name. Trimming the commands keeps
// blank lines from piling up as a rule is read and written again; the first command gets an indent
// of two, later ones keep theirs.
std::string RuleText(const TWorkspaceProject& project, std::string_view workspaceFileName) {
    return Format("%s: %s\r\n  %s\r\n\r\n", QuoteFileName(project.Name),
                  StoredPath(ExtractRelativePath(ExtractFileDir(workspaceFileName), project.FileName)),
                  Trim(project.Commands));
}

class TWorkspaceManager : public TCodeManager {
public:
    explicit TWorkspaceManager(const Ref<IModule>& module) : TCodeManager(module) {
        RegisterScanner(FScanner);
        RegisterSource(module->GetSource(), [this, source = module->GetSource()] {
            FParsed = ParseMakeSource(FScanner, source->GetFileName());
            return TParseResult();
        });
    }

    // The reference leads to FParsed itself, so a later parse changes what it shows.
    const TWorkspace& Parsed() {
        Validate();
        return FParsed;
    }

private:
    TMakefileScanner FScanner;
    TWorkspace FParsed;
};

// Changes go into FEdited first, and queries see them there. Outside BeginUpdate and EndUpdate
// each change reaches the text at once; between them, the changes wait and are written together.
class TWorkSpaceUpdater : public TCodeUpdater, public IWorkspaceUpdater {
public:
    explicit TWorkSpaceUpdater(const Ref<IModule>& module)
        : TCodeUpdater(module->GetSource()), FSource(module->GetSource()), FManager(New<TWorkspaceManager>(module)) {}

    void Modified() override {
        // The text counts from now on, so changes not yet written are dropped.
        FEdited.reset();
        FManager->Modified();
    }
    bool SourceIsValid() override { return FManager->SourceIsValid(); }
    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override {
        // Calls may be nested, and the outermost one writes. A call without a BeginUpdate does
        // nothing.
        if (FUpdateCount > 0 && --FUpdateCount == 0)
            Update();
    }

    std::vector<TWorkspaceProject> GetProjects() override {
        const auto& projects = Current().Projects;
        // Copies just the base part of each entry, leaving the text positions behind.
        return {projects.begin(), projects.end()};
    }
    int GetProjectIndex(std::string_view name) override {
        const int index = Current().IndexOf(name);
        // The second try drops the extension, so "App.exe" also finds a project listed as "App".
        return index >= 0 ? index : Current().IndexOf(ChangeFileExt(name, ""));
    }

    void AddProject(TWorkspaceProject project) override {
        if (Current().IndexOf(project.Name) >= 0)
            throw EInvalidWorkspace(Format("Cannot add duplicate project, \"%s\"", project.Name));
        // Has no rule yet, which tells Update to write one at the end of the text.
        Edited().push_back({std::move(project)});
        Update();
    }
    void RemoveProject(std::string_view name) override {
        if (const int index = GetProjectIndex(name); index >= 0) {
            Edited().erase(Edited().begin() + index);
            Update();
        }
    }
    void RenameProject(std::string_view oldName, std::string_view newName, std::string_view newFileName) override {
        if (const int index = GetProjectIndex(oldName); index >= 0) {
            // The rule's span is kept, so the renamed project is written back where it stood.
            Edited()[index].Name = newName;
            Edited()[index].FileName = newFileName;
            Update();
        }
    }
    void SetProjectIndex(int oldIndex, int newIndex) override {
        if (std::min(oldIndex, newIndex) < 0 || std::max(oldIndex, newIndex) >= std::ssize(Current().Projects))
            return;
        auto& projects = Edited();
        const TProjectSymbol moved = projects[oldIndex];
        projects.erase(projects.begin() + oldIndex);
        // The new index is the final place, counted after the removal: in A, B, C, moving 0 to 2
        // leaves B, C, and inserting at 2 gives B, C, A.
        projects.insert(projects.begin() + newIndex, moved);
        Update();
    }
    void RenameWorkspace(std::string_view newFileName) override {
        // Called to make the copy, without which Update would return at once. The rules hold paths
        // relative to the workspace, so all of them are written again for the new name.
        Edited();
        FNewFileName = newFileName;
        Update();
    }

private:
    const TWorkspace& Current() { return FEdited ? *FEdited : FManager->Parsed(); }
    std::vector<TProjectSymbol>& Edited() {
        // The copy is made at the first change and serves until Modified drops it.
        if (!FEdited)
            FEdited = FManager->Parsed();
        return FEdited->Projects;
    }
    void Update();

    Ref<ISource> FSource;
    Ref<TWorkspaceManager> FManager;
    /// These two hold the changes that are not in the text yet.
    std::optional<TWorkspace> FEdited;
    std::optional<std::string> FNewFileName;
    int FUpdateCount = 0;
};

// All positions used here come from the last parse, before any of these changes, and hold until
// CommitUpdates.
void TWorkSpaceUpdater::Update() {
    if (FUpdateCount > 0 || !FEdited)
        return;
    const TWorkspace& old = FManager->Parsed();
    // The new name serves for one update and is cleared as it is taken.
    const std::string fileName = std::exchange(FNewFileName, {}).value_or(FSource->GetFileName());
    Delete(old.Macro.Start, old.Macro.End);
    Add(old.Macro.Start, MacroText(FEdited->Projects, FSource->GetRightMargin()), TAddType::First);
    // All old rules go, and the loop below writes back those still listed; a removed project is
    // simply not written again.
    for (const auto& project : old.Projects)
        Delete(project.Rule->Start, project.Rule->End);

    // A rule that reaches the end counts as well: it is written again with a line break at its
    // end, or, if removed, leaves the text ending where its line began.
    bool endsInLineBreak =
        FSource->GetReader()->GetText(old.EndPos - 1, 1) == "\n" ||
        std::ranges::any_of(old.Projects, [&](const auto& each) { return each.Rule->End == old.EndPos; });
    for (const auto& project : FEdited->Projects) {
        // The exchange makes sure that the missing line break is added once, before the first new
        // rule.
        if (!project.Rule && !std::exchange(endsInLineBreak, true))
            Add(old.EndPos, CRLF, TAddType::Last);
        // A rule that existed returns to its old place, so moving a project changes its order in
        // the macro alone.
        Add(project.Rule ? project.Rule->Start : old.EndPos, RuleText(project, fileName), TAddType::Last);
    }
    // Drops FEdited and marks the parsed result as out of date, so neither may be read after this.
    Modified();
    CommitUpdates();
}

}  // namespace

Ref<IWorkspaceUpdater> CreateWorkspaceUpdater(const Ref<IModule>& module) {
    return New<TWorkSpaceUpdater>(module);
}

Ref<IXMLDocument> ConvertLegacyProjectGroup(std::string_view fileName) {
    return ConvertLegacyProjectGroup(
        fileName, ReadDocumentStream(*TDefaultFileSystem().GetFileStream(fileName, TOpenMode::Read), fileName));
}

// Throws EInvalidWorkspace when the text has no proper PROJECTS macro or lacks a project's rule.
// Names and files are carried over; the commands of the rules are not.
Ref<IXMLDocument> ConvertLegacyProjectGroup(std::string_view fileName, std::string text) {
    TMakefileScanner scanner;
    scanner.StartScannerString(std::move(text));
    std::vector<TGroupTarget> targets;
    // The loop keeps the whole temporary workspace alive, not just its list, so the projects stay
    // valid until it ends.
    for (const auto& project : ParseMakeSource(scanner, fileName).Projects)
        targets.push_back({project.Name, project.FileName});

    auto doc = CreateXmlProjectFile(sDefaultPersonality, {});
    WriteXmlGroupProjects(GetPersonalityNode(doc, sDefaultPersonality, true), fileName, targets);
    return doc;
}

}  // namespace tavrin
