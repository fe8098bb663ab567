/*
 * Passes each fold command to the function of the same purpose in EdElisions.h through WithPage,
 * which supplies the page's view, so no method here has to look for a page itself.
 */
#include "tavrin/editor/control/EditorFolds.h"

#include "tavrin/editor-core/kernel/EdElisions.h"

namespace tavrin {

void TEditorFolds::Elide(int line) {
    // The namespace must be spelled out, as the member functions named Elide hide the free ones.
    WithPage(FControl, [&](TEkView& view) { tavrin::Elide(view, line); });
}

void TEditorFolds::Elide(TCharPos pos, bool nested) {
    WithPage(FControl, [&](TEkView& view) { tavrin::Elide(view, pos, nested); });
}

void TEditorFolds::Elide(TCharPos start, TCharPos end, bool nested) {
    WithPage(FControl, [&](TEkView& view) { tavrin::Elide(view, start, end, nested); });
}

void TEditorFolds::UnElide(int line) {
    WithPage(FControl, [&](TEkView& view) { tavrin::UnElide(view, line); });
}

void TEditorFolds::UnElide(TCharPos pos, bool nested) {
    WithPage(FControl, [&](TEkView& view) { tavrin::UnElide(view, pos, nested); });
}

void TEditorFolds::UnElide(TCharPos start, TCharPos end, bool nested) {
    WithPage(FControl, [&](TEkView& view) { tavrin::UnElide(view, start, end, nested); });
}

void TEditorFolds::ElideAtCaret() {
    WithPage(FControl, [](TEkView& view) { tavrin::Elide(view); });
}

}  // namespace tavrin
