#pragma once

#include <string>

#include "base/Text.h"
#include "plugin-api/DesignEditors.h"

/// The selection editor of gesture managers, which knows the units that declare gestures that code registers.
namespace tamsel {

/// Selected with every gesture manager: the form's unit uses the units that declare the registered gestures that
/// were chosen for a control, for as long as the package is loaded.
class TGestureSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;

    /// A gesture that code registered, declared in that unit; a later report of the same name replaces the unit.
    static void AddGesture(const std::string& gestureName, const std::string& unitName);
    /// The gesture of that name was chosen for a control: its unit becomes required. Names the hook never reported
    /// change nothing.
    static void SelectGesture(const std::string& gestureName);
    /// The units required so far, each once (ignoring case), in the order they were first required.
    static const TStrings& RequiredUnits();
    /// Forgets all: the package unloads.
    static void Reset();

    void RequiresUnits(const TGetStrProc& proc) override;
};

}  // namespace tamsel
