/*
 * Keeps the state of closed source modules and lets the desktop reopen them. On closing, Capture
 * takes the main source's view, its elisions and bookmarks, and the state of the designer;
 * SaveState and LoadState carry these through a line of text, and RestoreModule puts them back.
 * The form handler finds or creates the module itself. Both are registered under one name at
 * start-up and taken off by it at the end.
 */
#include "base/Format.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/history/ClosedView.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {
namespace {

// Used for registering and unregistering alike, and answered by the form handler as its name, so
// the places must agree.
constexpr char SourceHandlerName[] = "TSourceModule";

TEditBuffer* MainSourceOf(TDocModule& module) {
    auto* source = dynamic_cast<TSourceModule*>(&module);
    return source ? source->GetMainSource() : nullptr;
}

class TClosedSourceModule : public TClosedView {
public:
    static bool CanHandleModule(TDocModule& module) { return dynamic_cast<TSourceModule*>(&module); }

    void Capture(TDocModule& module) override {
        TClosedView::Capture(module);
        // Without a captured view the elisions and bookmarks stay as they were, yet the designer's
        // state is still taken.
        if (TEditView* view = CaptureView(MainSourceOf(module))) {
            FElisions = PrintElisions(view->EkView);
            FBookmarks = PrintBookmarks(view->EkView);
        }
        FDesignerState = module.GetDesignerState();
    }

    void LoadState(const TDelimitedString& items) override {
        TClosedView::LoadState(items);
        // The positions mirror SaveState: designer bits, form on top, elisions, bookmarks, counted
        // from the first item the base class leaves free. A number that cannot be read becomes 0,
        // which means no flags.
        FDesignerState = TDesignerState::FromBits(static_cast<uint8_t>(StrToIntDef(items.GetItem(FirstFreeItem), 0)));
        FFormOnTop = StrToIntDef(items.GetItem(FirstFreeItem + 1), 0) != 0;
        FElisions = items.GetItem(FirstFreeItem + 2);
        FBookmarks = items.GetItem(FirstFreeItem + 3);
    }

    std::string SaveState() const override {
        // The texts are quoted so that commas within them do not split the stored line.
        return Format("%s,%d,%d,%s,%s", TClosedView::SaveState(), FDesignerState.Bits(), int{FFormOnTop},
                      QuotedStr(FElisions), QuotedStr(FBookmarks));
    }

    void RestoreModule(TDocModule& module) override {
        TEditBuffer* buffer = MainSourceOf(module);
        TEditView* view = RestoreView(buffer);
        if (!view)
            return;
        // Elisions and bookmarks are both in place before the buffer's views are updated, so one
        // update shows the two.
        InsertSavedElisions(view->EkView, FElisions);
        ClampViews(view->EkView);
        InsertSavedBookmarks(view->EkView, FBookmarks);
        buffer->UpdateViews(true);
        // The designer comes back only if it was visible at the time of capture, and not for a
        // module that has been closed meanwhile.
        if (!module.IsClosed && FDesignerState.Has(TDesignerFlag::Visible))
            module.ShowFormAs(ShowStateOf(FDesignerState));
    }

private:
    TDesignerState FDesignerState;
    /// Only kept, for the stored line.
    bool FFormOnTop = false;
    std::string FElisions;
    std::string FBookmarks;
};

class TSourceModuleFormHandler : public TModuleFormHandler {
public:
    std::string GetHandlerName() override { return SourceHandlerName; }
    bool CanHandleModule(TDocModule& module) override { return TClosedSourceModule::CanHandleModule(module); }

    TDocModule* CreateModule(TDocModule*, const std::string& fileName, const std::string& fileSystem) override {
        // A file that is already open keeps its module, so that no second one edits the same text.
        TDocModule* open = FindDocModule(fileName);
        return open ? open : NewModule<TSourceModule>(fileName, fileSystem, true);
    }

    void OpenModule(const std::string& fileName, bool isProject) override {
        // A project is not opened here, and the call then has no effect.
        if (isProject)
            return;
        TScopedTimer timer("TSourceModuleFormHandler.OpenModule: " + fileName, "IDE Operation");
        CreateModule(nullptr, fileName, {})->Open();
    }
};

}  // namespace

void InitSourceModule() {
    RegisterClosedFileType<TClosedSourceModule>(SourceHandlerName);
    RegisterDesktopFormHandler(std::make_unique<TSourceModuleFormHandler>());
}

void DoneSourceModule() {
    // Undoes InitSourceModule in reverse order.
    UnregisterDesktopFormHandler(SourceHandlerName);
    UnregisterClosedFileType(SourceHandlerName);
}

}  // namespace tavrin
