#pragma once

#include <functional>

#include "plugin-api/EditorAnnotations.h"
#include "tavrin/editor-core/options/EditorOptions.h"

namespace tavrin {

struct TEdFontRecord;

/// How an editor control shows its page: the colours of the syntax, the fonts, whether modified lines are marked,
/// and the provider of the annotations in the gutter. They start as the environment's options have them. What is
/// given by pointer or reference must outlive its use here.
class TEditorViewOptions {
public:
    /// What it takes of its control.
    struct THost {
        /// The cells, the gutter and every row follow the fonts.
        std::function<void()> FontsChanged;
        /// Repaints the whole control.
        std::function<void()> Invalidate;
    };

    explicit TEditorViewOptions(THost host);

    /// These references stay valid while the values change, for the painters to read.
    const TSyntaxAttributes* const& Colors() const { return FColors; }
    const TEdFontRecord* const& Fonts() const { return FFonts; }
    const Ref<IOTAAnnotationLineProvider>& Annotations() const { return FAnnotations; }
    const bool& ShowModifiedLines() const { return FShowModifiedLines; }
    /// How many cells the annotations take in the gutter.
    int AnnotationCells() const { return FAnnotationCells; }
    const TEdFontRecord& FontRecord() const { return *FFonts; }
    const TSyntaxAttributes& SyntaxAttributes() const { return *FColors; }

    void SetColors(const TSyntaxAttributes& colors);
    void SetFonts(const TEdFontRecord& fonts);
    void SetShowModifiedLines(bool value);
    void SetAnnotations(Ref<IOTAAnnotationLineProvider> provider);

private:
    THost FHost;
    const TSyntaxAttributes* FColors;
    const TEdFontRecord* FFonts;
    Ref<IOTAAnnotationLineProvider> FAnnotations;
    int FAnnotationCells = 0;
    bool FShowModifiedLines = true;
};

}  // namespace tavrin
