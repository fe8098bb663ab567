#pragma once

#include <optional>
#include <string>
#include <vector>

#include "edit-engine/text/TextChange.h"

/// The places of one expanded template while the user fills them in. It follows the changes of the text, so that it
/// always knows where each occurrence lies, and says which place was edited, so that its other occurrences can be
/// made alike. No Qt, no editor.
namespace tavrin {

using qvreditu::TCharPos;
using qvreditu::TTextChange;

struct TSessionOccurrence {
    TCharPos Start, End;
    bool operator==(const TSessionOccurrence&) const = default;
};

struct TSessionPoint {
    std::string Name;
    /// Never empty; the first is the one that Tab selects.
    std::vector<TSessionOccurrence> Occurrences;
};

class TTemplateSession {
public:
    TTemplateSession(std::vector<TSessionPoint> points, std::optional<TCharPos> end);

    const std::vector<TSessionPoint>& Points() const { return FPoints; }
    int Current() const { return FCurrent; }
    /// Where the caret goes on leaving; without one, the end of the last place.
    TCharPos ExitPos() const;

    /// Tab and Shift+Tab: the next or the previous place, round.
    void MoveNext();
    void MovePrevious();
    /// The place whose occurrence holds the position, preferring the current one; -1 for none.
    int PointAt(TCharPos pos) const;

    /// Follows one change of the text. Answers false when the change cut across the edge of a place, which ends
    /// what the session can keep apart.
    bool Follow(const TTextChange& change);

    /// A change made by the user inside an occurrence, which the others of its place have not taken yet.
    struct TEdited {
        int Point = -1, Occurrence = -1;
    };
    /// Hands it over once.
    std::optional<TEdited> TakeEdited() { return std::exchange(FEdited, {}); }
    /// For scripts that move, add or remove occurrences, or rename a place. An occurrence keeps its length when moved.
    void MoveOccurrence(int point, int occurrence, TCharPos start);
    void AddOccurrence(int point, TSessionOccurrence occurrence);
    /// The last occurrence of a place stays.
    void RemoveOccurrence(int point, int occurrence);
    void Rename(int point, std::string name) { FPoints.at(point).Name = std::move(name); }

    /// Changes made meanwhile are the session's own: they are followed but mark nothing as edited.
    void SetMirroring(bool mirroring) { FMirroring = mirroring; }

private:
    std::vector<TSessionPoint> FPoints;
    std::optional<TCharPos> FEnd;
    int FCurrent = 0;
    std::optional<TEdited> FEdited;
    bool FMirroring = false;
};

}  // namespace tavrin
