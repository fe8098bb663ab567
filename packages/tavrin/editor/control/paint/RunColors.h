#pragma once

#include "edit-engine/PaintContext.h"
#include "tavrin/editor-core/options/EditorOptions.h"

/// Which entries of the colour table paint a run of text, and which images stand beside its line.
namespace tavrin {

/// What the runs of one line have in common.
struct TLineLook {
    uint16_t Flags = 0;
    bool Highlighted = false;
    /// It has the highlight of the caret's line.
    bool Current = false;
    bool TintSpecialBlock = true;
};

/// Indexes into the colour table.
struct TRunAttributes {
    int Foreground, Background, Font;
    bool Inverse = false;

    bool operator==(const TRunAttributes&) const = default;
};

struct TRunColors {
    TColor Foreground, Background;
    TFontStyles Styles;
};

TRunAttributes AttributesOfRun(const TSyntaxAttributes& table, const qvreditu::TAttrEntry& run, const TLineLook& line);
/// An index outside the table counts as plain text.
TRunColors ColorsOf(const TSyntaxAttributes& table, const TRunAttributes& attributes);

enum class TGutterGlyph {
    None,
    Breakpoint,
    VerifiedBreakpoint,
    InvalidBreakpoint,
    DisabledBreakpoint,
    DisabledVerifiedBreakpoint,
    DisabledInvalidBreakpoint,
    ExecutionPoint,
    OtherExecutionPoint,
    CodeLine,
    VerifiedCodeLine,
    Bookmark,
    /// A place of the program's code without debug information: no line of a source stands for it.
    NoDebugCode,
};

/// `hasCode`: a breakpoint can be set on the line.
TGutterGlyph BreakpointGlyph(uint16_t lineFlags, bool hasCode);
TGutterGlyph ExecutionGlyph(uint16_t lineFlags);

}  // namespace tavrin
