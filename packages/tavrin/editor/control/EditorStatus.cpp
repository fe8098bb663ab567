/*
 * Holds the state that an editor control reports and passes each real change on to the status bar.
 * The setters go through Change, which drops a passing message, stores the value and then calls
 * the matching virtual updater; TStatus overrides these to fill the window's panels. Passing
 * messages and the old search line both take the place of all panels through SetSimpleText, so the
 * order of the calls decides what is seen.
 */
#include "tavrin/editor/control/EditorStatus.h"

#include <utility>

#include "base/Format.h"
#include "base/Settings.h"
#include "base/Utf8.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

// Indexed by the numeric value of TInsertState, so the order must follow that enumeration.
constexpr std::string_view ModeTexts[] = {"Overwrite", "Insert", "Read only"};
constexpr int MostDroppedSearchChars = 255;

}  // namespace

bool UseOldSearchUI() {
    return AppIniFile().ReadString("Globals", "UseOldSearchUI") == "1";
}

// The type comes from the field alone, as type_identity_t keeps the value out of deduction; so
// SetInsert can pass a plain TInsertState for an optional field.
template <class T>
void TCustomStatus::Change(T& field, std::type_identity_t<T> value, void (TCustomStatus::*update)()) {
    if (field != value) {
        // Goes before the updater, so that the panels are back when it writes to them.
        if (!FTempTextFollows && !FTempText.empty()) {
            FTempText.clear();
            UpdateTempText();
        }
        // Stored before the call, because the updaters read the new value through the accessors.
        field = value;
        (this->*update)();
    } else if (FSearching && UseOldSearchUI()) {
        UpdateSearchText();
    }
}

void TCustomStatus::SetCursor(qvreditu::TEdPos value) {
    Change(FEdCursor, value, &TCustomStatus::UpdateCursor);
}

void TCustomStatus::SetInsert(TInsertState value) {
    Change(FInsert, value, &TCustomStatus::UpdateInsert);
}

void TCustomStatus::SetModified(bool value) {
    Change(FModified, value, &TCustomStatus::UpdateModified);
}

void TCustomStatus::SetRecording(bool value) {
    // Recording shares the mode's updater, since both show in the same panel.
    Change(FRecording, value, &TCustomStatus::UpdateInsert);
}

void TCustomStatus::SetSearching(bool value) {
    // Reset before Change, whose updater may already write the search line with its wrapped
    // wording.
    if (value != FSearching)
        WrapAround = false;
    Change(FSearching, value, &TCustomStatus::UpdateSearching);
}

void TCustomStatus::SetTempText(std::string_view value) {
    // After ChangeComing, a text set here survives a following SetCursor; ChangeCame ends that,
    // and the next changed value clears it.
    FTempTextFollows = FChangeComing;
    if (std::exchange(FTempText, value) != value)
        UpdateTempText();
}

void TCustomStatus::ForceUpdate() {
    // The updaters are called directly, so a passing message stays set, which Change would have
    // cleared.
    UpdateCursor();
    UpdateInsert();
    UpdateModified();
}

// A view without code, such as a form's designer, has no caret, typing mode or modified text of its own to show; the
// editor's panels stay empty while it shows and are filled again when the code comes back.

void TStatus::UpdateCursor() {
    FEditWindow.SetPanelText(
        spCaret, FEditWindow.ShowsCodeView() ? Format("%6d:%4d", EdCursor().LineNum, EdCursor().Col) : std::string());
}

void TStatus::UpdateInsert() {
    TCustomStatus::UpdateInsert();
    const bool shown = FEditWindow.ShowsCodeView();
    FEditWindow.SetPanelText(spMode, !shown        ? ""
                                     : Recording() ? "Recording"
                                     : Insert()    ? ModeTexts[static_cast<int>(*Insert())]
                                                   : "");
}

void TStatus::UpdateModified() {
    TCustomStatus::UpdateModified();
    FEditWindow.SetPanelText(spModified, FEditWindow.ShowsCodeView() && Modified() ? "Modified" : "");
}

void TStatus::UpdateSearching() {
    if (UseOldSearchUI()) {
        FEditWindow.ShowViewBar(!Searching());
        // When a search ends this brings the panels back, as UpdateSearchText does nothing by
        // then.
        FEditWindow.SetSimpleText({});
    }
    FEditWindow.ShowRecordToolBar(!Searching());
    // Comes last, because it writes the search line that the empty text above would wipe out.
    TCustomStatus::UpdateSearching();
}

void TStatus::UpdateSearchText() {
    if (!Searching())
        return;
    if (!UseOldSearchUI())
        return FEditWindow.UpdateIncrSearchText();
    std::string_view tail = EnvironmentOptions().SearchText;
    const auto line = [&] {
        return Format(WrapAround ? "Wrapped Around - Searching for: %s" : "Searching for: %s", tail);
    };
    // Drops whole UTF-8 characters from the front until the line fits, so the end of the text
    // stays visible: "abcd" becomes "bcd". The lambda sees each shortened tail by reference. After
    // 255 drops the line is shown even if still too long.
    for (int dropped = 0; dropped < MostDroppedSearchChars && !tail.empty() && !FEditWindow.FitsStatusBar(line());
         ++dropped)
        tail.remove_prefix(DecodeUtf8(tail, 0).Length);
    FEditWindow.SetSimpleText(line());
}

void TStatus::UpdateTempText() {
    FEditWindow.ShowViewBar(TempText().empty());
    FEditWindow.ShowRecordToolBar(TempText().empty());
    FEditWindow.SetSimpleText(TempText());
}

}  // namespace tavrin
