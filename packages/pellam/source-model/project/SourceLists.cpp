/*
 * Brings a unit clause or a block of directives in line with a wanted list by queueing edits on
 * the updater. A clause without other comments is written as a whole, while one with such comments
 * is changed item by item, so that they survive. All positions refer to the text as parsed,
 * because the edits are only queued here. A false result means that the clause cannot be changed
 * this way, and some edits may be queued by then, so the caller must not go on to apply them.
 */
#include "pellam/source-model/project/SourceLists.h"

#include "pellam/source-model/updaters/PascalCodeUpdater.h"

namespace pellam {
namespace {

using TItem = TUnitClause::TItem;

constexpr std::string_view ItemSeparator = ",\r\n  ";

std::string_view Between(std::string_view text, int start, int end) {
    return text.substr(start, end - start);
}

bool HasDirective(std::string_view text) {
    return ContainsStr(text, "{$") || ContainsStr(text, "(*$");
}

/// Changes a clause item by item.
class TClauseSurgery {
public:
    TClauseSurgery(const TUnitClause& clause, TPascalCodeUpdater& updater, std::string_view text)
        : FClause(clause), FUpdater(updater), FText(text), FKept(clause.Items.size()) {}

    // Wanted items are matched first, since removal depends on knowing which neighbours stay. Then
    // the unmatched old items go, and the new ones are added at the end.
    bool Perform(const std::vector<TItem>& wanted) {
        std::string added;
        for (const TItem& item : wanted)
            if (!UpdateInPlace(item))
                added += Concat({ItemSeparator, item.Text});
        // With no old item left there is nothing to attach the additions to, and no commas would
        // fit.
        if (std::ranges::count(FKept, true) == 0)
            return false;
        for (size_t index = 0; index < FKept.size(); ++index)
            if (!FKept[index] && !Remove(index))
                return false;
        // The last item's separator is the semicolon, so additions land just before it.
        const int end = FClause.Items.back().SeparatorPos;
        FUpdater.Replace(end, end, added, TAddType::Last);
        // If a condition is still open at the semicolon, the added items would hold only under
        // that condition, which counts as a failure.
        return added.empty() || !LeavesConditionOpen(Between(FText, FClause.Span.Start, end));
    }

private:
    bool UpdateInPlace(const TItem& item) {
        // Names match regardless of case, so a renamed path or a new entry for the same unit
        // updates the item where it stands.
        const auto found = std::ranges::find_if(FClause.Items, [&](const TItem& old) {
            return old.Entry == item.Entry || SameText(old.Entry->ModuleName(), item.Entry->ModuleName());
        });
        if (found == FClause.Items.end())
            return false;
        const size_t index = found - FClause.Items.begin();
        // A second wanted item of the same name finds the old one kept already. It queues no other
        // replacement at that span and is not added either.
        if (!FKept[index] && found->Text != item.Text)
            FUpdater.Replace(found->Span.Start, found->Span.End, item.Text);
        FKept[index] = true;
        return true;
    }

    /// An item goes together with a comma that lies under the same conditions.
    bool Remove(size_t index) {
        const TItem& item = FClause.Items[index];
        // The usual case takes the comma after the item: "A, B, C" without B becomes "A, C". The
        // last item is excluded because its separator is the semicolon, and a directive in between
        // would put the comma under other conditions.
        if (index + 1 < FKept.size() && !HasDirective(Between(FText, item.Span.End, item.SeparatorPos))) {
            FUpdater.Delete(item.Span.Start, item.Span.End);
            FUpdater.Delete(item.SeparatorPos, SkipBlanksFrom(FText, item.SeparatorPos + 1));
            return true;
        }
        // Otherwise the comma after the nearest kept item before it is taken. In "A, B, C;"
        // without B and C, B takes its own comma, then C goes back past B to the comma of A, which
        // leaves "A ;".
        size_t before = index;
        while (before > 0 && !FKept[before - 1])
            --before;
        const int comma = before > 0 ? FClause.Items[before - 1].SeparatorPos : -1;
        // Fails when no kept item comes before, when a directive separates comma and item, or when
        // another removal has used up that comma.
        if (comma < 0 || HasDirective(Between(FText, comma, item.Span.Start)) || !FTakenCommas.insert(comma).second)
            return false;
        // Blanks go along only if nothing else lies between comma and item. Otherwise just the
        // comma is deleted, so that a comment there stays.
        const bool adjacent = SkipBlanksFrom(FText, comma + 1) == item.Span.Start;
        FUpdater.Delete(comma, adjacent ? item.Span.Start : comma + 1);
        FUpdater.Delete(item.Span.Start, item.Span.End);
        return true;
    }

    const TUnitClause& FClause;
    TPascalCodeUpdater& FUpdater;
    std::string_view FText;
    std::vector<bool> FKept;
    std::set<int> FTakenCommas;
};

}  // namespace

// Gives the length of the text when only blanks follow. The position must not lie beyond that
// length.
int SkipBlanksFrom(std::string_view text, int position) {
    return static_cast<int>(std::find_if_not(text.begin() + position, text.end(), IsBlank) - text.begin());
}

bool LeavesConditionOpen(std::string_view text) {
    TConditionCount count;
    count.Add(text);
    return count.LeavesOpen();
}

// The counts carry over from call to call, so a text can be added in pieces.
void TConditionCount::Add(std::string_view piece) {
    // Each word counted starts at a "$", and a source's comments seldom hold one: only those places are looked at.
    for (size_t at = piece.find('$'); at != piece.npos; at = piece.find('$', at + 1)) {
        const std::string_view before = piece.substr(0, at), word = piece.substr(at + 1);
        // The prefix also covers IFDEF, IFNDEF and IFOPT. For "{$IFEND}" this adds 1, which the
        // next test takes back, so it counts only as a closer.
        if ((before.ends_with('{') || before.ends_with("(*")) && StartsText(word, "IF"))
            ++FOpened;
        if (StartsText(word, "IFEND")) {  // It starts like an opener, too.
            --FOpened;
            ++FClosed;
        } else if (StartsText(word, "ENDIF")) {
            ++FClosed;
        }
    }
}

bool TUnitClause::Rewrite(TPascalCodeUpdater& updater, std::string_view text, std::string_view keyword,
                          const std::vector<TItem>& wanted, bool anew) const {
    // Equal texts need no edit. `anew` overrides this only for a clause that is written as a
    // whole.
    if (std::ranges::equal(Items, wanted, {}, &TItem::Text, &TItem::Text) && (!anew || HasOtherComments))
        return true;
    if (HasOtherComments)
        return TClauseSurgery(*this, updater, text).Perform(wanted);

    std::string clause;
    for (const TItem& item : wanted)
        clause += clause.empty() ? Concat({keyword, "\r\n  ", item.Text}) : Concat({ItemSeparator, item.Text});
    // A comment on the clause's last line stays there.
    const int afterSemicolon = Items.empty() ? Span.End : Items.back().SeparatorPos + 1;
    // When no line break follows the semicolon within the span, only the part up to the semicolon
    // is replaced. With an empty list the whole span goes, and the clause with it.
    const bool keepsLastLine =
        !clause.empty() && !Items.empty() && !ContainsStr(Between(text, afterSemicolon, Span.End), "\n");
    const TTextSpan replaced{Span.Start, keepsLastLine ? afterSemicolon : Span.End};
    const std::string written = keepsLastLine ? clause + ";" : clause.empty() ? "" : clause + ";\r\n\r\n";
    // The buffer's own line ends make no difference.
    const auto withoutCR = [](std::string_view part) { return ReplaceStr(part, "\r", ""); };
    // Comparing without CR avoids an edit, and the modified mark it could bring, for a clause that
    // already reads as wanted.
    if (withoutCR(Between(text, replaced.Start, replaced.End)) == withoutCR(written))
        return true;
    updater.Replace(replaced.Start, replaced.End, written,
                    keepsLastLine || keyword != "requires" ? TAddType::Any : TAddType::Second);
    return true;
}

void TDirectiveBlock::Rewrite(TPascalCodeUpdater& updater, std::string_view text, const TStrings& lines,
                              int place) const {
    const auto textOf = [text](const TTextSpan& span) { return Between(text, span.Start, span.End); };
    if (std::ranges::equal(Directives, lines, {}, textOf))
        return;
    // The lines cannot be empty here, as two empty lists were equal above. This is the only use of
    // `place`.
    if (Directives.empty())
        return updater.Add(place, Join(lines, CRLF) + "\r\n\r\n", TAddType::First);

    // Directives with only blanks between them form one run, so that they are replaced together.
    // Any other text between them starts a new run and is left in place.
    std::vector<TTextSpan> runs;
    for (const TTextSpan& directive : Directives) {
        if (!runs.empty() && SkipBlanksFrom(text, runs.back().End) == directive.Start)
            runs.back().End = directive.End;
        else
            runs.push_back(directive);
    }
    for (const TTextSpan& run : runs) {
        // The first run takes all the wanted lines, and later runs are deleted with the blanks
        // after them. With no lines wanted, the first is deleted too.
        if (&run == runs.data() && !lines.empty())
            updater.Replace(run.Start, run.End, Join(lines, CRLF), TAddType::First);
        else
            updater.Delete(run.Start, SkipBlanksFrom(text, run.End));
    }
}

}  // namespace pellam
