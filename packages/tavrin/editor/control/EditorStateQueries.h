#pragma once

#include <string>

#include "tavrin/editor/control/ControlCommands.h"

namespace tavrin {

class TCustomEditControl;

/// What a program that drives the IDE from outside asks of an editor control about its state: the caret, the
/// lines, the key mapping and the annotations of the caret's line. Without a page the answers are 0 or empty.
class TEditorStateQueries {
public:
    explicit TEditorStateQueries(const TCustomEditControl& control) : FControl(control) {}

    /// -1 for a query it does not know.
    TZombieAnswer Answer(TZombieQuery query, int parameter = 0) const;
    /// As the page has it; 0 without a page.
    int HistoryDiffState() const;
    /// Of the caret's line; -1 and empty without an annotation provider.
    int AnnotationIntensity() const;
    std::string AnnotationGutterText() const;
    /// The text of the hint shown last.
    const std::string& LastHintText() const;

private:
    const TCustomEditControl& FControl;
};

}  // namespace tavrin
