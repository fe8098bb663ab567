#include "pellam/source-model/project/ProjectCodeManager.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/source-model/PasMgr.h"
#include "pellam/source-model/project/MainBlockParser.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

constexpr int ModuleHeaderHelp = 5100, ContainsHelp = 5203, RequiresHelp = 5204, DirectiveHelp = 5205;
constexpr std::string_view UnitSearchPathOption = "ORMIC_UnitSearchPath";
constexpr std::string_view ApplicationWord = "Application";
/// From this size on, a change of a program's source or a package's is read aside, a pause after it: a parse of its
/// thousands of units takes the main thread some milliseconds.
constexpr int64_t ReadAheadAfterChangeSize = int64_t{128} << 10;
constexpr TMilliseconds ReadAheadPause{100};

/// Whether a comment may name a file of the project: {$R file} or {%kind file}. Every comment of a large source is
/// asked, so this looks at its first bytes only.
bool MayNameAFile(std::string_view comment) {
    return comment.starts_with("{%") ||
           (comment.size() > 3 && comment[1] == '$' && AsciiLower(comment[2]) == 'r' && comment[3] == ' ');
}

/// Whether a program's parse lets the comment go: it is no directive, names no file and is no {CORBA}.
bool IsPlainComment(std::string_view comment) {
    return comment.size() < 2 || (comment[1] != '$' && comment[1] != '%' && AsciiLower(comment[1]) != 'c');
}

/// Whether a package's directive block lets the comment go: it names no file and sets no option.
bool IsNoPackageDirective(std::string_view comment) {
    return !MayNameAFile(comment) && !IsOptionDirective(comment);
}

/// Takes what a comment after a unit's name says of its form. Any other comment is the user's.
bool ReadItemComment(std::string_view comment, TUsesInfo& info) {
    if (!comment.starts_with('{') || info.FileName.empty())
        return false;
    const std::string_view text = TrimView(comment.substr(1, comment.size() - 2));
    if (comment.starts_with("{*.") && text.size() > 2) {
        info.AdditionalFiles.push_back(ChangeFileExt(info.FileName, text.substr(1)));
        return true;
    }
    TStrings parts = Split(text, ":");
    std::ranges::transform(parts, parts.begin(), Trim);
    if (parts.size() > 2 || !std::ranges::all_of(parts, [](const auto& part) { return IsValidIdent(part, true); }))
        return false;
    parts.resize(2);
    if (parts[1] == "CoClass")
        info.CoClasses.push_back(parts[0]);
    else if (info.FormName.empty() && info.CoClasses.empty())
        std::tie(info.FormName, info.DesignClass) = std::tie(parts[0], parts[1]);
    else
        return false;
    return true;
}

/// Whether the item is no more than the reading thread took it for as it made its entry ahead: a unit and its file.
bool IsMadeAsAhead(const TUsesInfo& info, const TUsesEntry& entry) {
    return info.FileName == entry.FileName() && info.UnitName == entry.ModuleName() &&
           info.UsesFormType == TUsesFormType::Form && info.FormName.empty() && info.DesignClass.empty() &&
           info.CoClasses.empty() && info.AdditionalFiles.empty() && info.ContainerId.empty() &&
           info.LocalCommand.empty() && !info.FoundOnSearchPath;
}

/// The source of a unit on the path, as the compiler looks for it.
std::string FindUnitSource(std::string_view unitName, std::string_view path, TFolderListings& folders) {
    for (const char* extension : {".pp", ".pas", ".p"})
        if (std::string found = folders.FileSearch(Concat({unitName, extension}), path); !found.empty())
            return found;
    return {};
}

}  // namespace

TEntryText TPascalProjectCodeManager::EntryText() const {
    return {Source()->GetFileName(), Supports<ICustomProject>(Module()).Get()};
}

Ref<IDirectiveOptions> TPascalProjectCodeManager::Options() const {
    const auto project = Project();
    return project ? Supports<IDirectiveOptions>(project->GetOptions()) : Supports<IDirectiveOptions>(Module());
}

TCustomFileEntry* TPascalProjectCodeManager::FindFileEntry(std::string_view fileName) {
    Validate();
    return FUsesList.FindFileEntry(fileName);
}

TUsesEntry* TPascalProjectCodeManager::FindUsesEntry(std::string_view name, TUsesNameType nameType) {
    Validate();
    return FUsesList.FindUsesEntry(name, nameType);
}

bool TPascalProjectCodeManager::IsUniqueName(std::string_view name) {
    return !UsesUnit(name) && !FormExists(name) && !SameText(name, ExtractModuleName(Source()->GetFileName()));
}

void TPascalProjectCodeManager::Modified() {
    // The project is marked modified by much that leaves its source as it was, such as a save of its options: the
    // parse stands for as long as the text is the one it read, where each such mark parsed thousands of units again.
    if (!std::exchange(FReadAgain, false) && IsMainThread() && TextAsParsed())
        return;
    TPascalCodeManager::Modified();
    if (!IsMainThread())
        return Post(this, [this] { TextChanged(); });
    TextChanged();
}

void TPascalProjectCodeManager::TextChanged() {
    ++FChanges;
    // What was read, or why nothing was, stands for another text now.
    FReadEnd.reset();
    ReadAheadAfterPause();
}

bool TPascalProjectCodeManager::TextAsParsed() {
    if (!IsParsed() || !Source())
        return false;
    const auto lock = TryLock();
    if (!lock.owns_lock() || !IsParsed())
        return false;
    // The files that it names are found from where the source stands.
    if (FFoundFiles.Source != Source()->GetFileName())
        return false;
    const std::string& parsed = FLayout.Text.Text();
    const auto reader = Source()->GetReader();
    if (const auto size = reader->TextSize(); parsed.empty() || (size && *size != static_cast<int64_t>(parsed.size())))
        return false;
    if (const std::string* held = reader->HeldText())
        return *held == parsed;
    return ReadAllText(*reader) == parsed;
}

bool TPascalProjectCodeManager::ReadAheadNow() {
    if (FReading)
        return true;
    if (FReadEnd || !Source() || IsParsed() || FModuleTarget == TModuleTarget::Unit)
        return false;
    const auto size = Source()->GetReader()->TextSize();
    if (!size || *size < ReadAheadAfterChangeSize)
        return false;
    ReadAhead();
    return FReading != nullptr;
}

bool TPascalProjectCodeManager::WhenReadAhead(std::function<void(bool read)> then) {
    if (!ReadAheadNow())
        return false;
    FWaiting.push_back(std::move(then));
    return true;
}

const std::string& TPascalProjectCodeManager::ReadAheadError() const {
    static const std::string none;
    return FReadEnd ? FReadEnd->Error : none;
}

void TPascalProjectCodeManager::EndWaits(bool read) {
    for (const auto& then : std::exchange(FWaiting, {}))
        Guarded([&] { then(read); });
}

void TPascalProjectCodeManager::ReadAheadAfterPause() {
    if (FPause || FReading || !Source() || FModuleTarget == TModuleTarget::Unit)
        return;
    const auto size = Source()->GetReader()->TextSize();
    if (!size || *size < ReadAheadAfterChangeSize)
        return;
    FPause = std::make_unique<TWorkerThread>("Source pause", [this](TWorkerThread& thread) {
        if (thread.Sleep(ReadAheadPause))
            Post(this, [this] { ReadAhead(); });
    });
}

void TPascalProjectCodeManager::ReadAhead() {
    FPause = nullptr;
    if (FReading || FReadEnd || !Source() || IsParsed())
        return;
    const std::string fileName = Source()->GetFileName();
    const TTimeStamp modified = FileAge(fileName);
    if (modified == NoTime)
        return;
    FReading = std::make_unique<TWorkerThread>(
        "Source ahead", [this, fileName, modified, text = ReadAllText(*Source()->GetReader()),
                         version = FChanges](TWorkerThread& thread) mutable {
            TReadEnd end;
            try {
                end.Found = FindFilesInText(fileName, modified, std::move(text),
                                            [&thread](double) { return !thread.Terminated(); });
            } catch (...) {
                // Whatever failed, the read ends: whoever waits for it goes on, and the parse searches for itself.
                end.Error = CurrentExceptionMessage();
            }
            Post(this, [this, end = std::move(end), version]() mutable { TookReadAhead(std::move(end), version); });
        });
}

std::shared_ptr<const void> TPascalProjectCodeManager::FindFilesInText(
    const std::string& fileName, TTimeStamp modified, std::string text,
    const std::function<bool(double done)>& progress) const {
    return FindFilesAheadInText(fileName, modified, std::move(text), progress);
}

void TPascalProjectCodeManager::TookReadAhead(TReadEnd end, unsigned version) {
    FReading = nullptr;
    if (!Source())
        return;
    if (version == FChanges) {
        // Whether it found anything or not, the read of this text is done: were it asked for again, a search that
        // fails would be started again and again, and the build that waits for it would never begin.
        FReadEnd = std::move(end);
    } else if (!FWaiting.empty()) {
        // A command waits for it: the text as it is now is read at once.
        ReadAhead();
        if (FReading)
            return;
    } else {
        return ReadAheadAfterPause();
    }
    EndWaits(true);
}

void TPascalProjectCodeManager::Destroyed() {
    FPause = nullptr;
    FReading = nullptr;
    FReadEnd.reset();
    // Those that wait hear that the source went, once the module has gone wholly.
    if (!FWaiting.empty())
        Post(nullptr, [waiting = std::exchange(FWaiting, {})] {
            for (const auto& then : waiting)
                Guarded([&] { then(false); });
        });
    FLayout = {};
    FUsesList.Assign({});
    FFoundFiles = {};
    FFoundBefore = {};
    FFolders = {};
    TPascalCodeManager::Destroyed();
}

void TPascalProjectCodeManager::BeginParse() {
    // The scanner has just read the source: the layout takes over that copy, or shares the editor's block that the
    // scanner read, rather than making one more, which a large source pays for page by page; the scan goes on there.
    FScanner.HandTextTo(FLayout.Text);
    tavrin::TKeptText text = std::move(FLayout.Text);
    FLayout = {};
    FLayout.Text = std::move(text);
    FConditions = {};
    FUsesList.Assign({});
    Uses = {};
    FFoundBefore = std::exchange(FFoundFiles, {.Source = Source()->GetFileName()});
    FPlainRunsAhead.clear();
    // What the folders hold is read again by each parse, which a file made since may change.
    FFolders = {};
}

TParseResult TPascalProjectCodeManager::ParseSource() {
    BeginParse();
    if (!ParseHeader()) {
        // Program parameters are legal, and so is a program without a header. Of another header that went wrong
        // nothing is kept, and nothing is passed over: the clauses after it are still found.
        if (FModuleTarget != TModuleTarget::Unknown && FScanner.Token() == '(')
            FScanner.SkipBrackets();
        if (FScanner.Token() != ';')
            FHeader = {};
        FModuleTarget = TModuleTarget::Program;
    }
    FScanner.ReturnComments = true;
    if (FScanner.Token() == ';')
        FScanner.NextToken();

    TDirectiveOptions options = Options() ? Options()->GetDirectiveOptions() : TDirectiveOptions{};
    ParseDirectivesUntilCode(true, options);
    ParseClause("uses", FLayout.Uses);
    FLayout.DirectivesPlace = FLayout.Uses.Span.Start;
    ChooseDesignerType({"Forms", "Quorvel.Tessel.Forms"}, "UForms");
    ParseDirectivesUntilCode(false, options);
    StoreOptions(options);

    FScanner.ReturnComments = false;
    if (!ParseApplication(FScanner, FLayout) && FModuleTarget == TModuleTarget::Program)
        FModuleTarget = TModuleTarget::ConsoleApp;
    return {};
}

void TPascalProjectCodeManager::AfterParse() {
    TPascalCodeManager::AfterParse();
    // The parse took what was read aside of the text, or found the text changed since. Why a read of it failed stands
    // until the text changes, for the build that parsed it to tell.
    if (IsMainThread() && FReadEnd)
        FReadEnd->Found = nullptr;
    if (const auto list = Supports<IProjectListUpdater>(Module()))
        list->ReadProjectList();
    if (const auto resource = Supports<IProjectResource>(Module()))
        resource->UpdateResourceFile(!FLayout.Res.Empty());
    if (Project())
        SendServiceEvent(&IPascalSourceEvents::EvProjectParsed, *this);
}

void TPascalProjectCodeManager::ParseDirectivesUntilCode(bool beforeUses, TDirectiveOptions& options) {
    // After the uses clause, the code up to the application is passed over at the speed of a search for it. A comment
    // is mostly followed by another: of a program, those that no step below would take are passed over at once.
    // The runs of plain code that were found ahead are passed over whole, from the token that starts each.
    const bool ofLibrary = FModuleTarget == TModuleTarget::Library;
    auto run = FPlainRunsAhead.cbegin();
    const auto passRunAhead = [&] {
        const int at = FScanner.GetTokenPos();
        for (; run != FPlainRunsAhead.cend() && run->From < at; ++run) {
        }
        return run != FPlainRunsAhead.cend() && run->From == at && FScanner.PassCodeTo(run->To);
    };
    const auto next = [&] {
        if (FScanner.Token() == tk::Comment && !ofLibrary)
            return FScanner.NextTokenPassingComments(IsPlainComment);
        if (beforeUses)
            return FScanner.NextToken();
        return passRunAhead() ? FScanner.NextToken() : FScanner.NextTokenTowards(ApplicationWord);
    };
    for (; FScanner.Token() != tk::EndOfFile; next()) {
        if (FScanner.Token() != tk::Comment) {
            if (beforeUses || (FScanner.Token() == tk::Ident && FScanner.TokenIdentIs(ApplicationWord)))
                return;
        } else if (TakeStandardDirective()) {
            continue;
        } else if (const bool mayNameAFile = beforeUses && MayNameAFile(FScanner.TokenText());
                   !mayNameAFile && FModuleTarget != TModuleTarget::Library) {
            // Nothing below would take it, so its conditions are counted only with the next comment that is read.
            continue;
        } else if (!AtOwnComment() || (mayNameAFile && TakeFileDirective())) {
            continue;
        } else if (FModuleTarget == TModuleTarget::Library) {
            TDirectiveOptions changed = options;
            if (FLayout.LibraryNames.Directives.empty())
                changed.SOPrefix.reset();
            if (ReadLibraryDirective(FScanner.TokenText(), changed) == TDirectiveRead::Taken) {
                options = changed;
                FLayout.LibraryNames.Directives.push_back(TokenSpan());
            }
        }
    }
}

bool TPascalProjectCodeManager::AtOwnComment() const {
    const std::string_view comment = FScanner.TokenText();
    const bool mayBeOurs = comment.starts_with("{$") || comment.starts_with("{%") || comment.starts_with("{ ");
    if (!mayBeOurs)
        return false;
    const int from = std::min(FHeader.EndPos, FScanner.GetTokenPos()), to = FScanner.GetTokenPos();
    if (FConditions.From != from || FConditions.To > to)
        FConditions = {.From = from, .To = from};
    // Pieces end where a token starts, so none cuts a directive.
    FConditions.Count.Add(FScanner.TextBetween(FConditions.To, to));
    FConditions.To = to;
    return !FConditions.Count.LeavesOpen();
}

bool TPascalProjectCodeManager::TakeStandardDirective() {
    const std::string_view comment = FScanner.TokenText();
    // Each is a directive or {CORBA}: the other comments, which a large source has most of, go at their first letter.
    if (comment.size() < 2 || (comment[1] != '$' && AsciiLower(comment[1]) != 'c'))
        return false;
    if (SameText(comment, "{$R *.res}") && FLayout.Res.Empty()) {
        FLayout.Res = TokenSpan();
    } else if (SameText(comment, "{$R *.TLB}") && FLayout.TypeLibrary.Empty()) {
        FLayout.TypeLibrary = TokenSpan();
    } else if (SameText(comment, "{CORBA}") && !FLayout.TypeLibrary.Empty() &&
               SkipBlanksFrom(FLayout.Text, FLayout.TypeLibrary.End) == FScanner.GetTokenPos()) {
        FLayout.TypeLibrary.End = FScanner.GetSourcePos();
        FLayout.IsTLBCorba = true;
    } else if (StartsText(comment, "{$E ") && FLayout.AppExt.Empty()) {
        FLayout.AppExt = TokenSpan();
        FLayout.AppFileExt = Trim(FScanner.GetCommentText().substr(2));
    } else {
        return false;
    }
    return true;
}

bool TPascalProjectCodeManager::TakeFileDirective() {
    const std::string_view comment = FScanner.TokenText();
    // Every comment of a source passes here: those that can name no file are let go before the project is asked.
    if (!MayNameAFile(comment))
        return false;
    const auto entry = EntryText().ReadDirective(comment);
    if (!entry && !SameText(comment, ResourceItemsDirective))
        return false;
    const bool superseded = comment.starts_with("{%") && EntryText().KeepsFilesElsewhere();
    if (entry && !superseded && !FUsesList.FindUsesEntry(entry->FileName(), TUsesNameType::File))
        FUsesList.Add(entry);
    FLayout.Directives.Directives.push_back(TokenSpan());
    return true;
}

struct TPascalProjectCodeManager::TClauseContext {
    TEntryText Names;
    ICustomProject* Project;
    /// The files that the source names, if they were looked up as a large project file was read ahead, and the place
    /// of the one that the next item most likely names.
    std::shared_ptr<const TFilesFoundAhead> FoundAhead;
    size_t NextFoundAhead = 0;
    /// Asked for with the first unit named without its file.
    std::optional<std::string> UnitSearchPath;
};

std::string TPascalProjectCodeManager::FoundFile(const std::string& literal, TClauseContext& context,
                                                 const TFilesFoundAhead::TFound*& ahead) {
    if (ProjectUpdating && FFoundBefore.Source == FFoundFiles.Source) {
        if (const auto before = FFoundBefore.Files.find(literal); before != FFoundBefore.Files.end())
            return FFoundFiles.Files.insert_or_assign(literal, before->second).first->second;
        if (const auto& before = FFoundBefore.Ahead)
            if (const auto* found = before->Find(literal, FFoundBefore.NextAhead)) {
                FFoundFiles.Ahead = before;
                return found->File;
            }
    }
    if (const auto& found = context.FoundAhead)
        if ((ahead = found->Find(literal, context.NextFoundAhead))) {
            FFoundFiles.Ahead = found;
            return ahead->File;
        }
    const std::string written = context.Names.ExpandedFileName(literal);
    std::string file = FFolders.FindPathIgnoringCase(written);
    // A name that the updater wrote, or that names a unit the IDE holds, is the one meant though its file is not on
    // the disk yet: a unit renamed in its case alone is not the file of its old name, which the folder still lists.
    if (file != written && (ProjectUpdating || FindDocModule(written)))
        file = written;
    FFoundFiles.Files.insert_or_assign(literal, file);
    return file;
}

void TPascalProjectCodeManager::ParseClause(std::string_view keyword, TUnitClause& clause, bool ofPackages) {
    clause.Span = {FScanner.GetTokenPos(), FScanner.GetTokenPos()};
    if (!FScanner.TokenIdentIs(keyword))
        return;
    clause.Malformed = true;
    TClauseContext context{.Names = EntryText(),
                           .Project = Supports<ICustomProject>(Module()).Get(),
                           .FoundAhead = FilesFoundAhead(Source()->GetFileName())};
    // A package's clause makes thousands of entries, each of which asks for its file's default container.
    const TWritingItems making(context.Project);
    if (!ofPackages && TakeClauseReadAhead(clause, context))
        return;
    // Of those, the reading thread counted the items that name their files.
    if (const auto& found = context.FoundAhead) {
        clause.Items.reserve(found->Count());
        Uses.Symbols.Reserve(Uses.Symbols.Count() + found->Count());
    }
    do {
        FScanner.NextToken();
        SkipOtherComments(clause);
        if (FScanner.Token() == ';' && clause.Items.empty() && !clause.HasOtherComments)
            break;
        const auto item = ParseClauseItem(clause, ofPackages, context);
        if (!item) {
            clause.ErrorPos = FScanner.GetTokenPos();
            return;
        }
        const TUnitClause::TItem& added = clause.Items.emplace_back(std::move(*item));
        if (!ofPackages || !FUsesList.FindFileEntry(added.Entry->FileName()))
            FUsesList.Add(added.Entry);
        Uses.Symbols.Add(added.Entry->ModuleName(), added.Span.Start);
    } while (FScanner.Token() == ',');
    EndClause(clause);
}

void TPascalProjectCodeManager::EndClause(TUnitClause& clause) {
    if (FScanner.Token() != ';') {
        clause.ErrorPos = FScanner.GetTokenPos();
        return;
    }
    clause.Malformed = false;
    clause.Span.End = SkipBlanksFrom(FLayout.Text, FScanner.GetSourcePos());
    FScanner.NextToken();
}

bool TPascalProjectCodeManager::TakeClauseReadAhead(TUnitClause& clause, TClauseContext& context) {
    const auto& found = context.FoundAhead;
    const TFilesFoundAhead::TClause* ahead = found ? found->ClauseAt(FLayout.Text, FScanner.GetTokenPos()) : nullptr;
    if (!ahead)
        return false;
    // The units before it must be those that the reading thread read, where they stand.
    const int before = Uses.Symbols.Count();
    bool same = ahead->Symbols.Count() == before + std::ssize(ahead->Items);
    for (int index = 0; same && index < before; ++index)
        same = Uses.Symbols[index].GetIdent() == ahead->Symbols[index].GetIdent() &&
               Uses.Symbols[index].IdentPos == ahead->Symbols[index].IdentPos;
    if (!same || !FScanner.PassCodeTo(ahead->LastEnd))
        return false;
    const auto taken = found->TakeClause();
    const size_t first = FUsesList.Entries().size();
    // Their files are units: one extension, whose default container is asked for once.
    TCustomFileEntry::TJoining joining;
    for (const TUnitClause::TItem& item : taken->Items) {
        item.Entry->JoinProject(context.Project, joining);
        FUsesList.Add(item.Entry);
    }
    FUsesList.NoteRunMadeElsewhere(first, taken->Names, std::move(taken->ByFileName));
    clause.Items = std::move(taken->Items);
    Uses.Symbols = std::move(taken->Symbols);
    FPlainRunsAhead = std::move(taken->PlainRuns);
    FFoundFiles.Ahead = found;
    FScanner.NextToken();
    EndClause(clause);
    return true;
}

/// Also notes text that a condition leaves out, which lies between the tokens.
void TPascalProjectCodeManager::SkipOtherComments(TUnitClause& clause) {
    clause.HasOtherComments |= SkipBlanksFrom(FLayout.Text, FScanner.GetSymbolPos()) < FScanner.GetNameStartPos();
    for (; FScanner.Token() == tk::Comment; FScanner.NextToken())
        clause.HasOtherComments = true;
}

std::optional<TUnitClause::TItem> TPascalProjectCodeManager::ParseClauseItem(TUnitClause& clause, bool ofPackages,
                                                                             TClauseContext& context) {
    const TEntryText& names = context.Names;
    TUsesInfo info{.UsesFormType = TUsesFormType::Form};
    const TFilesFoundAhead::TFound* ahead = nullptr;
    TTextSpan span{FScanner.GetNameStartPos()};
    const auto pass = [&] {
        span.End = FScanner.GetSourcePos();
        FScanner.NextToken();
    };
    for (;; info.UnitName += '.', pass()) {
        if (FScanner.Token() != tk::Ident)
            return std::nullopt;
        info.UnitName += FScanner.TokenText();
        pass();
        if (FScanner.Token() != '.')
            break;
    }
    SkipOtherComments(clause);
    if (!ofPackages && FScanner.TokenIdentIs("in")) {
        pass();
        if (FScanner.Token() != tk::StringLiteral)
            return std::nullopt;
        const std::string literal = LiteralToString(FScanner.TokenText());
        info.FileName = FoundFile(literal, context, ahead);
        if (!info.FileName.empty() && !HasExtension(info.FileName, ".pas") && !ProjectUpdating &&
            !FFolders.FileExists(info.FileName) && !FindDocModule(info.FileName))
            info.FileName = ChangeFileExt(info.FileName, ".pas");
        pass();
        while (FScanner.Token() == tk::Comment && SkipBlanksFrom(FLayout.Text, span.End) == FScanner.GetTokenPos() &&
               ReadItemComment(FScanner.TokenText(), info))
            pass();
        SkipOtherComments(clause);
    } else if (!ofPackages) {
        if (!context.UnitSearchPath)
            context.UnitSearchPath = UnitSearchPath();
        info.FileName = FindUnitSource(info.UnitName, *context.UnitSearchPath, FFolders);
        info.FoundOnSearchPath = !info.FileName.empty();
    }

    ICustomProject* project = context.Project;
    if (ahead && ahead->Entry && IsMadeAsAhead(info, *ahead->Entry))
        if (Ref<TUsesEntry> entry = context.FoundAhead->TakeEntry(*ahead)) {
            entry->JoinProject(project);
            return TUnitClause::TItem{entry, std::exchange(ahead->ClauseItem, {}), span, FScanner.GetTokenPos()};
        }
    const auto entry =
        ofPackages ? CreateRequiresEntry(info.UnitName, project) : New<TUsesEntry>(std::move(info), project);
    const std::string_view quoted =
        ahead && ahead->File == entry->FileName() ? std::string_view(ahead->Quoted) : std::string_view();
    return TUnitClause::TItem{entry, names.ClauseItem(*entry, quoted), span, FScanner.GetTokenPos()};
}

std::string TPascalProjectCodeManager::UnitSearchPath() const {
    const auto project = Supports<ICustomProject>(Module());
    TStrings directories{ExtractFileDir(Source()->GetFileName())};
    const auto configurations = project ? ConfigurationsOf(project) : nullptr;
    if (const auto active = configurations ? configurations->GetActiveConfiguration() : nullptr) {
        const std::string base = project->GetProjectDirectory();
        for (const auto& directory : SplitList(ExpandRootMacro(active->GetValue(UnitSearchPathOption))))
            directories.push_back(ExpandFileName(directory, base));
    }
    return Join(directories, ";");
}

void TPascalProjectCodeManager::ChooseDesignerType(std::initializer_list<std::string_view> sfmUnits,
                                                   std::string_view cfmUnit) {
    const auto isUsed = [this](std::string_view name) { return Uses.Symbols.Contains(name); };
    if (const auto project = Project())
        project->SetDesignerType(std::ranges::any_of(sfmUnits, isUsed) ? "sfm" : isUsed(cfmUnit) ? "cfm" : "");
}

void TPascalProjectCodeManager::StoreOptions(const TDirectiveOptions& options) {
    if (const auto target = Options(); target && target->GetDirectiveOptions() != options)
        target->SetDirectiveOptions(options);
}

// Packages

Ref<TUsesEntry> CreateRequiresEntry(std::string_view name, ICustomProject* project) {
    return New<TUsesEntry>(TUsesInfo{.FileName = Concat({name, ".scp"}),
                                     .UnitName = std::string(name),
                                     .UsesFormType = TUsesFormType::PackageImport},
                           project);
}

TParseResult TPascalPackageCodeManager::ParseSource() {
    BeginParse();
    if (!ParseHeader() || FModuleTarget != TModuleTarget::Package)
        return ParseError("Module header is missing or incorrect", ModuleHeaderHelp);
    FScanner.ReturnComments = true;
    FLayout.DirectivesPlace = SkipBlanksFrom(FLayout.Text, FScanner.GetSourcePos());
    FScanner.NextToken();
    if (TParseResult failure = ParseDirectiveBlock())
        return failure;

    ParseClause("requires", FLayout.Requires, true);
    if (FLayout.Requires.Malformed)
        return ParseError("REQUIRES clause is incorrect", RequiresHelp);
    ChooseDesignerType({"tessel"}, "corvin");

    for (; FScanner.Token() == tk::Comment; FScanner.NextToken())
        if (FScanner.TokenText().starts_with("{%") && AtOwnComment())
            TakeFileDirective();
    ParseClause("contains", FLayout.Uses);
    if (FLayout.Uses.Malformed)
        return ParseError("CONTAINS clause is incorrect", ContainsHelp);
    return {};
}

TParseResult TPascalPackageCodeManager::ParseDirectiveBlock() {
    TDirectiveOptions options = Options() ? Options()->GetDirectiveOptions() : TDirectiveOptions{};
    options.Defines.clear();
    options.SOPrefix.reset();
    // Most comments are neither, and their conditions are counted only with the next comment that is read: a run of
    // them is passed over at the speed of a search for the next brace.
    for (; FScanner.Token() == tk::Comment; FScanner.NextTokenPassingComments(IsNoPackageDirective)) {
        if (IsNoPackageDirective(FScanner.TokenText()))
            continue;
        if (!AtOwnComment() || TakeFileDirective())
            continue;
        const auto read = ReadPackageDirective(FScanner.TokenText(), options, FLayout.DisabledSwitches);
        if (read == TDirectiveRead::ParameterMissing)
            return ParseError("Invalid compiler directive", DirectiveHelp);
        FLayout.StatesImageBase = FLayout.StatesImageBase || IsImageBaseDirective(FScanner.TokenText());
        // Without options to keep their values, the directives must stay as they are.
        if (read == TDirectiveRead::Taken ? bool(Options())
                                          : StartsText(FScanner.TokenText(), "{$R ") && TakeStandardDirective())
            FLayout.Directives.Directives.push_back(TokenSpan());
    }
    StoreOptions(options);
    return {};
}

TUsesEntry* TPascalPackageCodeManager::FindUsesEntry(std::string_view name, TUsesNameType nameType) {
    TUsesEntry* found = TPascalProjectCodeManager::FindUsesEntry(name, nameType);
    if (found || (nameType != TUsesNameType::File && nameType != TUsesNameType::Unit))
        return found;
    // Required packages and compiled units are named without their directory.
    if (TUsesEntry* bare = FUsesList.FindUsesEntry(ExtractFileName(name), TUsesNameType::File))
        return bare;
    return nameType == TUsesNameType::File ? FUsesList.FindUnitWithoutFile(ExtractModuleName(name)) : nullptr;
}

}  // namespace pellam
