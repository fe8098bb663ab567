#pragma once

#include <span>
#include <string>
#include <string_view>

#include "plugin-api/Notifier.h"

inline namespace dravel {

/// Colours the lines of one language. A line's class is the highlighter's own note of what is still open at the
/// line's start, 0 for nothing.
struct IOTAHighlighter : virtual IOTANotifier {
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    /// Gives each byte of the line a syntax code.
    virtual void Tokenize(uint8_t startClass, std::string_view line, std::span<uint8_t> codes) = 0;
    /// The class of the line after this one.
    virtual uint8_t TokenizeLineClass(uint8_t startClass, std::string_view line) = 0;
};

/// A stretch of a sample text.
struct TOTAPreviewBlock {
    int StartLine, StartCol, EndLine, EndCol;
    std::string Description;
};

/// The lines of a sample text that show each mark; -1 for none.
struct TOTAPreviewLines {
    int InvalidBreakpoint = -1, CurrentInstruction = -1, ValidBreakpoint = -1, DisabledBreakpoint = -1, Error = -1;
};

/// A highlighter that has a sample for the colour options.
struct IOTAHighlighterPreview : virtual IInterface {
    virtual std::string GetDisplayName() = 0;
    virtual std::string GetSampleText() = 0;
    virtual std::string GetSampleSearchText() = 0;
    virtual TOTAPreviewLines GetMarkedLines() = 0;
    virtual TOTAPreviewBlock GetBlock() = 0;
};

/// Where that sample shows a block that can be folded, and one that is.
struct IOTAElisionPreview : virtual IInterface {
    virtual TOTAPreviewBlock GetElidableBlock() = 0;
    virtual TOTAPreviewBlock GetElidedBlock() = 0;
};

/// Removing a highlighter moves those after it down by one.
struct IOTAHighlightServices : virtual IInterface {
    virtual int GetHighlighterCount() = 0;
    /// Nothing for an index out of range.
    virtual Ref<IOTAHighlighter> GetHighlighter(int index) = 0;
    virtual int AddHighlighter(Ref<IOTAHighlighter> highlighter) = 0;
    virtual void RemoveHighlighter(int index) = 0;
};

}  // namespace dravel
