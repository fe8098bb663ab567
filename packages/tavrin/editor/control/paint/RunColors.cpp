/*
 * Decides by which entries of the colour table a run is painted, and which glyphs its line's flags
 * call for. AttributesOfRun lays attributes over the run's own and answers with indexes, which a
 * caller may still change before ColorsOf turns them into colours. No state is kept between calls.
 */
#include "tavrin/editor/control/paint/RunColors.h"

#include <bit>

#include "tavrin/editor-core/marks/DebugMarks.h"

namespace tavrin {
namespace {

/// The flags that colour a line, in the order of their attributes from aiExecutionPoint on.
constexpr uint16_t ColoringFlags = lfExecutionPoint | lfEnabledBreak | lfDisabledBreak | lfInvalidBreak | lfErrorLine;
/// Whatever state the line's breakpoint is in, it shows as a plain one.
constexpr uint16_t PlainBreakFlag = 0x40;

/// Lays an attribute over a run's, as far as it has colours of its own.
void Overlay(const TSyntaxAttributes& table, int attribute, TRunAttributes& run) {
    if (!table[attribute].DefaultFG)
        run.Foreground = attribute;
    if (!table[attribute].DefaultBG)
        run.Background = attribute;
}

}  // namespace

TRunAttributes AttributesOfRun(const TSyntaxAttributes& table, const TAttrEntry& run, const TLineLook& line) {
    // Without highlighting the font is that of plain text, while the colours still start from the
    // run's code.
    const int code = run.SyntaxCode, font = line.Highlighted ? code : aiPlainText;
    if (run.MarkAttr == TMarkAttr::Match)
        return {aiSearchMatch, aiSearchMatch, aiSearchMatch};

    TRunAttributes result{code, code, font};
    // Returns early, so neither the caret's line nor a breakpoint colours a tinted special block.
    if (run.MarkAttr == TMarkAttr::SpecialBlock && line.TintSpecialBlock) {
        Overlay(table, aiSyncEditBackground, result);
        return result;
    }
    if (line.Current)
        Overlay(table, aiLineHighlight, result);
    if (const unsigned flags = line.Flags & ColoringFlags) {
        // The highest flag set wins: flags of 5 have a bit width of 3, which gives the third
        // attribute from aiExecutionPoint on.
        const int attribute = aiExecutionPoint + static_cast<int>(std::bit_width(flags)) - 1;
        Overlay(table, attribute, result);
        // A block on a line coloured by its flags swaps the line's colours, so that both stay
        // visible. Where the attribute has no colours of its own, the block's are used below.
        result.Inverse =
            run.MarkAttr == TMarkAttr::Block && (result.Foreground == attribute || result.Background == attribute);
    }
    if (run.MarkAttr == TMarkAttr::Block && !result.Inverse)
        result.Foreground = result.Background = aiMarkedBlock;
    return result;
}

TRunColors ColorsOf(const TSyntaxAttributes& table, const TRunAttributes& attributes) {
    const auto at = [&](int index) { return table[index >= 0 && index < std::ssize(table) ? index : aiPlainText]; };
    const TSyntaxAttribute front = at(attributes.Foreground), back = at(attributes.Background);
    // A marked block without colours of its own takes the system's selection colours.
    TRunColors colors{front.DefaultFG && attributes.Foreground == aiMarkedBlock ? clHighlightText : front.Foreground(),
                      back.DefaultBG && attributes.Background == aiMarkedBlock ? clHighlight : back.Background(),
                      at(attributes.Font).Modifier};
    if (attributes.Inverse)
        std::swap(colors.Foreground, colors.Background);
    return colors;
}

TGutterGlyph BreakpointGlyph(uint16_t flags, bool hasCode) {
    using enum TGutterGlyph;
    const bool invalid = flags & lfInvalidBreak, verified = flags & lfVerifiedBreak;
    // An invalid breakpoint counts as enabled unless it is flagged as disabled.
    const bool enabled = (flags & lfEnabledBreak) || (invalid && !(flags & lfDisabledBreak));
    if (!enabled && !(flags & lfDisabledBreak) && !hasCode)
        return None;
    // Tested before the states below, so it hides whether the breakpoint is disabled, invalid or
    // verified.
    if (flags & PlainBreakFlag)
        return Breakpoint;
    if (enabled)
        return invalid ? InvalidBreakpoint : verified ? VerifiedBreakpoint : Breakpoint;
    if (flags & lfDisabledBreak)
        return invalid ? DisabledInvalidBreakpoint : verified ? DisabledVerifiedBreakpoint : DisabledBreakpoint;
    return verified ? VerifiedCodeLine : CodeLine;
}

TGutterGlyph ExecutionGlyph(uint16_t flags) {
    if (!(flags & lfExecutionPoint))
        return TGutterGlyph::None;
    return flags & lfOtherProcess ? TGutterGlyph::OtherExecutionPoint : TGutterGlyph::ExecutionPoint;
}

}  // namespace tavrin
