#pragma once

#include <map>
#include <optional>
#include <unordered_map>

#include "base/FolderListings.h"
#include "pellam/source-model/managers/PascalCodeManager.h"
#include "pellam/source-model/project/EntryText.h"
#include "pellam/source-model/project/FilesFoundAhead.h"
#include "pellam/source-model/project/OptionDirectives.h"
#include "pellam/source-model/project/ProjectLayout.h"
#include "pellam/source-model/project/SourceLists.h"

namespace pellam {

/// Parses the main source of a program or library into its list of files. Main thread only.
class TPascalProjectCodeManager : public TPascalCodeManager {
public:
    /// The module is the project.
    using TPascalCodeManager::TPascalCodeManager;

    const TProjectLayout& Layout() const { return FLayout; }
    /// As it stands, without parsing. Each parse fills it with new entries.
    TUsesList& GetUsesList() { return FUsesList; }
    TEntryText EntryText() const;

    TCustomFileEntry* FindFileEntry(std::string_view fileName);
    virtual TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType);
    bool UsesUnit(std::string_view name) { return FindUsesEntry(name, TUsesNameType::Unit); }
    bool FormExists(std::string_view name) { return FindUsesEntry(name, TUsesNameType::Form); }
    bool IsUniqueName(std::string_view name);

    /// Empty for a module that is no project, or has no options yet.
    Ref<IProject> Project() const { return Supports<IProject>(Module()); }
    Ref<IDirectiveOptions> Options() const;
    void StoreOptions(const TDirectiveOptions& options);

    /// A change of a long source starts a read of its text aside, a moment later, as the project's read-ahead reads
    /// the source as the project opens: the next parse, such as a Make's, takes the uses clause that it read if the
    /// text is still the one that was read, and reads the text itself otherwise.
    void Modified() override;
    void Destroyed() override;
    /// The next change is one even where the text is as it was parsed: the project's items are read again with it.
    void ReadAgainAtNextChange() { FReadAgain = true; }
    /// Whether a read of the text aside is on its way.
    bool ReadingAhead() const { return FPause || FReading; }
    /// Where the next parse would read a long source whole, its read aside starts now, without the pause, and true
    /// is answered: the main thread need not parse it. False where the parse stands, or what was read does.
    bool ReadAheadNow();
    /// ReadAheadNow for a command that goes on once the read is done: `then` is told on the main thread, with true
    /// once the text as it stands then has been read (a change during the read reads it again), or false once the
    /// module has gone. False, and `then` is not told, where nothing is to wait for.
    bool WhenReadAhead(std::function<void(bool read)> then);
    /// A read that failed or found nothing is done as well: the next parse reads the text itself, and only a change
    /// reads it aside again. This is why such a read of the text as it stands found nothing, in the words of what
    /// failed; empty where it found what it read, or where no read of the text has ended.
    const std::string& ReadAheadError() const;

    /// Set while the updater parses what it wrote, whose files need not exist yet.
    bool ProjectUpdating = false;

protected:
    /// What the read aside finds in the text as the source on the disk had that time, on the reading thread:
    /// FindFilesAheadInText. Throws where the search fails.
    virtual std::shared_ptr<const void> FindFilesInText(const std::string& fileName, TTimeStamp modified,
                                                        std::string text,
                                                        const std::function<bool(double done)>& progress) const;

    TParseResult ParseSource() override;
    /// The list of files is read to the end of the main block.
    bool ParsesTheStartOnly() const override { return false; }
    void AfterParse() override;

    void BeginParse();
    /// Whether a comment is read: one that a condition may leave out is the user's own.
    bool AtOwnComment() const;
    TTextSpan TokenSpan() const { return {FScanner.GetTokenPos(), FScanner.GetSourcePos()}; }
    /// These look at the comment where the scanner stands, and answer whether it was of their kind.
    bool TakeFileDirective();
    bool TakeStandardDirective();
    /// Reads a clause that starts with the keyword, if the scanner stands on that.
    void ParseClause(std::string_view keyword, TUnitClause& clause, bool ofPackages = false);
    void ChooseDesignerType(std::initializer_list<std::string_view> sfmUnits, std::string_view cfmUnit);

    TProjectLayout FLayout;
    TUsesList FUsesList;

private:
    /// The conditions between the header and where AtOwnComment last looked, so that each comment of a long run
    /// costs only its own text.
    struct TConditionsSoFar {
        int From = -1, To = -1;
        TConditionCount Count;
    };
    mutable TConditionsSoFar FConditions;

    /// The files that a parse found for the names that the clause gives with `in`, by their text, and the source that
    /// gave them: the parse of what the updater wrote takes those that the parse before it found in the same source,
    /// rather than asking the disk again for each of hundreds of units that the updater only wrote back. Any other
    /// parse asks the disk, unless the files were found ahead as the project opened. The same text names another file
    /// once the source has moved.
    struct TFoundFiles {
        std::string Source;
        /// Those that the disk answered.
        std::unordered_map<std::string, std::string> Files;
        /// Those found ahead, of which the parse took some, shared rather than copied; the place of the next.
        std::shared_ptr<const TFilesFoundAhead> Ahead;
        size_t NextAhead = 0;
    };
    TFoundFiles FFoundFiles, FFoundBefore;
    /// The runs of plain code after a program's uses clause, as the thread that read the source ahead found them,
    /// where the clause was taken from it; passed over at once.
    std::vector<TFilesFoundAhead::TClause::TPlainRun> FPlainRunsAhead;
    /// The folders that the parse looked in, each listed once: a program of a thousand units, some of them missing, had
    /// each folder of the search path listed again for each missing unit and each of its extensions.
    TFolderListings FFolders;

    /// What each item of a clause needs of the project, which a clause of hundreds of units asks for once.
    struct TClauseContext;
    /// The file for the literal, from the parse before this one when the updater parses what it wrote, else as it was
    /// found ahead, which `ahead` then holds, else from the disk.
    std::string FoundFile(const std::string& literal, TClauseContext& context, const TFilesFoundAhead::TFound*& ahead);
    std::optional<TUnitClause::TItem> ParseClauseItem(TUnitClause& clause, bool ofPackages, TClauseContext& context);
    /// Where the units that a clause names without their files are looked for: beside the program, then on the
    /// search path.
    std::string UnitSearchPath() const;
    void SkipOtherComments(TUnitClause& clause);
    /// Takes the clause where the scanner stands, as the thread that read the source ahead read it, if its text is
    /// still that: its entries, their symbols and the scanner then stand as a parse of the clause would leave them.
    bool TakeClauseReadAhead(TUnitClause& clause, TClauseContext& context);
    /// Reads the ";" that ends the clause.
    void EndClause(TUnitClause& clause);
    void ParseDirectivesUntilCode(bool beforeUses, TDirectiveOptions& options);

    /// The steps of the read aside after a change: the moment's pause that lets a burst of keys end, on a thread of
    /// its own, then the read of the text as it stands then, whose result the manager holds while it stands for the
    /// text. A change during the read starts them again after it.
    void TextChanged();
    void ReadAheadAfterPause();
    void ReadAhead();
    /// How a read of the text ended: what it found, which the manager holds while it stands for the text, or nothing,
    /// and then why where the search failed.
    struct TReadEnd {
        std::shared_ptr<const void> Found;
        std::string Error;
    };
    void TookReadAhead(TReadEnd end, unsigned version);
    void EndWaits(bool read);
    /// Whether the source holds the text of the parse that stands.
    bool TextAsParsed();
    std::vector<std::function<void(bool read)>> FWaiting;
    bool FReadAgain = false;
    unsigned FChanges = 0;
    /// That of the text as it stands, until the next change.
    std::optional<TReadEnd> FReadEnd;
    std::unique_ptr<TWorkerThread> FPause, FReading;
};

/// The same for a package: its options, what it requires and what it contains. A malformed part is an EParseError.
class TPascalPackageCodeManager : public TPascalProjectCodeManager {
public:
    using TPascalProjectCodeManager::TPascalProjectCodeManager;

    TUsesEntry* FindUsesEntry(std::string_view name, TUsesNameType nameType) override;

protected:
    TParseResult ParseSource() override;

private:
    TParseResult ParseDirectiveBlock();
};

/// The entry of a package that a package requires.
Ref<TUsesEntry> CreateRequiresEntry(std::string_view name, ICustomProject* project);

}  // namespace pellam
