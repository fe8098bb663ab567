#pragma once

#include <QIcon>

#include "tavrin/editor-core/views/CustomEditView.h"
#include "ui/Forms.h"

namespace tavrin {

class TEditorStatusBar;

/// A frame that shows as a page of its own in the editor window. Closing the page hides the frame, which stays its
/// maker's; showing it again makes a new page.
class TTabFrame : public TFrame {
public:
    TTabFrame() = default;
    ~TTabFrame() override;

    /// Opens an editor window if there is none.
    void Show();
    void Close();

    /// The window's caption while the page is in front.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(std::string_view caption);
    /// The text of its tab.
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string_view title);
    const QIcon& Icon() const { return FIcon; }
    void SetIcon(QIcon icon);

    /// Both are null while it has no page.
    TCustomEditView* View() const { return FView.Get(); }
    TEditorStatusBar* StatusBar() const;

    /// Activated comes only after Deactivated, not at the first showing.
    TEvent<> OnActivated, OnDeactivated;
    /// The page is being closed; it is gone, closed or not.
    TEvent<> OnClose, OnDestroy;

protected:
    virtual void DoSelectFrame() { OnActivated.Send(); }
    virtual void DoDeselectFrame() { OnDeactivated.Send(); }
    virtual void DoCloseFrame() { OnClose.Send(); }
    virtual void DoDestroyingFrame() { OnDestroy.Send(); }
    virtual std::vector<TViewStatusPanel> DoGetStatusPanels() { return {}; }

private:
    class TView;

    void UpdateNames();

    TWeak<TCustomEditView> FView;
    std::string FCaption, FTitle;
    QIcon FIcon;
    /// Of the icon, among the images that tabs show.
    int FImageIndex = -1;
};

}  // namespace tavrin
