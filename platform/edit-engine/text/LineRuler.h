#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "edit-engine/Types.h"

namespace qvreditu {

/// One place in a line, counted in all three ways.
struct TSpot {
    int Index = 0;
    int Col = 1;
    int Cell = 1;
    /// How far it lies inside the tab at `Index`.
    int IntoTab = 0;
};

class TLineRuler;
struct TTextChange;

/// Places along a long line at even distances, each the start of a character, found as they are first asked for. A
/// ruler starts from the nearest one instead of the line's start. Safe to share between threads.
class TRulerMarks {
public:
    /// Forgets the places that an edit at the index may move.
    void Truncate(int index);

private:
    friend class TLineRuler;
    TSpot Before(const TLineRuler& ruler, int TSpot::* measure, int target);

    std::mutex FLock;
    std::vector<TSpot> FSpots{TSpot{}};
};

/// The marks of a text's long lines, which follow its edits.
class TLineMarksTable {
public:
    /// Null for a line too short to need them.
    std::shared_ptr<TRulerMarks> For(int line, size_t length) const;
    void Follow(const TTextChange& change);
    void Clear();

private:
    mutable std::mutex FLock;
    mutable std::map<int, std::shared_ptr<TRulerMarks>> FLines;
};

/// Converts between the indexes, columns and cells of one line. A place inside a character is that character's start.
/// With marks, a look-up costs as much anywhere in a line as near its start.
class TLineRuler {
public:
    TLineRuler(std::string_view text, const TTabRack& tabs, std::shared_ptr<TRulerMarks> marks = {})
        : FText(text), FTabs(tabs), FMarks(std::move(marks)) {}

    TSpot AtIndex(int index) const { return Find(&TSpot::Index, index); }
    TSpot AtCol(int col) const { return Find(&TSpot::Col, col); }
    TSpot AtCell(int cell) const { return Find(&TSpot::Cell, cell); }
    TSpot End() const { return AtIndex(static_cast<int>(FText.size())); }
    /// The place after the character that starts at this one, which lies inside the text.
    TSpot Next(TSpot spot) const;

private:
    friend class TRulerMarks;
    TSpot Find(int TSpot::* measure, int target) const;
    TSpot FindFrom(TSpot spot, int TSpot::* measure, int target) const;

    std::string_view FText;
    const TTabRack& FTabs;
    std::shared_ptr<TRulerMarks> FMarks;
};

}  // namespace qvreditu
