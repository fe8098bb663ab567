/*
 * Answers which edit commands the designer can carry out now, carries them out, and builds the
 * local menu that offers them. The clipboard, arranging and deletion work is passed to FClipboard,
 * FArrange and FEdits, so what stays here is the choice of command and the conditions under which
 * it is on. GetEditState works out those conditions from the selection, the changes and the
 * clipboard, and FillLocalMenu uses them to enable its items. A chosen item comes back through
 * EditAction or a public method of the designer, so the menu and other callers take the same path.
 */
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <map>

#include "base/Format.h"
#include "base/Text.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormSurface.h"
#include "form-designer/ProjectForms.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/EventInfo.h"
#include "plugin-api/Services.h"
#include "ui/Connect.h"

namespace designer {

Ref<IComponentEditor> TFormDesigner::GetComponentEditor(const Ref<IDesignComponent>& component) {
    Own(component);
    return dravel::GetComponentEditor(component, GetDesigner());
}

// ---------------------------------------------------------------------------------------------------------------
// Edit commands

TEditState TFormDesigner::GetEditState() {
    // Starts with nothing allowed, and stays so while the root is dormant, that is, while FDesign
    // is not set.
    TEditState state;
    if (!FDesign)
        return state;
    if (FChanges.CanUndo())
        state |= TEditAbility::CanUndo;
    if (FChanges.CanRedo())
        state |= TEditAbility::CanRedo;
    // The root is passed over, as it can be neither copied nor deleted from its own form. One
    // inherited component is enough to rule out Cut and Delete: with Button1 added here and
    // Button2 inherited, both selected, the state has CanCopy but neither CanCut nor CanDelete.
    bool any = false, deletable = true;
    for (const auto* selected : FSelection.Components())
        if (!selected->FIsRoot) {
            any = true;
            deletable = deletable && !selected->FInherited;
        }
    if (any) {
        state |= TEditAbility::CanCopy;
        if (deletable)
            state |= TEditState{TEditAbility::CanCut, TEditAbility::CanDelete};
    }
    if (CanPaste())
        state |= TEditAbility::CanPaste;
    if (!FSelection.Controls().empty())
        state |= TEditState{TEditAbility::CanZOrder, TEditAbility::CanAlignGrid};
    // The root is itself the first of FComponents, so a size of 1 means an empty form with nothing
    // to order or select.
    if (FComponents.size() > 1)
        state |= TEditState{TEditAbility::CanTabOrder, TEditAbility::CanSelectAll};
    return state;
}

// Undo, Redo and the clipboard commands hand back their own result. Delete, SelectAll and the
// arranging commands return true once they have run, whether or not they changed anything. False
// also stands for a dormant root and for an action that has no case here.
bool TFormDesigner::EditAction(TEditAction action) {
    if (!FDesign)
        return false;
    switch (action) {
    case TEditAction::Undo:
        return FChanges.Undo();
    case TEditAction::Redo:
        return FChanges.Redo();
    case TEditAction::Copy:
        return FClipboard.Copy();
    case TEditAction::Cut:
        return FClipboard.Cut();
    case TEditAction::Paste:
        return FClipboard.Paste();
    case TEditAction::Delete:
        FEdits.DeleteSelection();
        return true;
    case TEditAction::SelectAll: {
        TDesignSelection all;
        // Starts at 1 because index 0 is the root, which would otherwise be selected along with
        // its components.
        for (size_t index = 1; index < FComponents.size(); ++index)
            all.emplace_back(FComponents[index]);
        SetSelection(all);
        return true;
    }
    case TEditAction::BringToFront:
        BringToFront();
        return true;
    case TEditAction::SendToBack:
        SendToBack();
        return true;
    case TEditAction::AlignToGrid:
        AlignToGrid();
        return true;
    default:
        return false;
    }
}

bool TFormDesigner::CanPaste() { return FClipboard.CanPaste(); }

// With a dormant root done is called at once, before this returns, so a caller waiting for the
// answer still gets one. Otherwise done is handed over to the clipboard.
void TFormDesigner::Paste(std::function<void(bool pasted)> done) {
    if (!FDesign) {
        done(false);
        return;
    }
    FClipboard.Paste(std::move(done));
}

Ref<IDesignComponent> TFormDesigner::PasteStream(std::string_view stream, const Ref<IDesignComponent>& parent,
                                                 const TRect& /*rect*/) {
    // The stream places its components itself.
    return FClipboard.PasteStream(stream, parent);
}

std::string TFormDesigner::CopySelectionStream() { return FClipboard.CopySelectionStream(); }

bool TFormDesigner::IsFrame(std::string_view formName) {
    // A designer open under this name settles the answer, even if it is no. The project's form is
    // looked up only when none is open, so what is being edited takes precedence over what the
    // project holds.
    for (const auto& open : OpenDesigners())
        if (SameText(open->GetName(), formName))
            return OpenFrame(open->GetDesignClassName()) != nullptr;
    const auto form = FindProjectForm(formName);
    return form && IsProjectFrame(*form, Classes());
}

// Arranging the selected controls, which is TDesignerArrange's work

void TFormDesigner::Align(THorzAlign horizontal, TVertAlign vertical) { FArrange.Align(horizontal, vertical); }

void TFormDesigner::Size(TSizeChange width, int widthValue, TSizeChange height, int heightValue) {
    FArrange.Size(width, widthValue, height, heightValue);
}

void TFormDesigner::Scale(int percent) { FArrange.Scale(percent); }

void TFormDesigner::AlignToGrid() { FArrange.AlignToGrid(); }

void TFormDesigner::BringToFront() { FArrange.BringToFront(); }

void TFormDesigner::SendToBack() { FArrange.SendToBack(); }

std::vector<Ref<IDesignComponent>> TFormDesigner::GetTabOrder(const Ref<IDesignComponent>& parent) {
    return FArrange.TabOrder(parent);
}

void TFormDesigner::SetTabOrder(const std::vector<Ref<IDesignComponent>>& order) { FArrange.SetTabOrder(order); }

void TFormDesigner::Move(const Ref<TObject>& object, int index) {
    // An object that is not a design component is passed over without an error.
    if (const auto component = Supports<IDesignComponent>(object))
        FArrange.MoveInCreationOrder(component, index);
}

// ---------------------------------------------------------------------------------------------------------------
// The local menu

void TFormDesigner::FillLocalMenu(QMenu& menu) {
    const auto selection = GetSelection();
    Ref<IDesigner> self = GetDesigner();
    // Each action holds a reference to the designer, so the designer outlives the menu's actions.
    // The action is also the context of its own connection, which therefore ends with it. Both
    // texts are copied into Qt strings before this returns, which is why callers may pass c_str()
    // of a temporary.
    auto add = [&](QMenu& into, const char* objectName, const char* caption, bool enabled, auto run) {
        QAction* action = into.addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(objectName));
        action->setEnabled(enabled);
        Connect(action, &QAction::triggered, action, [self, run] { run(*self); });
        return action;
    };
    if (selection.size() == 1) {
        auto editor = GetComponentEditor(selection.front());
        // The lambda takes the editor by value, so the reference keeps it alive after this block
        // ends, until the action is gone.
        for (int index = 0; index < editor->GetVerbCount(); ++index)
            add(menu, Format("ComponentVerb%d", index).c_str(), editor->GetVerb(index).c_str(), true,
                [editor, index](IDesigner&) { editor->ExecuteVerb(index); });
        if (editor->GetVerbCount() > 0)
            menu.addSeparator();
    }
    // The verbs of the design packages' selection editors act on the whole selection.
    if (!selection.empty()) {
        // Counts on across the editors so that object names stay unique, while index starts again
        // for each editor. Two editors with two and one verbs give SelectionVerb0, SelectionVerb1
        // and SelectionVerb2, and the last of these runs verb 0 of the second editor.
        int verbs = 0;
        for (const auto& editor : GetSelectionEditors(self, selection))
            for (int index = 0; index < editor->GetVerbCount(); ++index, ++verbs)
                add(menu, Format("SelectionVerb%d", verbs).c_str(), editor->GetVerb(index).c_str(), true,
                    [editor, index, selection](IDesigner&) { editor->ExecuteVerb(index, selection); });
        if (verbs > 0)
            menu.addSeparator();
    }
    // Taken once, so the items show the state at the time the menu is filled. EditAction does not
    // consult this state again.
    const TEditState state = GetEditState();
    QMenu* edit = menu.addMenu("&Edit");
    edit->setObjectName("EditMenu");
    add(*edit, "EditCutItem", "Cu&t", state.Has(TEditAbility::CanCut),
        [](IDesigner& d) { d.EditAction(TEditAction::Cut); });
    add(*edit, "EditCopyItem", "&Copy", state.Has(TEditAbility::CanCopy),
        [](IDesigner& d) { d.EditAction(TEditAction::Copy); });
    add(*edit, "EditPasteItem", "&Paste", state.Has(TEditAbility::CanPaste),
        [](IDesigner& d) { d.EditAction(TEditAction::Paste); });
    add(*edit, "EditDeleteItem", "&Delete", state.Has(TEditAbility::CanDelete),
        [](IDesigner& d) { d.EditAction(TEditAction::Delete); });
    // GetEditState sets CanAlignGrid exactly when controls are selected, so it serves here as the
    // sign for all commands that need some.
    const bool controls = state.Has(TEditAbility::CanAlignGrid);
    add(menu, "AlignToGridItem", "Align to &Grid", controls, [](IDesigner& d) { d.AlignToGrid(); });
    add(menu, "BringToFrontItem", "Bring to &Front", controls, [](IDesigner& d) { d.BringToFront(); });
    add(menu, "SendToBackItem", "Send to &Back", controls, [](IDesigner& d) { d.SendToBack(); });
    // Without the dialogs service the items that need it are still added, but disabled, and their
    // handlers are then not reached from the menu.
    const auto dialogs = DesignerDialogs();
    add(menu, "AlignItem", "&Align...", controls && dialogs, [](IDesigner& d) { DesignerDialogs()->EditAlign(&d); });
    add(menu, "SizeItem", "&Size...", controls && dialogs, [](IDesigner& d) { DesignerDialogs()->EditSize(&d); });
    // Without selected controls, Scale scales the whole form.
    add(menu, "ScaleItem", "Scal&e...", bool(dialogs), [](IDesigner& d) { DesignerDialogs()->EditScale(&d); });
    add(menu, "TabOrderItem", "Tab &Order...", state.Has(TEditAbility::CanTabOrder) && dialogs,
        [](IDesigner& d) { DesignerDialogs()->EditTabOrder(&d); });
    add(menu, "LockControlsItem", "Loc&k Controls", true, [](IDesigner& d) { d.SetLocked(!d.GetLocked()); })
        ->setCheckable(true);
    // Setting the tick by code does not emit triggered, so showing the current state does not flip
    // the lock.
    menu.findChild<QAction*>("LockControlsItem")->setChecked(FLocked);
    if (Service<IAddToRepositoryCommand>())
        add(menu, "AddToRepositoryItem", "Add to &Repository...", true, [](IDesigner& d) {
            // Asked when chosen: the personality may have gone since the menu was filled.
            if (const auto command = Service<IAddToRepositoryCommand>())
                command->AddToRepository(d);
        });
    add(menu, "ViewAsTextItem", "View as Te&xt", bool(FModule.Get()), [](IDesigner& d) {
        if (auto module = d.GetRoot()->GetModule())
            module->SwapSourceVisualView();
    });
}

}  // namespace designer
