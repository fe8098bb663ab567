#include "tavrin/editor/window/EditWindowSelection.h"

#include "base/Scope.h"
#include "plugin-api/PaletteAPI.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowViewTabs.h"

namespace tavrin {

void TEditWindowSelection::Show(TCustomEditView& page, std::string_view viewIdentifier) {
    const TPaletteUpdate paletteUpdate;
    Leave();
    FHost.Pages.SetSelected(&page);
    FHost.ViewTabs.Choose(page, viewIdentifier);
    FHost.UpdateCaption();
    FHost.ViewTabs.Show();
}

void TEditWindowSelection::Leave() {
    TCustomEditView* page = FHost.Pages.Selected();
    if (!page)
        return;
    TFinally forget([this] {
        FHost.Pages.SetSelected(nullptr);
        FHost.ViewTabs.Unchoose();
    });
    CancelCodeInsight();
    FHost.ViewTabs.LeavePage();
    if (TCustomEditView* selected = FHost.Pages.Selected())
        selected->DeselectView();
}

bool TEditWindowSelection::Select(TCustomEditView& page, std::string_view viewIdentifier) {
    TCustomEditView& top = page.TopLevelView();
    if (FHost.Pages.IndexOf(&top) < 0)
        return false;
    const std::string identifier(viewIdentifier.empty() && &page != &top ? page.GetFileName() : viewIdentifier);
    if (FHost.Pages.Selected() != &top && identifier.empty())
        top.SaveChildIndexAndViewIdentifier(0, {});
    FHost.Pages.Request(&top, identifier);
    if (FHost.Pages.Selected() == &top)
        FHost.ViewTabs.Select(FHost.ViewTabs.IdentifierToIndex(identifier).value_or(0));
    return true;
}

void TEditWindowSelection::UpdateNames(TCustomEditView& page) {
    TCustomEditView& top = page.TopLevelView();
    const int index = FHost.Pages.IndexOf(&top);
    if (index < 0 || top.IsDestroying())
        return;
    FHost.Pages.Refresh(index);
    if (FHost.Pages.Selected() == &top) {
        FHost.UpdateCaption();
        FHost.ViewTabs.UpdateViewInfo(top);
    }
    FHost.UpdateDocks();
}

}  // namespace tavrin
