/*
 * Tracks the places of an expanded template as ranges in the text and which of them is current,
 * without touching the text itself. Follow takes each text change, shifts the ranges and the exit
 * by it, and notes the occurrence that was edited so that its siblings can be mirrored. The
 * current place also decides ties: PointAt and Follow both ask it first where ranges touch.
 */
#include "tavrin/editor/templates/TemplateSession.h"

#include <algorithm>
#include <utility>

namespace tavrin {

using qvreditu::TGravity;

TTemplateSession::TTemplateSession(std::vector<TSessionPoint> points, std::optional<TCharPos> end)
    : FPoints(std::move(points)), FEnd(end) {
    // A place without occurrences could not be visited, and ExitPos takes the front occurrence
    // unchecked.
    std::erase_if(FPoints, [](const TSessionPoint& p) { return p.Occurrences.empty(); });
}

// Without an explicit end, the exit is the furthest end of any occurrence, whatever the order of
// the places.
TCharPos TTemplateSession::ExitPos() const {
    if (FEnd || FPoints.empty())
        return FEnd.value_or(TCharPos{});
    TCharPos last = FPoints.front().Occurrences.front().End;
    for (const TSessionPoint& point : FPoints)
        for (const TSessionOccurrence& o : point.Occurrences)
            last = std::max(last, o.End);
    return last;
}

void TTemplateSession::MoveNext() {
    if (!FPoints.empty())
        FCurrent = (FCurrent + 1) % static_cast<int>(FPoints.size());
}

void TTemplateSession::MovePrevious() {
    // Adding the size first keeps the remainder from going negative: from 0 of 3 places, (0 + 3 -
    // 1) % 3 gives 2.
    if (!FPoints.empty())
        FCurrent = (FCurrent + static_cast<int>(FPoints.size()) - 1) % static_cast<int>(FPoints.size());
}

int TTemplateSession::PointAt(TCharPos pos) const {
    const auto holds = [&](const TSessionPoint& p) {
        return std::ranges::any_of(p.Occurrences, [&](const auto& o) { return o.Start <= pos && pos <= o.End; });
    };
    if (!FPoints.empty() && holds(FPoints[FCurrent]))
        return FCurrent;
    for (size_t i = 0; i < FPoints.size(); ++i)
        if (holds(FPoints[i]))
            return static_cast<int>(i);
    return -1;
}

void TTemplateSession::MoveOccurrence(int point, int occurrence, TCharPos start) {
    TSessionOccurrence& o = FPoints.at(point).Occurrences.at(occurrence);
    // The end is worked out while the old start is still there. On one line the length is kept:
    // 2..5 moved to 10 ends at 13. Over several lines only the line shifts, as the last line's
    // index does not depend on the start.
    o.End = o.End.LineNum == o.Start.LineNum ? TCharPos{start.Index + o.End.Index - o.Start.Index, start.LineNum}
                                             : TCharPos{o.End.Index, start.LineNum + o.End.LineNum - o.Start.LineNum};
    o.Start = start;
}

void TTemplateSession::AddOccurrence(int point, TSessionOccurrence occurrence) {
    FPoints.at(point).Occurrences.push_back(occurrence);
}

void TTemplateSession::RemoveOccurrence(int point, int occurrence) {
    std::vector<TSessionOccurrence>& occurrences = FPoints.at(point).Occurrences;
    // The last occurrence stays, so that no place becomes empty.
    if (occurrences.size() > 1)
        occurrences.erase(occurrences.begin() + occurrence);
}

bool TTemplateSession::Follow(const TTextChange& change) {
    std::optional<TEdited> inside;
    bool cutsAcross = false;
    const auto consider = [&](int p) {
        const std::vector<TSessionOccurrence>& occurrences = FPoints[p].Occurrences;
        for (size_t o = 0; o < occurrences.size(); ++o) {
            const TSessionOccurrence& occurrence = occurrences[o];
            // Both edges count as inside, so typing right at the end of a place still edits it.
            if (change.Start >= occurrence.Start && change.OldEnd <= occurrence.End) {
                if (!inside)
                    inside = TEdited{p, static_cast<int>(o)};
            } else if (change.Start < occurrence.End && change.OldEnd > occurrence.Start) {
                cutsAcross = true;
            }
        }
    };
    if (!FPoints.empty())
        consider(FCurrent);
    for (int p = 0; p < static_cast<int>(FPoints.size()); ++p)
        if (p != FCurrent)
            consider(p);

    for (TSessionPoint& point : FPoints)
        for (TSessionOccurrence& o : point.Occurrences) {
            // The opposite gravities let an occurrence grow at either edge: two characters
            // inserted at the end of 4..7 make it 4..9.
            o.Start = change.Map(o.Start, TGravity::StaysBefore);
            o.End = std::max(o.Start, change.Map(o.End, TGravity::MovesAfter));
        }
    if (FEnd)
        FEnd = change.Map(*FEnd, TGravity::MovesAfter);
    // By now the positions are already mapped, even when the answer is false. Changes made while
    // mirroring neither fail here nor count as the user's edit.
    if (cutsAcross && !FMirroring)
        return false;
    if (inside && !FMirroring) {
        // A second edit before the first was mirrored belongs to the same occurrence or wins.
        FEdited = inside;
        FCurrent = inside->Point;
    }
    return true;
}

}  // namespace tavrin
