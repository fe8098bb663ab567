/*
 * Shows designed forms in a tab of the edit window and tracks which frame holds which form. One
 * registered sub-view takes the editor's calls and passes them to the wrapper of the root
 * concerned, found by module or, without a module, by the frame that holds its surface. A
 * design-notification listener makes and ends the wrappers as roots open and close. Both sides
 * meet in the file-level Wrappers list, which InternalUnRegister drops. The functions at the end
 * switch the top edit window between code and design.
 */
#include "pellam/packages/designer/EmbeddedDesignerForm.h"

#include <QPointer>
#include <algorithm>

#include "base/Paths.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/designer/DesignEnvironment.h"
#include "pellam/packages/designer/EmbeddedFormDesigner.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/Options.h"
#include "plugin-api/Services.h"
#include "plugin-api/StructureView.h"
#include "tavrin/designer/inspector/FrmPrint.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "ui/Connect.h"

namespace pellam {
namespace {

// Non-owning: wrappers enter and leave by themselves. Null until the first wrapper is made and
// again after InternalUnRegister, so users test it first.
std::unique_ptr<std::vector<TEditorFormDesignerWrapper*>> Wrappers;

bool EmbeddedDesignerWanted() {
    const auto services = Service<IOTAServices>();
    const auto options = services ? services->GetEnvironmentOptions() : nullptr;
    return options && options->GetOptionValue("InternalEmbeddedDesigner").AsBoolean();
}

/// What one frame showed last, and the notifier that watches that module.
class TContextCacheItem : public QObject {
public:
    QPointer<QObject> ViewObject;
    Ref<IInterface> CachedContext;
    /// Watches the module of the context.
    TNotifierSlot<IOTAModule> Notifier;
};

/// Forgets the module of a cache entry when the module goes.
class TModuleNotifier : public IOTAModuleNotifier {
public:
    // The entry can be freed before the module goes; the QPointer is then null and Destroyed does
    // nothing.
    explicit TModuleNotifier(TContextCacheItem& entry) : FEntry(&entry) {}

    void Destroyed() override {
        if (FEntry) {
            // The module itself is ending here, so the slot drops its record through Forget, where
            // the other paths call Remove.
            FEntry->Notifier.Forget();
            FEntry->CachedContext = nullptr;
        }
    }

private:
    QPointer<TContextCacheItem> FEntry;
};

class TFormEditorView : public INTACustomEditorSubView, public IOTACustomEditorSubViewStructure {
public:
    std::string GetViewIdentifier() override { return FormDesignerViewIdentifier; }
    std::string GetCaption() override { return "Design"; }
    int GetPriority() override { return -255; }
    bool GetCanCloneView() override { return false; }
    // With the option off, or for a module without objects, the view declines the context.
    bool Handles(const Ref<IInterface>& context) override {
        if (!EmbeddedDesignerWanted())
            return false;
        const auto data = Supports<IOTAModuleData>(context);
        return data && data->HasObjects();
    }
    QWidget* CreateFrame() override { return new TEditorFormDesigner; }

    void Display(const Ref<IInterface>& context, QWidget* view) override;
    TEditState GetEditState(const Ref<IInterface>& context, QWidget* view) override {
        auto* wrapper = GetContainerForm(context, view);
        return wrapper ? wrapper->GetEditState() : TEditState();
    }
    bool EditAction(const Ref<IInterface>& context, TEditAction action, QWidget* view) override {
        auto* wrapper = GetContainerForm(context, view);
        return wrapper && wrapper->EditAction(action);
    }
    Ref<IInterface> GetStructureContext(const Ref<IInterface>& context, QWidget* frame) override {
        auto* wrapper = GetContainerForm(context, frame);
        return wrapper ? Ref<IInterface>(wrapper->GetStructureViewContext()) : nullptr;
    }
    std::string GetStructureType(const Ref<IInterface>&, QWidget*) override { return "Designer.StructureType"; }

    static TEditorFormDesignerWrapper* GetContainerForm(const Ref<IInterface>& context, QWidget* view);

protected:
    // Detaches the notifiers while the entries still exist, since each notifier refers to its
    // entry.
    void BeforeDestruction() override {
        for (const auto& entry : FCachedContexts)
            RemoveNotifier(*entry);
    }

private:
    TContextCacheItem* GetContextCacheItem(const QObject* view) const {
        const auto found =
            std::ranges::find_if(FCachedContexts, [&](const auto& entry) { return entry->ViewObject == view; });
        return found == FCachedContexts.end() ? nullptr : found->get();
    }
    Ref<IInterface> GetCachedContext(const QObject* view) const {
        const TContextCacheItem* entry = GetContextCacheItem(view);
        return entry ? entry->CachedContext : nullptr;
    }
    void SetCachedContext(const Ref<IInterface>& context, QWidget* view);
    static void RemoveNotifier(TContextCacheItem& entry) { entry.Notifier.Remove(); }
    // Erasing comes last because it frees the entry that the two steps before it still use.
    void FrameDestroyed(TContextCacheItem* entry) {
        entry->ViewObject = nullptr;
        RemoveNotifier(*entry);
        std::erase_if(FCachedContexts, [&](const auto& each) { return each.get() == entry; });
    }

    std::vector<std::unique_ptr<TContextCacheItem>> FCachedContexts;
};

// Null when the view is not a designer frame, when no list exists, or when no wrapper matches;
// callers treat null as "nothing designed here".
TEditorFormDesignerWrapper* TFormEditorView::GetContainerForm(const Ref<IInterface>& context, QWidget* view) {
    const auto* frame = dynamic_cast<TEditorFormDesigner*>(view);
    if (!frame || !Wrappers)
        return nullptr;
    const auto module = tavrin::ContextToModule(context);
    // Loops over a copy, so a wrapper that joins or leaves the list during a call does not
    // invalidate the iteration. With a module the frame plays no part in the match; without one,
    // the wrapper whose surface sits in this frame is taken.
    for (TEditorFormDesignerWrapper* wrapper : std::vector(*Wrappers))
        if (module ? wrapper->IsModule(module) : wrapper->IsChildView(*frame))
            return wrapper;
    return nullptr;
}

/// Makes the wrapper of the designer's root unless it has one.
void AdoptWrapper(const Ref<IDesigner>& designer);

// A context with a module shows that module's form in the frame; one without a module hides what
// the frame showed before.
void TFormEditorView::Display(const Ref<IInterface>& context, QWidget* view) {
    const auto module = tavrin::ContextToModule(context);
    // A dormant form is loaded back before it is looked for.
    if (const auto handler = Supports<ISarvikModHandler>(module))
        handler->ResurrectForm();
    TEditorFormDesignerWrapper* wrapper = nullptr;
    if (module) {
        // A form that waits for the design library shows its frame until it opens.
        AdoptWrapper(tavrin::ContextToDesigner(context));
        wrapper = GetContainerForm(context, view);
        SetCachedContext(context, view);
    } else {
        // The cached context has to be read before the next line clears it, since it is what still
        // tells which module this frame showed.
        wrapper = GetContainerForm(GetCachedContext(view), view);
        SetCachedContext(nullptr, view);
    }
    if (!wrapper)
        return;
    if (module) {
        // The cast holds because GetContainerForm returns a wrapper only after its dynamic_cast of
        // the same view succeeded.
        wrapper->DisplayDesigner(*static_cast<TEditorFormDesigner*>(view));
    } else {
        wrapper->HideDesigner();
        if (const auto designers = LoadedDesigners())
            designers->Deactivate();
    }
}

// Keeps one entry per frame and reuses it, so the destroyed signal is connected once, when the
// entry is made.
void TFormEditorView::SetCachedContext(const Ref<IInterface>& context, QWidget* view) {
    TContextCacheItem* entry = GetContextCacheItem(view);
    if (!entry) {
        FCachedContexts.push_back(std::make_unique<TContextCacheItem>());
        entry = FCachedContexts.back().get();
        entry->ViewObject = view;
        // The weak reference keeps the handler from calling into a sub-view that is already gone
        // when the frame is destroyed.
        Connect(view, &QObject::destroyed, entry, [self = TWeak<TFormEditorView>(this), entry] {
            if (self)
                self->FrameDestroyed(entry);
        });
    }
    // The old module's notifier goes before the new context is stored. If a frame moved from
    // module A to B with A's notifier left in place, the end of A would clear the context of B.
    RemoveNotifier(*entry);
    entry->CachedContext = context;
    entry->Notifier.Add(tavrin::ContextToModule(context), New<TModuleNotifier>(*entry));
}

/// Makes the wrapper of each root that a designer opens, and ends it when the root closes for good.
class TWrapperFactory : public IDesignNotification {
public:
    void DesignerOpened(const Ref<IDesigner>& designer, bool) override { Adopt(designer); }
    /// Makes the wrapper of a root that has none yet, such as one that waits for the design library to open.
    void Adopt(const Ref<IDesigner>& designer) {
        // A null designer or one without a root is ignored, and a root that already has a wrapper
        // keeps it, so Adopt can be called on each display.
        const auto root = designer ? designer->GetRoot() : nullptr;
        if (root && !Find(root))
            FWrappers.push_back(NewOwned<TRootDesignerWrapper>(root));
    }
    void DesignerClosed(const Ref<IDesigner>& designer, bool goingDormant) override {
        // A dormant root keeps its wrapper, which brings the root back in DisplayDesigner.
        if (goingDormant || !designer)
            return;
        const auto root = designer->GetRoot();
        // Matches by root or by the root's current designer, so either link is enough to find the
        // wrapper. Erasing destroys it, which also hides its form.
        std::erase_if(FWrappers, [&](const auto& wrapper) {
            return wrapper->Root() == root || wrapper->Root()->GetDesigner() == designer;
        });
    }
    void DesignerActivated(const Ref<IDesigner>& designer) override {
        if (designer && Find(designer->GetRoot()))
            ActivateDesignEnvironment();
    }

private:
    TRootDesignerWrapper* Find(const Ref<IRoot>& root) const {
        const auto found = std::ranges::find_if(FWrappers, [&](const auto& each) { return each->Root() == root; });
        return found == FWrappers.end() ? nullptr : found->get();
    }

    std::vector<Owned<TRootDesignerWrapper>> FWrappers;
};

Ref<INTACustomEditorSubView> FormEditorView;
int FormEditorViewHandle = -1;
int WrapperFactory = -1;
// Does not keep the factory alive; AdoptWrapper does nothing once it is gone.
TWeak<TWrapperFactory> Factory;

void AdoptWrapper(const Ref<IDesigner>& designer) {
    if (const auto factory = Factory.Lock())
        factory->Adopt(designer);
}

}  // namespace

TEditorFormDesignerWrapper::TEditorFormDesignerWrapper() {
    if (!Wrappers)
        Wrappers = std::make_unique<std::vector<TEditorFormDesignerWrapper*>>();
    Wrappers->push_back(this);
}

TEditorFormDesignerWrapper::~TEditorFormDesignerWrapper() {
    if (Wrappers)
        std::erase(*Wrappers, this);
}

const std::vector<TEditorFormDesignerWrapper*>* EditorFormDesignerWrappers() {
    return Wrappers.get();
}

// Clears the frame on the way out, so that it does not go on holding the surface of a root whose
// wrapper has ended.
TRootDesignerWrapper::~TRootDesignerWrapper() {
    Guarded([this] { HideDesigner(); });
}

// The root is resurrected before its designer is asked for. Without a surface the method returns
// early and leaves frame, selection and focus as they were. Otherwise the surface is placed in the
// frame first and takes the keyboard focus last, after the designer has been activated.
void TRootDesignerWrapper::DisplayDesigner(TEditorFormDesigner& frame) {
    if (FRoot->GetIsDormant())
        FRoot->Resurrect();
    const auto designer = FRoot->GetDesigner();
    QWidget* surface = designer ? designer->GetSurface() : nullptr;
    if (!surface)
        return;
    frame.SetFocusedControl(surface);
    FFrame = &frame;
    FSurface = surface;
    // A form shown with nothing selected has itself selected, so that the inspector shows it.
    if (designer->GetSelection().empty())
        if (const auto form = designer->GetRootComponent())
            designer->SelectComponent(form);
    tavrin::FormDesigner().ActivateDesigner(designer);
    ActivateDesignEnvironment();
    surface->setFocus(Qt::OtherFocusReason);
}

void TRootDesignerWrapper::HideDesigner() {
    // The frame may meanwhile hold another root's surface. If form A was shown in it and then form
    // B, hiding A must leave B in place, so the frame is emptied only while it still holds this
    // surface.
    if (TEditorFormDesigner* frame = FFrame.Get(); frame && FSurface && frame->FocusedControl() == FSurface)
        frame->SetFocusedControl(nullptr);
    FFrame = nullptr;
    FSurface = nullptr;
    DeactivateDesignEnvironment();
}

// Matches by the module object first and falls back to file names. The null test on the root's
// module matters: a module that is no IDesignerModule also yields null, and two nulls would
// compare equal.
bool DesignsModule(IRoot& root, IOTAModule& module) {
    if (const auto designerModule = root.GetModule();
        designerModule && Supports<IDesignerModule>(&module) == designerModule)
        return true;
    // A unit and its form file share their path but for the extension.
    const std::string formFile = root.GetFileName();
    // For example, "Main.pas" and "Main.dfm" in one folder both reduce to the same path ending in
    // "Main". An empty form file name is ruled out first, as it would match a module whose name is
    // empty too.
    return !formFile.empty() && ChangeFileExt(formFile, "") == ChangeFileExt(module.GetFileName(), "");
}

bool TRootDesignerWrapper::IsModule(const Ref<IOTAModule>& module) {
    return module && DesignsModule(*FRoot, *module);
}

bool TRootDesignerWrapper::IsChildView(const TEditorFormDesigner& frame) {
    // Without the FSurface test, an empty frame would match a wrapper that has no surface, null
    // against null.
    return FFrame.Get() == &frame && FSurface && frame.FocusedControl() == FSurface;
}

TEditState TRootDesignerWrapper::GetEditState() {
    const auto designer = FRoot->GetDesigner();
    if (!designer)
        return {};
    TEditState state = designer->GetEditState();
    // Printing is offered on the same condition under which EditAction handles it: the root
    // component has a widget.
    if (const auto form = designer->GetRootComponent(); form && form->GetWidget())
        state |= TEditAbility::CanPrint;
    return state;
}

bool TRootDesignerWrapper::EditAction(TEditAction action) {
    const auto designer = FRoot->GetDesigner();
    if (!designer)
        return false;
    // File > Print prints the form as it shows, asking first how to scale it.
    if (action == TEditAction::Print)
        if (const auto form = designer->GetRootComponent(); form && form->GetWidget()) {
            tavrin::PrintDesignedForm(*form->GetWidget(), form->GetName());
            return true;
        }
    // Takes the other actions, and Print too when the form has no widget.
    return designer->EditAction(action);
}

Ref<IOTAStructureContext> TRootDesignerWrapper::GetStructureViewContext() {
    const auto designer = FRoot->GetDesigner();
    return designer ? designer->GetStructureContext() : nullptr;
}

// FormEditorView doubles as the "registered" flag: a second call does nothing, and
// InternalUnRegister clears it so that registering can happen again.
void InternalRegister() {
    if (FormEditorView)
        return;
    FormEditorView = New<TFormEditorView>();
    FormEditorViewHandle = tavrin::RegisterEditorSubView(FormEditorView);
    const auto factory = New<TWrapperFactory>();
    Factory = factory.Get();
    WrapperFactory = RegisterDesignNotification(factory);
}

void InternalUnRegister() {
    if (!FormEditorView)
        return;
    // The exchange resets the stored handle to -1 before the call runs, so no stale handle stays
    // behind.
    UnregisterDesignNotification(std::exchange(WrapperFactory, -1));
    tavrin::UnregisterEditorSubView(std::exchange(FormEditorViewHandle, -1));
    DeactivateDesignEnvironment();
    // Wrappers that end later find no list to leave.
    Wrappers.reset();
    FormEditorView = nullptr;
}

// False means that there is no edit window or that its current page has no design tab; nothing is
// switched then.
bool ShowEmbeddedDesigner() {
    tavrin::TEditWindow* window = tavrin::FindTopEditWindow();
    const auto design = window ? window->ViewIdentifierToIndex(FormDesignerViewIdentifier) : std::nullopt;
    if (!design)
        return false;
    window->SelectViewTab(*design);
    return true;
}

bool EmbeddedDesignerShows(const Ref<IOTAModule>& module) {
    tavrin::TEditWindow* window = tavrin::FindTopEditWindow();
    tavrin::TCustomEditView* page = window ? window->SelectedPage() : nullptr;
    // A null window leaves page null, so the test stops before window is used below. The module
    // must be that of the selected page, and the design tab must be the current one.
    return page && module && tavrin::ContextToModule(page->GetModule()).Get() == module.Get() &&
           SameText(window->ViewIndexToViewIdentifier(window->ViewTabs().Index()), FormDesignerViewIdentifier);
}

void ShowCodeInPlaceOfDesign(const Ref<IOTAModule>& module) {
    // A true result implies that a top edit window exists, so the pointer is used without another
    // test.
    if (EmbeddedDesignerShows(module))
        tavrin::FindTopEditWindow()->SelectViewTab(0);
}

bool ToggleEmbeddedDesigner() {
    tavrin::TEditWindow* window = tavrin::FindTopEditWindow();
    const auto design = window ? window->ViewIdentifierToIndex(FormDesignerViewIdentifier) : std::nullopt;
    if (!design)
        return false;
    // With the design tab at index 1, a window on tab 1 goes to tab 0, and a window on tab 0 or 2
    // goes to tab 1.
    window->SelectViewTab(window->ViewTabs().Index() == *design ? 0 : *design);
    return true;
}

}  // namespace pellam
