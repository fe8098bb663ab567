/*
 * Holds pointers to the colours and fonts in force and tells the control when they change. Fonts
 * and annotations go through FontsChanged, as both affect the layout; the other settings just
 * repaint.
 */
#include "tavrin/editor/control/EditorViewOptions.h"

#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {

TEditorViewOptions::TEditorViewOptions(THost host)
    : FHost(std::move(host)),
      FColors(&EnvironmentOptions().GetEdColors()),
      FFonts(&EnvironmentOptions().GetEdFont().FontRecord()) {}

void TEditorViewOptions::SetColors(const TSyntaxAttributes& colors) {
    FColors = &colors;
    FHost.Invalidate();
}

void TEditorViewOptions::SetFonts(const TEdFontRecord& fonts) {
    FFonts = &fonts;
    FHost.FontsChanged();
}

void TEditorViewOptions::SetShowModifiedLines(bool value) {
    // The exchange yields the old value, so setting the same one again repaints nothing.
    if (std::exchange(FShowModifiedLines, value) != value)
        FHost.Invalidate();
}

void TEditorViewOptions::SetAnnotations(Ref<IOTAAnnotationLineProvider> provider) {
    // Read before the move below empties `provider`.
    FAnnotationCells = provider ? std::max(provider->GetMaxGutterWidth(), 0) : 0;
    FAnnotations = std::move(provider);
    FHost.FontsChanged();
}

}  // namespace tavrin
