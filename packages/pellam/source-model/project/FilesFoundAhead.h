#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/DateTime.h"
#include "pellam/source-model/project/SourceLists.h"
#include "pellam/source-model/project/UsesList.h"
#include "tavrin/projects/code/UpdaterSymbols.h"
#include "tavrin/projects/files/FileEntries.h"

/// The files that a project's source names with `in`, looked up on the disk by the thread that reads a large project
/// file ahead, so that the first parse of a package of thousands of units does not look them up on the main thread.
namespace pellam {

/// What a source named, as it stood when it was read.
class TFilesFoundAhead {
public:
    struct TFound {
        /// The text of the literal after `in`.
        std::string Literal;
        /// What ProjectExpandFileName answers for it with the folders listed, and how the source writes that file.
        std::string File, Quoted;
        /// The entry of a unit named plainly, `Name in 'file.pas'`, made aside with the item's text as the IDE writes
        /// it, which the first parse on the main thread takes, if the item is no more than that; null once taken.
        mutable Ref<tavrin::TUsesEntry> Entry;
        mutable std::string ClauseItem;
    };

    /// A package's contains clause or a program's uses clause as its parse on the main thread would read it, where each
    /// of its items names a unit plainly and nothing stands between them but blanks: its parse takes it whole, once, if
    /// its text is still the one that was read, rather than reading each of thousands of items again.
    struct TClause {
        /// Where its word stands, and where its last item ends, before the ";".
        int Start = 0, LastEnd = 0;
        std::vector<TUnitClause::TItem> Items;
        /// The units that the requires clause names, then those of this one, as the parse adds them.
        TSymbolTable<tavrin::TUsesSymbol> Symbols;
        /// Of the items' file names, in their order, and the items' entries by them, the first of each.
        TNamesHash Names;
        TUsesList::TIndex ByFileName;
        /// Of a program, the code after its uses clause that its parse passes over token by token looking for its
        /// application: from a token to the next comment, the application's name or the end, names, literals and
        /// marks alone. Each run starts where the one before it ended or after a comment; none once a directive may
        /// change what is read.
        struct TPlainRun {
            int From = 0, To = 0;
        };
        std::vector<TPlainRun> PlainRuns;
    };

    TFilesFoundAhead(std::string source, TTimeStamp modified, std::string text)
        : Source(std::move(source)), Modified(modified), FText(std::move(text)) {}

    const std::string Source;
    const TTimeStamp Modified;
    /// As it was read, until the clause is taken.
    const std::string& Text() const { return FText; }

    void Add(TFound found);
    /// How many literals the source has, each once.
    size_t Count() const { return FFiles.size(); }
    /// The literal's, or null. Asked in the order of the source, each takes constant time without a hash.
    const TFound* Find(std::string_view literal, size_t& next) const;
    /// Where a literal stands in the order of the source.
    size_t PlaceOf(const TFound& found) const { return static_cast<size_t>(&found - FFiles.data()); }

    /// The clause read ahead, for the parse of the text as it was read that finds it at `start`; null where
    /// it could not be read ahead, where a parse took entries of its items one by one, or once it was taken.
    const TClause* ClauseAt(std::string_view text, int start) const;
    /// The parse takes it whole: no other takes its entries.
    std::unique_ptr<TClause> TakeClause() const;
    void SetClause(std::unique_ptr<TClause> clause) { FClause = std::move(clause); }
    /// The entry of the item, unless the clause was taken whole.
    Ref<tavrin::TUsesEntry> TakeEntry(const TFound& found) const;
    bool ClauseTaken() const { return FClauseTaken; }

private:
    /// In the order of the source, each literal once.
    std::vector<TFound> FFiles;
    std::unordered_map<std::string, size_t> FPlaces;
    mutable std::string FText;
    /// Taken by the main thread's parse only.
    mutable std::unique_ptr<TClause> FClause;
    mutable bool FClauseTaken = false, FEntryTaken = false;
};

/// Reads the source and looks up each file that it names, and makes the entries of the units that it names plainly,
/// on any thread; `progress` is told the share done and
/// answers false once the work is to stop, which then ends it with nothing. A literal that a macro may change is left
/// to the parse. While what it answers is held, FilesFoundAhead answers what it found.
std::shared_ptr<const void> FindFilesAhead(std::string_view sourceFileName,
                                           const std::function<bool(double done)>& progress);
/// The same for a text of the source that is not on the disk yet, as the editor holds it, taken while the file on the
/// disk had that time: what it finds stands for that text alone, and for as long as the file keeps its time. Throws
/// where the search fails, so that whoever waits for it hears why.
std::shared_ptr<const void> FindFilesAheadInText(std::string_view sourceFileName, TTimeStamp modified, std::string text,
                                                 const std::function<bool(double done)>& progress);
/// What was found ahead of the source as it stands now: nothing where none is held, or the source has changed since.
std::shared_ptr<const TFilesFoundAhead> FilesFoundAhead(std::string_view sourceFileName);

/// Hands the project files' read-ahead FindFilesAhead, and takes it back.
void InitFilesFoundAhead();
void DoneFilesFoundAhead();

}  // namespace pellam
