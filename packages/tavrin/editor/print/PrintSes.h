#pragma once

namespace tavrin {

class TEditorFont;
class TEditView;
struct TPrintOptions;

/// Prints the page's text, or the lines of its block, on Printer(). A window shows meanwhile, whose Cancel button
/// throws EAbort.
void PrintEditView(TEditView& view, const TPrintOptions& options, const TEditorFont& font, bool printBlock);

}  // namespace tavrin
