/*
 * Translates outside queries into calls on the control, its page state, its page and its
 * annotation provider, holding no state of its own. Answer serves the queries that carry a number;
 * the other methods each serve one question.
 */
#include "tavrin/editor/control/EditorStateQueries.h"

#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"

namespace tavrin {

TZombieAnswer TEditorStateQueries::Answer(TZombieQuery query, int parameter) const {
    switch (query) {
        case TZombieQuery::CaretCol: return FControl.PageState().CaretX();
        case TZombieQuery::CaretLine: return FControl.PageState().CaretY();
        case TZombieQuery::LineCount: return FControl.LineCount();
        case TZombieQuery::LinesInWindow: return FControl.PageState().LinesInWindow();
        case TZombieQuery::LineText: return FControl.PageState().LineText();
        case TZombieQuery::TopLine: return FControl.PageState().TopLine();
        case TZombieQuery::Keymapping: return EnvironmentOptions().EditorKeymapping.Value();
        // The only query that uses the parameter, as the line whose length is wanted.
        case TZombieQuery::LineLength: return FControl.EkView() ? GetLineLength(*FControl.EkView(), parameter) : 0;
    }
    // The switch has no default, so a number outside the enumeration, as a caller may send, ends
    // here.
    return -1;
}

int TEditorStateQueries::HistoryDiffState() const {
    TEditView* page = FControl.CurEditView();
    return page ? page->GetZombieHistoryDiffState() : 0;
}

int TEditorStateQueries::AnnotationIntensity() const {
    const auto& provider = FControl.ViewOptions().Annotations();
    return provider ? provider->GetIntensity(FControl.PageState().CaretY()) : -1;
}

std::string TEditorStateQueries::AnnotationGutterText() const {
    const auto& provider = FControl.ViewOptions().Annotations();
    return provider ? provider->GetGutterInfo(FControl.PageState().CaretY()) : "";
}

const std::string& TEditorStateQueries::LastHintText() const {
    // A reference into the control: it changes with the next hint and must not outlive the
    // control.
    return FControl.ZombieLastHintText;
}

}  // namespace tavrin
