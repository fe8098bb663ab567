#pragma once

#include <optional>

#include "base/Interfaces.h"
#include "edit-engine/Types.h"
#include "tavrin/editor/control/ControlCommands.h"

namespace tavrin {

class TCustomEditControl;

/// What an editor control reports about itself. A change of any value takes the temporary text away, unless the
/// change was announced as coming and the text was set after that: the text then stands for what followed the change.
class TCustomStatus : public virtual TObject {
public:
    /// `Col` is a cell.
    qvreditu::TEdPos EdCursor() const { return FEdCursor; }
    void SetCursor(qvreditu::TEdPos value);
    void SetLine(int line) { SetCursor({FEdCursor.Col, line}); }
    void SetCol(int col) { SetCursor({col, FEdCursor.LineNum}); }
    /// Nothing before the first report.
    std::optional<TInsertState> Insert() const { return FInsert; }
    void SetInsert(TInsertState value);
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    bool Searching() const { return FSearching; }
    void SetSearching(bool value);
    bool Recording() const { return FRecording; }
    void SetRecording(bool value);
    const std::string& TempText() const { return FTempText; }
    void SetTempText(std::string_view value);
    /// The values are about to change, and will be set later: a temporary text set from now on stays when they come.
    void ChangeComing() { FChangeComing = true; }
    /// The values announced by ChangeComing have been set.
    void ChangeCame() { FChangeComing = FTempTextFollows = false; }
    /// Shows the caret, the mode and the modified mark anew.
    void ForceUpdate();
    virtual void UpdateWrapAround() {}
    virtual void UpdateSearchText() {}

    /// Set by the control's SetStatus.
    TWeak<TCustomEditControl> EditControl;
    int ErrorCode = -1;
    /// The last search went round the end of the text.
    bool WrapAround = false;

protected:
    virtual void UpdateCursor() {}
    virtual void UpdateInsert() { UpdateSearchText(); }
    virtual void UpdateModified() { UpdateSearchText(); }
    virtual void UpdateSearching() { UpdateSearchText(); }
    virtual void UpdateTempText() {}

private:
    template <class T>
    void Change(T& field, std::type_identity_t<T> value, void (TCustomStatus::*update)());

    qvreditu::TEdPos FEdCursor;
    std::optional<TInsertState> FInsert;
    bool FModified = false;
    bool FSearching = false;
    bool FRecording = false;
    std::string FTempText;
    bool FChangeComing = false;
    /// The temporary text was set after the coming change was announced.
    bool FTempTextFollows = false;
};

/// The panels of the status bar under a text.
enum TStatusPanel { spMacroBar, spCaret, spMode, spModified, spViewTabs };

/// What TStatus asks of its edit window.
struct IStatusWindow : virtual IInterface {
    /// Whether it shows the code of a TEditView, rather than a sub-view in its place.
    virtual bool ShowsCodeView() = 0;
    /// Ignores a panel that the bar lacks now.
    virtual void SetPanelText(int panel, std::string_view text) = 0;
    /// One text in place of all panels; an empty one brings them back.
    virtual void SetSimpleText(std::string_view text) = 0;
    virtual bool FitsStatusBar(std::string_view text) = 0;
    virtual void ShowViewBar(bool visible) = 0;
    virtual void ShowRecordToolBar(bool visible) = 0;
    virtual void UpdateIncrSearchText() = 0;
    virtual void SetSearchWrapIndicator(bool wrapped) = 0;
};

/// Shows the state in the status bar of the edit window that owns it.
class TStatus : public TCustomStatus {
public:
    explicit TStatus(IStatusWindow& window) : FEditWindow(window) {}
    void UpdateWrapAround() override { FEditWindow.SetSearchWrapIndicator(WrapAround); }
    void UpdateSearchText() override;

protected:
    void UpdateCursor() override;
    void UpdateInsert() override;
    void UpdateModified() override;
    void UpdateSearching() override;
    void UpdateTempText() override;

private:
    IStatusWindow& FEditWindow;
};

/// Whether incremental search shows its text in the status bar, and not in the search bar.
bool UseOldSearchUI();

}  // namespace tavrin
