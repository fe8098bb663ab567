/*
 * Answers plug-ins' requests about buffers, windows, option sets and custom pages through one
 * object, and passes the editor's events on to the notifiers they add. The constructor subscribes
 * to the window and view events; the handlers walk the shared notifier list when an event fires
 * and wrap the window or view in its plug-in interface on the way. Requests about custom pages end
 * in TOTACustomEditView, those about contexts in free functions of the enclosing namespace.
 * InitEditorServices puts the object in the extension slot, and DoneEditorServices empties the
 * slot.
 */
#include "tavrin/editor/services/EditorServices.h"

#include "base/Format.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Keyboard.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/services/OTACustomEditView.h"
#include "tavrin/editor/services/OTAEditOptions.h"
#include "tavrin/editor/services/OTAEditView.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

using N = INTAEditServicesNotifier;

class TIDEEditorServices : public IOTAEditorServices, public INTAEditorServices, public IOTAEditorViewServices {
public:
    // The handlers capture `this` and read FNotifiers only when an event fires, so a notifier
    // added long after construction is reached too.
    TIDEEditorServices() {
        Forward(EditWindowEvents.Show, &N::WindowShow);
        Forward(EditWindowEvents.Notification, &N::WindowNotification);
        Forward(EditWindowEvents.DockFormVisibleChanged, &N::DockFormVisibleChanged);
        Forward(EditWindowEvents.DockFormUpdated, &N::DockFormUpdated);
        Forward(EditWindowEvents.DockFormRefresh, &N::DockFormRefresh);
        // Looked up once, here: if the service is absent at construction, the two view events are
        // not forwarded later either.
        if (const auto views = Service<IEditViewEvents>()) {
            ForwardOfView(views->EvEditorViewActivated, &N::EditorViewActivated);
            ForwardOfView(views->EvEditorViewModified, &N::EditorViewModified);
        }
        // Command needs a handler of its own, since its notifier method returns a value and
        // `handled` goes back to the sender; Forward takes only methods that return nothing.
        EditWindowEvents.Command.Add(
            this, [this](TEditWindow& window, TWindowCommand command, int parameter, bool& handled) {
                // The first notifier that answers true ends the asking, because `||` skips the
                // call once `handled` is set. If three notifiers would answer false, true, true,
                // the third is not called; if `handled` is already true on entry, none is.
                for (const auto& notifier : FNotifiers)
                    handled = handled ||
                              notifier->WindowCommand(*NewNTAEditWindow(&window), static_cast<int>(command), parameter);
            });
    }

    // Buffers and windows

    std::vector<Ref<IOTAEditBuffer>> GetEditBuffers() override {
        std::vector<Ref<IOTAEditBuffer>> buffers;
        for (TEditBuffer* buffer : EditBufferList())
            buffers.push_back(SourceEditorOf(*buffer));
        return buffers;
    }
    Ref<IOTAEditBuffer> GetTopBuffer() override {
        return FindTopEditView() ? SourceEditorOf(*FindTopEditView()) : nullptr;
    }
    Ref<IOTAEditView> GetTopView() override {
        return FindTopEditView() ? FindTopEditView()->GetOTAEditView() : nullptr;
    }
    Ref<IOTAKeyboardServices> GetKeyboardServices() override { return Service<IOTAKeyboardServices>(); }
    int AddNotifier(Ref<N> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    int GetEditWindowCount() override { return static_cast<int>(EditWindowList().size()); }
    Ref<INTAEditWindow> GetEditWindow(int index) override {
        // An index outside the list is never used to read it: with two windows, both -1 and 2 pass
        // null on instead.
        return NewNTAEditWindow(index >= 0 && index < GetEditWindowCount() ? EditWindowList()[index] : nullptr);
    }

    // Options

    Ref<IOTAEditOptions> GetEditOptions() override {
        // A negative KeyIndex falls back to the first set. With no sets at all, index 0 fails the
        // range check in GetEditOptionsIndex and the answer is null.
        return GetEditOptionsIndex(std::max(EnvironmentOptions().EditorSourceOptions.KeyIndex(), 0));
    }
    Ref<IOTAEditOptions> GetEditOptions(std::string_view idString) override {
        for (int index = 0; index < GetEditOptionsCount(); ++index)
            if (auto options = NewOTAEditOptions(index); SameText(options->GetOptionsIDString(), idString))
                return options;
        return {};
    }
    Ref<IOTAEditOptions> GetEditOptionsForFile(std::string_view fileName) override {
        // The move has to come first: GetEditOptions is given no file name and answers by the
        // current key alone. The previous key is not put back afterwards.
        EnvironmentOptions().MoveToOptionsForFileType(fileName);
        return GetEditOptions();
    }
    int GetEditOptionsCount() override { return EnvironmentOptions().EditorSourceOptions.SubKeyCount(); }
    Ref<IOTAEditOptions> GetEditOptionsIndex(int index) override {
        return index >= 0 && index < GetEditOptionsCount() ? NewOTAEditOptions(index) : nullptr;
    }
    Ref<IOTAEditOptions> AddEditOptions(std::string_view idString) override {
        // An ID that is in use gives back its existing set, so adding the same ID twice does not
        // make a second one.
        if (auto existing = GetEditOptions(idString))
            return existing;
        // The new set is reached by its index alone until its ID is written there; only then can
        // GetEditOptions find it by that ID.
        const int index = EnvironmentOptions().AddEditorSourceOption(idString);
        EnvironmentOptions().SourceOptionIDString.SetValueAt(index, idString);
        return NewOTAEditOptions(index);
    }
    void DeleteEditOptions(std::string_view idString) override {
        // Sets are deleted by index, so the ID is turned into one first; an unknown ID throws and
        // deletes nothing.
        const auto options = GetEditOptions(idString);
        if (!options)
            throw Exception(Format("EditOption IDString \"%s\" was not found", idString));
        EnvironmentOptions().DeleteEditorSourceOption(options->GetOptionsIndex());
    }

    // The pages of plug-ins

    void RegisterEditorView(std::string_view identifier, TRecreateEditorViewFunc recreate) override {
        TOTACustomEditView::RegisterEditorView(identifier, std::move(recreate));
    }
    void UnRegisterEditorView(std::string_view identifier) override {
        TOTACustomEditView::UnRegisterEditorView(identifier);
    }
    void ShowEditorView(const Ref<INTACustomEditorView>& view) override {
        // A view that already has a page is shown there, in whichever window that is; only a view
        // without one gets a new page, in the top window.
        TCustomEditView* page = TOTACustomEditView::Find(view);
        if (!page)
            page = NewEditView<TOTACustomEditView>(&tavrin::GetTopEditWindow(), view);
        // Goes through the page's own owner, since a page found by Find may sit in a window other
        // than the top one.
        page->GetOwner()->SelectEditView(*page, {});
        page->GetOwner()->Raise(TWindowRaise::Activate);
    }
    void CloseEditorView(const Ref<INTACustomEditorView>& view) override {
        if (TCustomEditView* page = TOTACustomEditView::Find(view))
            page->TryCloseView();
    }
    void CloseActiveEditorView() override {
        // Takes whatever page is on top, whether or not it holds a plug-in's view.
        if (TCustomEditView* page = GetTopEditView())
            page->TryCloseView();
    }
    Ref<INTAEditWindow> GetOwningEditWindow(const Ref<INTACustomEditorView>& view) override {
        const TCustomEditView* page = TOTACustomEditView::Find(view);
        // Null goes on both when no page holds the view and when the page's owner is not a
        // TEditWindow.
        return NewNTAEditWindow(page ? dynamic_cast<TEditWindow*>(page->GetOwner()) : nullptr);
    }
    int AddImages(const TImageList& images, std::string_view ident) override {
        const auto services = Service<INTAServices>();
        return services ? services->AddImages(&images, ident) : -1;
    }

    int RegisterEditorSubView(Ref<INTACustomEditorSubView> subView) override {
        // The `tavrin::` is needed: without it the name would find this member, which would call
        // itself without end. The same goes for the calls below that share their method's name.
        return tavrin::RegisterEditorSubView(std::move(subView));
    }
    void UnregisterEditorSubView(int handle) override { tavrin::UnregisterEditorSubView(handle); }
    Ref<IOTAModule> ContextToModule(const Ref<IInterface>& context) override {
        return tavrin::ContextToModule(context);
    }
    std::string ContextToFilename(const Ref<IInterface>& context) override {
        return tavrin::ContextToFilename(context);
    }
    std::string ContextToFormFilename(const Ref<IInterface>& context) override {
        // The name is empty both for a context that is no IDocModule and for a document without a
        // module.
        const auto document = Supports<IDocModule>(context);
        TDocModule* module = document ? document->GetDocModule()->Module() : nullptr;
        return module ? module->GetFormFileName() : "";
    }
    Ref<IOTAFormEditor> ContextToFormEditor(const Ref<IInterface>& context) override {
        return tavrin::ContextToFormEditor(context);
    }
    Ref<IDesigner> ContextToDesigner(const Ref<IInterface>& context) override {
        return tavrin::ContextToDesigner(context);
    }
    Ref<IDesignComponent> ContextToRootComponent(const Ref<IInterface>& context) override {
        return tavrin::ContextToRootComponent(context);
    }
    bool ContextResurrect(const Ref<IInterface>& context) override { return tavrin::ContextResurrect(context); }

protected:
    // Tells the notifiers while FNotifiers still holds them.
    void BeforeDestruction() override {
        for (const auto& notifier : FNotifiers)
            notifier->Destroyed();
    }

private:
    // TArgs is deduced from the event and from the method, and the two must agree or the call does
    // not compile: an event of (TEditWindow&, bool) fits only a method of (INTAEditWindow&, bool).
    // The arguments are passed on unchanged; only the window is wrapped.
    template <class... TArgs>
    void Forward(TEvent<TEditWindow&, TArgs...>& event, void (N::*method)(INTAEditWindow&, TArgs...)) {
        event.Add(this, [this, method](TEditWindow& window, TArgs... args) {
            for (const auto& notifier : FNotifiers)
                (*notifier.*method)(*NewNTAEditWindow(&window), args...);
        });
    }

    // Kept apart from Forward because the event carries only a view, and the window has to be
    // asked of it. That is done anew for each notifier, and the call is left out when the view has
    // no window at that moment.
    void ForwardOfView(TEvent<TEditView&>& event, void (N::*method)(INTAEditWindow&, IOTAEditView&)) {
        event.Add(this, [this, method](TEditView& view) {
            for (const auto& notifier : FNotifiers)
                if (const auto window = view.GetOTAEditView()->GetEditWindow())
                    (*notifier.*method)(*window, *view.GetOTAEditView());
        });
    }

    // Shared by the event handlers, AddNotifier, RemoveNotifier and BeforeDestruction.
    TNotifierList<N> FNotifiers;
};

// Keeps the registration between InitEditorServices and DoneEditorServices, which both work on
// this one slot.
TOTAExtensionSlot ExtensionSlot;

}  // namespace

void InitEditorServices() {
    ExtensionSlot.Add(New<TIDEEditorServices>());
}

void DoneEditorServices() {
    ExtensionSlot.Remove();
}

}  // namespace tavrin
