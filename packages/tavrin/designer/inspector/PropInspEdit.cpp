// What the user does in the Object Inspector: the instance list, keys, errors, the clipboard, help and the local menu.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>

#include "plugin-api/DesignIntf.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/inspector/PropInspParts.h"
#include "tavrin/designer/inspector/PropInspPropDlg.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Application.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "ui/QtText.h"
#include "ui/TextBoxPaste.h"

namespace tavrin {

// The instance list

bool TPropertyInspector::InstanceDropDown() {
    CloseUp();
    auto instances = InstanceList();
    if (!instances)
        return false;
    // Rows are added one per index without gaps, so this index also finds its own text in items.
    const int current = instances->GetItemIndex();
    TStrings items;
    // Each row is the name and the class joined by an equals sign, so Button1 of class TButton
    // gives "Button1=TButton". InstanceAccept builds the same text to find the choice again, so
    // the two must change together.
    for (int index = 0; index < instances->GetCount(); ++index)
        items.push_back(instances->GetName(index) + "=" + instances->GetClassName(index));
    if (items.empty())
        return false;
    auto* popup = new TInstanceListPopup(*FInstanceListPanel,
                                         {FInstanceNameColor, FInstanceClassNameColor, FShowClassNames});
    popup->Fill(items);
    if (current >= 0 && current < static_cast<int>(items.size())) {
        // The row is found by its text, not its position, so the order in which the popup shows
        // its rows does not matter; of equal texts the first found becomes current.
        const auto found = popup->findItems(ToQt(items[current]), Qt::MatchExactly);
        if (!found.isEmpty())
            popup->setCurrentItem(found.first());
    }
    popup->OnAccept = [this](const std::string& text) { InstanceAccept(text); };
    popup->OnCancel = [this] { InstanceCancel(); };
    // Set before the popup drops down: FocusChanged reads it, and would otherwise take the focus
    // moving into the popup for leaving the inspector. The QPointer turns null by itself once the
    // popup is destroyed.
    FInstancePopup = popup;
    popup->DropDown();
    return true;
}

void TPropertyInspector::InstanceAccept(std::string_view text) {
    if (auto instances = InstanceList()) {
        // The list is fetched anew and searched by text, so an object that went away while the
        // popup was open selects nothing. Of equal texts the first wins.
        for (int index = 0; index < instances->GetCount(); ++index)
            if (instances->GetName(index) + "=" + instances->GetClassName(index) == text) {
                instances->SetItemIndex(index);
                break;
            }
    }
    if (FPropList->CurItem())
        FPropList->EditFocus();
}

void TPropertyInspector::InstanceCancel() {
    // FormDeactivate clears FActive before it closes the popup, so a cancel that comes from that
    // close does not pull the focus back here.
    if (FActive && FPropList->CurItem())
        FPropList->EditFocus();
}

// Keys

bool TPropertyInspector::PropListKeyDown(const QKeyEvent& key) {
    const bool control = key.modifiers() & Qt::ControlModifier;
    if (key.key() == Qt::Key_Down && control && !(key.modifiers() & Qt::AltModifier)) {
        // What was typed is stored while its row is still current, since choosing another instance
        // can replace the rows. The key counts as handled even when no list opens.
        FPropList->SetPropValue();
        InstanceDropDown();
        return true;
    }
    if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) {
        PropListHelp();
        return true;
    }
    return false;
}

// Ctrl+Tab goes back through the pages and Ctrl+Shift+Tab forward, from the list as from the rest of the window.
bool TPropertyInspector::PageKey(const QKeyEvent& key) {
    // Qt usually reports Tab with Shift held as Key_Backtab, so both key codes are accepted here,
    // and the direction below looks at the code as well as the modifier.
    if (!(key.modifiers() & Qt::ControlModifier) || (key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab))
        return false;
    NextTabPage(key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier));
    return true;
}

void TPropertyInspector::keyPressEvent(QKeyEvent* event) {
    if (PageKey(*event))
        event->accept();
    else
        TDockableForm::keyPressEvent(event);
}

bool TPropertyInspector::eventFilter(QObject* watched, QEvent* event) {
    // The list has the focus and would get the key before keyPressEvent of the window, so the page
    // keys are taken out here.
    if (watched == FPropList && event->type() == QEvent::KeyPress && PageKey(*static_cast<QKeyEvent*>(event)))
        return true;
    // A value with nothing typed leaves Ctrl+Z and its like to the Edit menu, which undoes the designer's change.
    if (QLineEdit& editor = FPropList->Editor(); watched == &editor && event->type() == QEvent::ShortcutOverride) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // The line edit would claim these keys by accepting the override. Filtered out, the event
        // never reaches it, and the key stays free to act as a menu shortcut.
        if ((key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo)) && !editor.isUndoAvailable() &&
            !editor.isRedoAvailable())
            return true;
    }
    return TDockableForm::eventFilter(watched, event);
}

// Errors and leaving

void TPropertyInspector::Validate() {
    // A value whose error is still pending is not stored again, so leaving the window does not
    // bring up the same refusal twice.
    if (FPropList->HasPendingError())
        return;
    FPropList->SetPropValue();
}

void TPropertyInspector::CMPropertyError() {
    // Cleared ahead of the early return too, so the flag cannot stay set after a call that finds
    // no message.
    FErrorPosted = false;
    if (FLastPropError.empty())
        return;
    // The message is taken out before the dialog opens, so a call arriving while the dialog runs
    // finds it empty and returns.
    const std::string message = std::exchange(FLastPropError, {});
    if (HasApplication() && Application().Active())
        ShowError(message + ".");
    if (isVisible())
        FPropList->EditFocus();
}

void TPropertyInspector::FocusChanged(QWidget* now) {
    const bool inside = now && isAncestorOf(now);
    // An open popup, a dropped-down list or a modal dialog holds the focus only for a while; the
    // inspector stays active then, and the typed value is not stored yet.
    const bool popupOpen = FInstancePopup || FPropList->DroppedDown();
    if (inside && !FActive)
        FormActivate();
    else if (!inside && FActive && !popupOpen && !QApplication::activeModalWidget())
        FormDeactivate();
}

void TPropertyInspector::FormActivate() {
    FActive = true;
    if (FSelection)
        FSelection->HandleActivation();
    // The exchange leaves the saved caption empty, so the title is put back once and later
    // activations leave it alone.
    if (!FSavedCaption.empty())
        setWindowTitle(ToQt(std::exchange(FSavedCaption, {})));
}

void TPropertyInspector::FormDeactivate() {
    FActive = false;
    if (FInstancePopup)
        FInstancePopup->close();
    FPropList->CloseUp();
    // Leaving the window stores what was typed, after the popups are closed.
    Validate();
}

// The clipboard

TEditState TPropertyInspector::GetEditState() {
    QLineEdit& editor = FPropList->Editor();
    if (!editor.hasFocus())
        return {};
    using enum TEditAbility;
    TEditState state;
    // While nothing is typed in the value, Undo and Redo are the designer's, whose last change may be this row's.
    const TEditState designed = DesignerEditState();
    // Undo is offered when either side has something to take back; EditAction turns to the editor
    // first and to the designer only when the editor has nothing to undo.
    state.Set(CanUndo, editor.isUndoAvailable() || designed.Has(CanUndo));
    state.Set(CanRedo, (!editor.isUndoAvailable() && designed.Has(CanRedo)));
    if (ClipboardOffersText() && !editor.isReadOnly())
        state |= CanPaste;
    // Copying works on a read-only value as well, while cutting and deleting need one that can be
    // changed.
    if (editor.hasSelectedText()) {
        state |= CanCopy;
        if (!editor.isReadOnly())
            state |= {CanCut, CanDelete};
    }
    return state;
}

bool TPropertyInspector::EditAction(TEditAction action) {
    QLineEdit& editor = FPropList->Editor();
    if (!editor.hasFocus())
        return false;
    // The designer's answer is passed on, and with no selection or no active designer the action
    // counts as not handled.
    if (!editor.isUndoAvailable() && (action == TEditAction::Undo || action == TEditAction::Redo)) {
        const auto designer = InspectedDesigner();
        return designer && designer->EditAction(action);
    }
    switch (action) {
        case TEditAction::Undo: editor.undo(); return true;
        case TEditAction::Cut: editor.cut(); return true;
        case TEditAction::Copy: editor.copy(); return true;
        case TEditAction::Paste: PasteIntoTextBox(editor); return true;
        case TEditAction::Delete: editor.del(); return true;
        default: return false;
    }
}

Ref<IDesigner> TPropertyInspector::InspectedDesigner() const {
    // Without a selection the answer is null even while a designer is active, so neither its edit
    // state nor its Undo is reached from here.
    return FSelection ? ActiveDesigner() : nullptr;
}

TEditState TPropertyInspector::DesignerEditState() const {
    const auto designer = InspectedDesigner();
    return designer ? designer->GetEditState() : TEditState();
}

// Help

void TPropertyInspector::PropListHelp() {
    if (!FSelection)
        return;
    TVirtualNode* node = FPropList->FocusedNode();
    if (!node) {
        FSelection->InvokeHelp(nullptr);
        return;
    }
    const auto rowOf = [](TVirtualNode* of) { return of->As<Ref<IProperty>>(); };
    // Arranged by category, the properties themselves stand one level lower.
    const int firstSubLevel = GetArrangeMode() == TInspArrangeMode::ByName ? 1 : 2;
    // Levels count from 0. By name, a property is at 0 and its first sub-properties at 1; by
    // category, the category is at 0, the property at 1 and its sub-properties at 2.
    const int level = node->Level();
    TVirtualNode* parent = node->Parent();
    // A first-level sub-property shows the help of the property it belongs to: for Size under
    // Font, that of Font.
    if (level == firstSubLevel && parent) {
        FSelection->InvokeHelp(rowOf(parent));
        return;
    }
    // Deeper rows ask by keyword for their parent. For C under B under A, it is the type name of
    // A, a dot and the name of B. If A gives no type name, or the help does not know the keyword,
    // the selection is asked about B instead.
    if (level > firstSubLevel && parent && parent->Parent()) {
        auto help = Service<IOTAHelpServices>();
        auto typeName = Supports<IPropertyTypeName>(rowOf(parent->Parent()));
        const std::string keyword = typeName ? typeName->GetPropTypeName() + "." + rowOf(parent)->GetName() : "";
        if (help && !keyword.empty() && help->UnderstandsKeyword(keyword))
            help->ShowKeywordHelp(keyword);
        else
            FSelection->InvokeHelp(rowOf(parent));
        return;
    }
    // Left for here are the rows above the first sub-level: properties, and categories when
    // arranged by category.
    FSelection->InvokeHelp(rowOf(node));
}

// The local menu

void TPropertyInspector::LocalPopupMenuPopup() {
    auto categories = Categories();
    const bool hasCategories = categories && categories->GetCount() > 0;
    ViewWhat->menuAction()->setVisible(hasCategories);
    ViewWhat->menuAction()->setEnabled(hasCategories);
}

void TPropertyInspector::ViewWhatClick() {
    // The menu is filled from nothing each time, so entries do not pile up and the check marks
    // follow the present values.
    ViewWhat->Clear();
    if (auto categories = Categories()) {
        for (int index = 0; index < categories->GetCount(); ++index) {
            TAction* item = ViewWhat->Add({.Name = "ViewCategory" + std::to_string(index),
                                           .Caption = EscapeHotkeys(categories->GetName(index)),
                                           .Execute = [this, index] { ViewCategoryClick(index); }});
            item->setCheckable(true);
            item->setChecked(categories->GetValueFromIndex(index) == "1");
        }
    }
    ViewWhat->AddSeparator("ViewBar");
    ViewWhat->Add(ViewAllCmd);
    ViewWhat->Add(ViewToggleCmd);
    ViewWhat->Add(ViewNoneCmd);
}

void TPropertyInspector::ViewCategoryClick(int index) {
    auto categories = Categories();
    // The menu item holds only an index, and the categories may have become fewer since the menu
    // was built.
    if (!categories || index >= categories->GetCount())
        return;
    // Anything other than "1" counts as off and turns to "1", matching the check mark set in
    // ViewWhatClick.
    categories->SetValueFromIndex(index, categories->GetValueFromIndex(index) == "1" ? "0" : "1");
    if (FServices)
        FServices->Modified();
}

void TPropertyInspector::RevertClick() {
    if (auto revert = Supports<IPropertyRevert>(FPropList->CurItem())) {
        revert->Revert();
        // The value is read again after the revert, so that the row does not go on with the old
        // one.
        FPropList->GetPropValue();
    }
}

void TPropertyInspector::ShowPropertiesExecute() {
    // A build in the background is stopped first, if the user agrees, and the options show once its thread has
    // ended: the window goes on meanwhile.
    static const bool waiter = false;
    // The callback captures nothing of this window, so it can run after the window is gone. The
    // static gives an address that is the same on every call and outlives this one.
    CancelBackgroundCompileThen(
        [] {
            TScopedTimer timer("Open Object Inspector Options", "Options Dialog");
            ShowPropInspProperties();
        },
        &waiter, true);
}

void TPropertyInspector::ViewObjInspCommandExecute() {
    if (!IsOpen() || !isVisible()) {
        FocusWindow(*this);
        return;
    }
    // The toggle happens only when the focus is already inside; without the IDE or the menu item,
    // the window is just focused.
    if (ContainsFocus(this) && QuorvelIDE)
        if (QAction* toggle = FindMenuItem(QuorvelIDE->GetMainMenu(), "ViewToggleFormItem")) {
            toggle->trigger();
            return;
        }
    FocusWindow(*this);
}

}  // namespace tavrin
