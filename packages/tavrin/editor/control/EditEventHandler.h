#pragma once

#include <memory>
#include <string>

#include "tavrin/editor/CustomEditEventHandler.h"

namespace tavrin {

class TCustomEditControl;
class TEditorHints;

/// The filter of the dialogs that read and write a block. A language may set it.
extern std::string ReadWriteBlockFilter;
/// Forgets the filter and the handlers of the hints that languages have set.
void DoneEditEventHandler();

/// Serves the editor control of an edit window: gives its hints, saves for it, reads and writes its blocks, and
/// brings it the window's search commands.
class TEditEventHandler : public TCustomEditEventHandler {
public:
    explicit TEditEventHandler(IEditWindow* window);
    ~TEditEventHandler() override;

    void SetEditControl(TCustomEditControl* control);

    void ClearEditor() override;
    void HideEditor() override;
    void DoSearchFind() override;
    void DoSearchReplace() override;
    void DoSearchAgain() override;
    void DoSearchIncremental() override;
    void DoSearchGotoLine() override;
    TValidSearchCommands GetValidSearchCommands() override;

private:
    void HookEditControl(TCustomEditControl& control);
    void UnhookEditControl(TCustomEditControl& control);
    /// Runs a command of the key map by its name in the control, which takes the focus.
    void RunInControl(std::string_view command);
    void EditReadBlock();
    void EditWriteBlock();

    TWeak<TCustomEditControl> FEditControl;
    std::unique_ptr<TEditorHints> FHints;
};

}  // namespace tavrin
