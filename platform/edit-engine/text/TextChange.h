#pragma once

#include "edit-engine/Types.h"

namespace qvreditu {

/// Where a position goes when text is inserted exactly at it.
enum class TGravity { StaysBefore, MovesAfter };

/// One replacement, as those who keep positions need to know it.
struct TTextChange {
    TCharPos Start;
    TCharPos OldEnd;
    TCharPos NewEnd;
    /// Of the lines that it touches, one lives on with its flags: the first, or when this is set the last, because
    /// only text in front of that line came or went.
    bool KeepsLastLine = false;

    int LineDelta() const { return NewEnd.LineNum - OldEnd.LineNum; }
    bool WithinOneLine() const { return Start.LineNum == OldEnd.LineNum && Start.LineNum == NewEnd.LineNum; }

    /// A position inside the replaced text goes to the start.
    TCharPos Map(TCharPos pos, TGravity gravity = TGravity::MovesAfter) const {
        if (pos < Start || (pos == Start && (gravity == TGravity::StaysBefore || Start != OldEnd)))
            return pos;
        if (pos < OldEnd)
            return Start;
        if (pos.LineNum == OldEnd.LineNum)
            return {NewEnd.Index + pos.Index - OldEnd.Index, NewEnd.LineNum};
        return {pos.Index, pos.LineNum + LineDelta()};
    }

    /// 0 for a line that is gone.
    int MapLine(int line) const {
        if (line < Start.LineNum)
            return line;
        if (line > OldEnd.LineNum || (KeepsLastLine && line == OldEnd.LineNum))
            return line + LineDelta();
        return !KeepsLastLine && line == Start.LineNum ? line : 0;
    }
};

}  // namespace qvreditu
