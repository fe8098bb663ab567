/*
 * Shows plug-ins' views as pages of editor windows and reopens them from a saved desktop. A
 * registry maps each identifier to the function that recreates its view: SaveViewState writes the
 * identifier, and LoadViewState reads it back, calls the function and opens a page for the result.
 * EditViewManager knows all these pages under one class name, registered with the first identifier
 * and withdrawn with the last.
 */
#include "tavrin/editor/services/OTACustomEditView.h"

#include "base/Format.h"
#include "base/IniFile.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"

namespace tavrin {
namespace {

// SaveViewState writes under IdentifierKey and LoadViewState reads it, so changing it cuts off the
// desktops saved before.
constexpr std::string_view ViewClassName = "TOTACustomEditView", IdentifierKey = "OTAEditViewType";

// Whether it is empty also decides when the class name is registered with EditViewManager and
// withdrawn.
std::map<std::string, TRecreateEditorViewFunc> RegisteredViews;

void LoadViewState(const TCustomIniFile& desktop, std::string_view section, IEditWindow& window) {
    // An identifier that no plug-in has registered opens no page, and neither does a function that
    // answers null.
    const auto found = RegisteredViews.find(desktop.ReadString(section, IdentifierKey));
    const auto view = found == RegisteredViews.end() ? nullptr : found->second();
    if (view)
        NewEditView<TOTACustomEditView>(&window, view);
    if (const auto state = Supports<INTACustomEditorViewState>(view))
        state->LoadViewState(desktop, section);
}

}  // namespace

void TOTACustomEditView::RegisterEditorView(std::string_view viewIdentifier, TRecreateEditorViewFunc recreate) {
    // Refused here because LoadViewState calls the function without testing it.
    if (!recreate)
        throw ENonAIRException("Invalid Method passed to RegisterEditorView");
    // Has to be tested before the emplace, after which the map is never empty.
    if (RegisteredViews.empty())
        EditViewManager().RegisterEditView(ViewClassName, LoadViewState);
    // On a duplicate the first registration stays in force.
    if (!RegisteredViews.emplace(viewIdentifier, std::move(recreate)).second)
        throw EListError(Format("The editor view \"%s\" is registered already", viewIdentifier));
}

void TOTACustomEditView::UnRegisterEditorView(std::string_view viewIdentifier) {
    // Its package is going, so a page cannot refuse.
    for (const auto& page : Pages())
        if (page && page->FView->GetViewIdentifier() == viewIdentifier)
            page->Free();
    // The count guards against a second withdrawal: an unknown identifier erases 0 entries, so an
    // already empty registry does not unregister the class name again.
    if (RegisteredViews.erase(std::string(viewIdentifier)) > 0 && RegisteredViews.empty())
        EditViewManager().UnregisterEditView(ViewClassName);
}

// A list of its own, so that UnRegisterEditorView can free pages without walking the windows'
// lists as they change. The references are weak because a page may go while the list is in use.
std::vector<TWeak<TOTACustomEditView>> TOTACustomEditView::Pages() {
    std::vector<TWeak<TOTACustomEditView>> pages;
    for (TEditWindow* window : EditWindowList())
        for (TCustomEditView* page : window->Pages())
            if (auto* custom = dynamic_cast<TOTACustomEditView*>(page))
                pages.emplace_back(custom);
    return pages;
}

TOTACustomEditView* TOTACustomEditView::Find(const Ref<INTACustomEditorView>& view) {
    for (const auto& page : Pages())
        if (page->FView == view)
            return page.Get();
    return nullptr;
}

void TOTACustomEditView::AfterConstruction() {
    // Made before the base class runs, so GetViewObject already has the widget to give.
    FFrame = FView->CreateFrame();
    TCustomEditView::AfterConstruction();
}

void TOTACustomEditView::BeforeDestruction() {
    TCustomEditView::BeforeDestruction();
    if (FFrame)
        FFrame->deleteLater();  // One of its own buttons may be closing the page.
}

void TOTACustomEditView::SelectView(int) {
    FView->SelectView();
    GetOwner()->SetActiveEditorControl(FFrame);
    auto* window = dynamic_cast<TEditWindow*>(GetOwner());
    if (const auto panels = Supports<INTACustomEditorViewStatusPanel>(FView); panels && window) {
        // The bar is set up for this page before the texts go in, which are placed by position:
        // the first text in panel 0, the second in panel 1.
        window->Bars().ConfigureStatusBar(this);
        for (int index = 0; const auto& text : panels->GetStatusTexts())
            window->StatusBar().SetPanelText(index++, text);
    }
}

void TOTACustomEditView::DeselectView() {
    FView->DeselectView();
    TCustomEditView::DeselectView();
}

std::vector<TViewStatusPanel> TOTACustomEditView::GetStatusPanels() {
    std::vector<TViewStatusPanel> result;
    if (const auto panels = Supports<INTACustomEditorViewStatusPanel>(FView))
        for (int width : panels->GetStatusPanels())
            result.push_back({width});
    return result;
}

Ref<IInterface> TOTACustomEditView::GetStructureContext() {
    const auto structure = Supports<IOTACustomEditorViewStructure>(FView);
    return structure ? structure->GetStructureContext() : nullptr;
}

std::string TOTACustomEditView::GetStructureType() {
    const auto structure = Supports<IOTACustomEditorViewStructure>(FView);
    return structure ? structure->GetStructureType() : "";
}

TCustomEditView* TOTACustomEditView::CloneEditView(IEditWindow& window) {
    const auto clone = FView->CloneEditorView();
    // A view that gives no clone opens no page.
    return clone ? NewEditView<TOTACustomEditView>(&window, clone) : nullptr;
}

void TOTACustomEditView::Close() {
    // The view may refuse by answering false, and the page then stays open.
    if (FView->Close())
        TCustomEditView::Close();
}

void TOTACustomEditView::SaveViewState(TCustomIniFile& desktop, std::string_view section) {
    // A view without this interface writes nothing, not even its identifier, so LoadViewState has
    // nothing to reopen it by. One that has it shares the section with IdentifierKey and must
    // leave that key alone.
    if (const auto state = Supports<INTACustomEditorViewState>(FView)) {
        desktop.WriteString(section, IdentifierKey, FView->GetViewIdentifier());
        state->SaveViewState(desktop, section);
    }
}

}  // namespace tavrin
