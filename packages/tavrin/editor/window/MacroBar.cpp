/*
 * Builds three tool buttons whose actions drive the global MainKBD and its default recording.
 * Their enabled and checked states are functions that ask MainKBD, so the bar keeps no state of
 * its own that could fall out of step with recording or playback started elsewhere.
 */
#include "tavrin/editor/window/MacroBar.h"

#include <QLayout>

#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/keyboard/KeyMacro.h"
#include "ui/Actions.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

bool IsRecording() {
    // Also answers false without a MainKBD. The Execute functions use that pointer untested and
    // rely on Enabled to rule the case out.
    return MainKBD && MainKBD->IsRecording();
}

bool CanPlay() {
    // Playback needs an idle recorder and at least one recorded key, so the button stays disabled
    // until something has been recorded.
    return MainKBD && !MainKBD->IsRecording() && !MainKBD->IsPlaying() && MainKBD->DefaultRecording()->GetCount() > 0;
}

}  // namespace

TMacroBar::TMacroBar(QWidget* parent, std::function<void()> activateEditor) : QToolBar(parent) {
    SetComponentName(this, RecordToolBarName);
    setIconSize({16, 16});
    layout()->setContentsMargins({});
    layout()->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();

    // Macros work in the editor that has the focus, which a button does not move.
    const std::function<void()> focusEditor = std::move(activateEditor);
    const auto add = [this](std::string_view buttonName, TActionInfo info) {
        info.Category = "Macros";
        auto* action = new TAction(this, std::move(info));
        addAction(action);
        // The tool bar creates the button in addAction, so widgetForAction has nothing to name
        // before that call.
        SetComponentName(widgetForAction(action), buttonName);
    };
    add("PlayButton", {.Name = "PlaybackAction",
                       .Caption = "Playback Macro",
                       .Icon = "media-playback-start",
                       .Hint = "Playback Macro",
                       .Execute =
                           [=] {
                               focusEditor();
                               MainKBD->PlayKeyMacro(MainKBD->DefaultRecording());
                           },
                       .Enabled = CanPlay});
    add("RecordButton", {.Name = "RecordAction",
                         .Caption = "Record Macro",
                         .Icon = "media-record",
                         .Hint = "Record Macro",
                         .Execute =
                             [=] {
                                 focusEditor();
                                 // A press during a recording only moves the focus; it neither
                                 // restarts nor stops the recording.
                                 if (!IsRecording())
                                     MainKBD->RecordKeyMacro(MainKBD->DefaultRecording());
                             },
                         .Enabled = [] { return MainKBD != nullptr; },
                         .Checked = IsRecording});
    add("StopButton", {.Name = "StopAction",
                       .Caption = "Stop Recording",
                       .Icon = "media-playback-stop",
                       .Hint = "Stop Recording Macro",
                       .Execute = [] { MainKBD->StopRecording(); },
                       .Enabled = IsRecording});
}

}  // namespace tavrin
