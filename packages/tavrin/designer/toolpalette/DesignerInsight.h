#pragma once

#include <QElapsedTimer>
#include <memory>
#include <string>

#include "plugin-api/PaletteAPI.h"
#include "tavrin/designer/toolpalette/PopupWindow.h"
#include "tavrin/services/ui/HookControls.h"

inline namespace kiriv {
class TCategoryButtons;
struct TButtonItem;
}  // namespace kiriv

namespace tavrin {

class TColorSaver;
class TPaletteLoader;
class TMappedComponentGroup;

/// A small type-to-find palette over a designer: the Tool Palette's items in its layout and colours, narrowed to the
/// names that begin with what the user types. Enter or a double click runs the chosen item and closes it. It takes
/// the keys that its caller's hook list hands it while it shows; the caller places it, and frees it. Every category
/// shows open, and the buttons that the user hid in the Tool Palette are listed too.
class TDesignerInsightPopup : public TPopupWindow, public IEditorHook {
public:
    explicit TDesignerInsightPopup(THookControlList* hookList);
    ~TDesignerInsightPopup() override;

    /// Hooks it, clears the search and shows it at the screen point, loaded afresh.
    void Popup(QPoint position);
    /// Unhooks and hides it.
    void CloseUp();
    bool ShowItem(const Ref<IOTABasePaletteItem>& item) const;
    void LoadPalette();
    void RemoveLastFilterItem();
    const std::string& Filter() const { return FFilter; }
    TCategoryButtons& Buttons() const { return *FCategoryButtons; }

    THookResult KeyDown(const QKeyEvent& event) override;
    bool ClaimsKey(const QKeyEvent&) override { return isVisible(); }
    void CancelMode(bool) override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    TDesignerInsightPopup(THookControlList* hookList, TCategoryButtons* buttons);
    void InitialShownLoadPalette();
    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item);
    void PaletteButtonClicked(TButtonItem& button);
    void Run(TButtonItem& button);
    void PaletteDrawText(TButtonItem& button, QPainter& painter, QRect rect);
    int PaletteDrawIcon(TButtonItem& button, QPainter& painter, QRect rect);

    TCategoryButtons* FCategoryButtons;
    QElapsedTimer FLastClickTime;
    std::unique_ptr<TColorSaver> FCategoryColors;
    std::unique_ptr<TPaletteLoader> FPaletteLoader;
    Ref<TMappedComponentGroup> FCurrentLayout;
    std::string FFilter;
    /// The caller's: not owned.
    THookControlList* FHookList;
};

/// Whether the user has switched Designer Insight on.
bool ShowDesignerInsight();

/// The popup that typing on a form opens while Designer Insight is switched on; null until it first opened.
TDesignerInsightPopup* DesignerInsight();

/// Lets a character typed on a form designer open Designer Insight, with the character as the start of its search.
void InitDesignerInsight();
void DoneDesignerInsight();

}  // namespace tavrin
