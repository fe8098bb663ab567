#pragma once

namespace tavrin {

class TEditorFont;
class TEditView;
struct TPrintOptions;

/// Prints the page's text, or the lines of its block, on Printer(), from posted calls: it returns at once, and a
/// window shows until the end, whose Cancel stops the printing with nothing printed.
void PrintEditView(TEditView& view, const TPrintOptions& options, const TEditorFont& font, bool printBlock);

}  // namespace tavrin
