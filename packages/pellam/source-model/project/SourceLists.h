#pragma once

#include <vector>

#include "pellam/Pellam.h"
#include "tavrin/projects/files/FileEntries.h"

/// The stretches of a project's source that the IDE writes, as a parse found them. The user may have put comments and
/// conditions among them: rewriting keeps those, and touches nothing when there is no change to make.
namespace pellam {

class TPascalCodeUpdater;

struct TTextSpan {
    int Start = 0, End = 0;
    bool Empty() const { return Start == End; }
};

/// The first position from there on that is no blank.
int SkipBlanksFrom(std::string_view text, int position);
/// Whether the text opens more conditions than it closes.
bool LeavesConditionOpen(std::string_view text);

/// The conditions that a text opens and closes, counted piece by piece as the text grows. A piece must not cut a
/// directive in two.
class TConditionCount {
public:
    void Add(std::string_view piece);
    bool LeavesOpen() const { return FOpened > FClosed; }

private:
    int FOpened = 0, FClosed = 0;
};

/// A uses, contains or requires clause.
struct TUnitClause {
    struct TItem {
        Ref<TCustomFileEntry> Entry;
        /// As the IDE would write it.
        std::string Text;
        /// From its name to the end of its form comments, and the "," or ";" after it.
        TTextSpan Span;
        int SeparatorPos = 0;
    };

    /// Queues the edits that make the clause hold these items. Answers false, having queued some, when that would
    /// change what a condition includes. `anew` writes it in the IDE's own form even when it holds these items
    /// already, unless comments or directives in it would be lost.
    bool Rewrite(TPascalCodeUpdater& updater, std::string_view text, std::string_view keyword,
                 const std::vector<TItem>& wanted, bool anew = false) const;

    /// With the blanks after it. Without a clause, where one would go.
    TTextSpan Span;
    std::vector<TItem> Items;
    bool Malformed = false;
    /// Where a malformed clause went wrong.
    int ErrorPos = 0;
    bool HasOtherComments = false;
};

/// Directives that the IDE writes one to a line.
struct TDirectiveBlock {
    /// Queues the edits that make these the lines. A new block goes to `place` and is followed by an empty line.
    void Rewrite(TPascalCodeUpdater& updater, std::string_view text, const TStrings& lines, int place) const;

    std::vector<TTextSpan> Directives;
};

}  // namespace pellam
