/*
 * Implements the services by which packages add toolbars, buttons, menu items, commands and images
 * to the main window, and opens the designer's dialogs. Toolbar storage, customizing and dockable
 * windows are forwarded to free functions. The object itself keeps the range of the images added
 * last, which AddActionMenu needs to translate image indexes, the idents already used, a count of
 * menu holds and the active designer commands. InitNativeServices puts it in the extension slot,
 * and DoneNativeServices takes it out last.
 */
#include "tavrin/workbench/toolbars/NativeServices.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/CreationOrder.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/DesignerCommands.h"
#include "tavrin/build/list-editors/CreaEdit.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/ui/OTADockableForm.h"
#include "tavrin/workbench/toolbars/CustomizeDialog.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"
#include "ui/Components.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

QMainWindow* MainForm() {
    return QuorvelIDE ? QuorvelIDE->GetMainForm() : nullptr;
}

/// For a name that did not turn up as the kind of component that was wanted.
void CheckNameIsFree(std::string_view name) {
    if (FindComponent(MainForm(), name))
        throw EIntfCastError(Format("'%s' is another kind of component", name));
}

// The anchor is looked up before anything moves, so a bad name throws and leaves the item where it
// was. The throw is an EIntfCastError when the name belongs to a component that is no menu item, a
// plain Exception otherwise.
void PlaceMenuItem(QMenuBar* mainMenu, std::string_view anchor, QAction* item, TOTAMenuPlace place) {
    QAction* found = FindMenuItem(mainMenu, anchor);
    if (!found) {
        CheckNameIsFree(anchor);
        throw Exception(Format("Cannot locate menu item '%s'", anchor));
    }
    if (found == item)
        return;
    // Only menus give the item up, so that it moves instead of appearing twice, while toolbars
    // that show it keep it.
    for (QObject* holder : item->associatedObjects())
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder))
            static_cast<QWidget*>(holder)->removeAction(item);
    // Menus don't own the actions inserted into them, so an item without a parent gets one that
    // deletes it.
    if (!item->parent())
        item->setParent(MainForm());

    if (place != TOTAMenuPlace::FirstChild) {
        InsertMenuItem(mainMenu, place == TOTAMenuPlace::After ? TMenuPlace::After : TMenuPlace::Before, anchor, item);
        return;
    }
    if (!found->menu())
        found->setMenu(new TMenu({}, {}, mainMenu));
    // In an empty menu value(0) is null, and insertAction then appends.
    found->menu()->insertAction(found->menu()->actions().value(0), item);
}

QAction* ItemOfControl(const QToolBar& toolbar, std::string_view name) {
    // Without the check for an empty name, a call that gives no reference would match the first
    // unnamed control.
    for (QAction* item : toolbar.actions())
        if (!name.empty() && SameText(ComponentName(toolbar.widgetForAction(item)), name))
            return item;
    return nullptr;
}

class TNativeServices : public INTAServices, public IOTADesignerCommandServices {
public:
    TActionList* GetActionList() override { return QuorvelIDE ? QuorvelIDE->GetActionList() : nullptr; }
    TImageList* GetImageList() override { return QuorvelIDE ? QuorvelIDE->GetImageList() : nullptr; }
    QMenuBar* GetMainMenu() override { return QuorvelIDE ? QuorvelIDE->GetMainMenu() : nullptr; }
    QToolBar* GetToolBar(std::string_view name) override { return QuorvelIDE ? QuorvelIDE->GetToolBar(name) : nullptr; }

    int AddMasked(const QPixmap& image, const QColor& mask, std::string_view ident) override {
        return AddOnce(ident, [&](TImageList& list) { return list.AddMasked(image, mask); });
    }

    int AddImages(const TImageList* images, std::string_view ident) override {
        if (!images) {
            // Null without an ident ends the batch: with Count at 0, AddActionMenu gives actions
            // the index -1 until images are added again.
            if (ident.empty())
                FLastImages.Count = 0;
            return -1;
        }
        return AddOnce(ident, [&](TImageList& list) {
            // The list's count is read before anything is added: with 120 images there and 5 new
            // ones, Base is 120 and they land at 120 to 124.
            FLastImages = {list.Count(), images->Count()};
            for (int index = 0; index < FLastImages.Count; ++index)
                list.Add(images->Icon(index));
            return FLastImages.Base;
        });
    }

    void AddActionMenu(std::string_view name, TAction* action, QAction* item, TOTAMenuPlace place) override {
        if (item)
            PlaceMenuItem(GetMainMenu(), name, item, place);
        if (!action)
            return;
        const int image = ImageIndexOf(*action);
        // An action's index counts within the last batch until here, and within the IDE's list
        // from here on. With Base 120 and Count 5, 3 becomes 123, while 7 lies outside the batch
        // and becomes -1.
        SetImageIndex(*action, image >= 0 && image < FLastImages.Count ? FLastImages.Base + image : -1);
        if (image >= 0)
            action->setIcon(QuorvelIDE->GetImageList()->Icon(ImageIndexOf(*action)));
        if (action->Name().empty() && item && !ComponentName(item).empty())
            SetComponentName(action, ComponentName(item) + "__Action");
        QuorvelIDE->GetActionList()->Add(action);
    }

    void UpdateMenuAccelerators(QWidget* menu) override {
        if (MainKBD)
            MainKBD->SetMenuAccelText(menu);
    }

    void MenuBeginUpdate() override { HoldMenu(+1); }
    void MenuEndUpdate() override { HoldMenu(-1); }

    QToolBar* NewToolbar(std::string_view name, std::string_view caption, std::string_view reference,
                         TOTAToolbarPlace place) override {
        if (QToolBar* existing = GetToolBar(name))
            return existing;
        CheckNameIsFree(name);
        QToolBar* neighbour = GetToolBar(reference.empty() ? "StandardToolBar" : reference);
        if (!neighbour || neighbour->parent() != MainForm())
            return nullptr;
        QToolBar& toolbar = AddDockToolBar(*MainForm(), name, caption);
        MainForm()->insertToolBar(neighbour, &toolbar);
        // The insertion above puts the new toolbar before its neighbour; for Right, the neighbour
        // is then moved before the new one, which swaps the two. Without a reference, place has no
        // effect.
        if (!reference.empty() && place == TOTAToolbarPlace::Right)
            MainForm()->insertToolBar(&toolbar, neighbour);
        toolbar.hide();
        return &toolbar;
    }

    QWidget* AddToolButton(std::string_view toolBar, std::string_view name, QAction* action,
                           std::string_view referenceButton, bool insertBefore) override {
        // The whole main form is searched, so a button of that name on another toolbar is returned
        // too, and none is added.
        if (auto* existing = FindComponent<QWidget>(MainForm(), name))
            return existing;
        QToolBar* toolbar = GetToolBar(toolBar);
        if (!toolbar)
            return nullptr;
        const QList<QAction*> items = toolbar->actions();
        QAction* reference = ItemOfControl(*toolbar, referenceButton);
        // Without a reference the last item serves. Of four items its index is 3: inserting after
        // asks for item 4, which is null and means the end, and inserting before makes the button
        // the last but one. An empty toolbar gives -1, and null both ways.
        const qsizetype index = reference ? items.indexOf(reference) : items.size() - 1;
        return &InsertToolButton(*toolbar, name, action, items.value(insertBefore ? index : index + 1));
    }

    void ReadToolbar(QToolBar& toolbar, std::string_view subKey, const TCustomIniFile* from) override {
        // The qualifier picks the free function; the bare name would call this method again
        // without end.
        tavrin::ReadToolbar(toolbar, subKey, from);
    }
    void WriteToolbar(QToolBar& toolbar, std::string_view subKey, TCustomIniFile* to) override {
        tavrin::WriteToolbar(toolbar, subKey, to);
    }
    void ToolbarModified(QToolBar& toolbar) override { tavrin::ToolbarModified(toolbar); }
    QWidget* CustomizeToolbar(const std::vector<QToolBar*>& toolbars, Ref<INTAToolbarNotifier> notifier) override {
        return Customize(toolbars, std::move(notifier), true);  // Every control of the IDE's toolbars moves.
    }
    void CloseCustomize() override { tavrin::CloseCustomize(); }
    int RegisterToolbarNotifier(Ref<INTAToolbarNotifier> notifier) override {
        return tavrin::RegisterToolbarNotifier(std::move(notifier));
    }
    void UnregisterToolbarNotifier(int index) override { tavrin::UnregisterToolbarNotifier(index); }

    void RegisterDockableForm(Ref<INTACustomDockableForm> form) override {
        dockable_forms::RegisterDockableForm(std::move(form));
    }
    void UnregisterDockableForm(const Ref<INTACustomDockableForm>& form) override {
        dockable_forms::UnregisterDockableForm(form);
    }
    QWidget* CreateDockableForm(const Ref<INTACustomDockableForm>& form) override {
        return dockable_forms::CreateDockableForm(form);
    }

    void ActivateDesignerCommands(Ref<IOTADesignerCommandNotifier> commands) override {
        FDesignerCommands = std::move(commands);
    }
    Ref<IOTADesignerCommandNotifier> GetActiveDesignerCommands() override { return FDesignerCommands; }
    void EditCreationOrder(const Ref<IOTACreateOrderable>& orderable) override {
        if (orderable)
            EditCreationDialog(*orderable);
    }
    void EditAlign(const Ref<IOTAAlignable>& alignable) override {
        // DesignerDialogs may give none, and then the request is dropped, as it is for a null
        // argument. The three methods below do the same.
        if (auto dialogs = DesignerDialogs(); dialogs && alignable)
            dialogs->AlignDialog(alignable);
    }
    void EditSize(const Ref<IOTAAlignable>& alignable) override {
        if (auto dialogs = DesignerDialogs(); dialogs && alignable)
            dialogs->SizeDialog(alignable);
    }
    void EditScale(const Ref<IOTAScaleable>& scaleable) override {
        if (auto dialogs = DesignerDialogs(); dialogs && scaleable)
            dialogs->ScaleDialog(scaleable);
    }
    void EditTabOrder(const Ref<IOTATabOrderable>& tabOrderable) override {
        if (auto dialogs = DesignerDialogs(); dialogs && tabOrderable)
            dialogs->EditTabDialog(tabOrderable);
    }

private:
    int AddOnce(std::string_view ident, const std::function<int(TImageList&)>& add) {
        if (auto known = FImageIdents.find(ident); known != FImageIdents.end())
            return known->second;
        // Without an image list nothing is remembered, so a later call with the same ident can
        // still add.
        if (!GetImageList())
            return -1;
        const int index = add(*GetImageList());
        if (!ident.empty())
            FImageIdents.emplace(ident, index);
        return index;
    }

    void HoldMenu(int change) {
        // Holds nest: after two begins and one end the count is 1 and the menu stays frozen. The
        // floor at 0 keeps a surplus end from cancelling the next begin.
        FMenuUpdates = std::max(0, FMenuUpdates + change);
        if (QMenuBar* menu = GetMainMenu())
            menu->setUpdatesEnabled(FMenuUpdates == 0);
    }

    /// Where the images of the last AddImages went.
    struct {
        int Base = 0, Count = 0;
    } FLastImages;
    std::map<std::string, int, std::less<>> FImageIdents;
    int FMenuUpdates = 0;
    Ref<IOTADesignerCommandNotifier> FDesignerCommands;
};

TOTAExtensionSlot ExtensionSlot;
std::optional<TObject> Listener;

}  // namespace

void InitNativeServices() {
    ExtensionSlot.Add(New<TNativeServices>());
    Listener.emplace();
    MainFormDestroyed().Add(&*Listener, [] { dockable_forms::EndWindows(); });
}

void DoneNativeServices() {
    Listener.reset();
    dockable_forms::Clear();
    // The window tells its notifier of changed toolbars as it goes, so it closes before the
    // notifiers are cleared and while the services are still offered.
    CloseCustomize();
    ClearToolbarNotifiers();
    ExtensionSlot.Remove();
}

}  // namespace tavrin
