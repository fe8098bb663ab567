/*
 * Maps gesture names to the units that define them and gathers the units that chosen gestures
 * need, in one state shared by all editors; AddGesture has to come before SelectGesture for a name
 * to be found.
 */
#include "tamsel/GestureSelectionEditor.h"

#include <algorithm>
#include <map>

namespace tamsel {
namespace {

struct TGestureUnits {
    std::map<std::string, std::string> UnitOfGesture;
    TStrings Required;
};

TGestureUnits& GestureUnits() {
    static TGestureUnits units;
    return units;
}

}  // namespace

void TGestureSelectionEditor::AddGesture(const std::string& gestureName, const std::string& unitName) {
    GestureUnits().UnitOfGesture.insert_or_assign(gestureName, unitName);
}

// A name that was not added is ignored. Two gestures from the same unit list it once.
void TGestureSelectionEditor::SelectGesture(const std::string& gestureName) {
    auto& units = GestureUnits();
    const auto it = units.UnitOfGesture.find(gestureName);
    if (it == units.UnitOfGesture.end())
        return;
    if (std::ranges::none_of(units.Required, [&](const std::string& unit) { return SameText(unit, it->second); }))
        units.Required.push_back(it->second);
}

const TStrings& TGestureSelectionEditor::RequiredUnits() { return GestureUnits().Required; }

// Forgets both the known gestures and the required units.
void TGestureSelectionEditor::Reset() { GestureUnits() = {}; }

void TGestureSelectionEditor::RequiresUnits(const TGetStrProc& proc) {
    TSelectionEditor::RequiresUnits(proc);
    for (const auto& unit : GestureUnits().Required)
        proc(unit);
}

}  // namespace tamsel
