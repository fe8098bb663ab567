/*
 * Rebuilds toolbars from the ini file and writes them back. "Items" and "Visible" go to a section
 * named after the toolbar, while the window's layout goes under "Positions" in the section above
 * it. Reading takes every item off, then puts back the controls that still exist and makes the
 * rest anew through InsertToolButton or a notifier. One list of notifiers serves all these
 * functions, which tell it of loading, saving and changes.
 */
#include "tavrin/workbench/toolbars/ToolbarStore.h"

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "base/Errors.h"
#include "base/NotifierList.h"
#include "base/StringList.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Components.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// An item is stored as "name=command", with one of these for what is no button.
constexpr char DividerMark[] = "-", ControlMark[] = "*";

TNotifierList<INTAToolbarNotifier> Notifiers;

std::string SectionOf(std::string_view subKey) {
    return subKey.empty() ? "ToolBars" : JoinKey("ToolBars", subKey);
}

std::string SectionOf(const QToolBar& toolbar, std::string_view subKey) {
    return JoinKey(SectionOf(subKey), ComponentName(&toolbar));
}

// The name is that of the widget on the toolbar, the command that of the action: RunButton for the
// action RunCommand gives "RunButton=RunCommand", a divider Sep1 gives "Sep1=-", a combo box
// Target gives "Target=*".
std::string ItemText(QToolBar& toolbar, QAction& item) {
    // A divider counts as a plain item too, so it has to be asked for first, or its action's name
    // would be stored as a command.
    const std::string command = item.isSeparator()      ? DividerMark
                                : IsPlainToolItem(item) ? ComponentName(&item)
                                                        : ControlMark;
    return ComponentName(toolbar.widgetForAction(&item)) + "=" + command;
}

// A command that the action list does not know is passed over without an error, as is a control
// that no notifier restores.
void RestoreItem(QToolBar& toolbar, const std::string& name, const std::string& command) {
    if (command == DividerMark) {
        InsertToolButton(toolbar, name, nullptr);
    } else if (command == ControlMark) {
        for (auto notifier : Notifiers)
            if (notifier->RestoreControl(toolbar, name))
                return;
    } else if (TAction* action = QuorvelIDE ? QuorvelIDE->GetActionList()->Find(command) : nullptr) {
        QWidget& button = InsertToolButton(toolbar, name, action);
        for (auto notifier : Notifiers)
            notifier->CreateButton(button);
    }
}

void SetToolItems(QToolBar& toolbar, const TStrings& items) {
    // A control that is taken off stays with the toolbar, so a later reading can put it back.
    for (QAction* item : toolbar.actions()) {
        if (IsPlainToolItem(*item))
            SetComponentName(toolbar.widgetForAction(item), {});  // Qt deletes the button only later.
        // From here on the toolbar knows no widget for the item, so the name has to be cleared
        // before this.
        toolbar.removeAction(item);
        if (item->isSeparator() && item->parent() == &toolbar)
            delete item;
    }
    // A control that the user moved here from another toolbar of the window is taken from that one.
    auto controls = toolbar.findChildren<QWidgetAction*>(Qt::FindDirectChildrenOnly);
    if (QWidget* window = toolbar.parentWidget())
        for (const QToolBar* other : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (other != &toolbar)
                controls += other->findChildren<QWidgetAction*>(Qt::FindDirectChildrenOnly);
    for (const auto& item : items) {
        const TStrings parts = Split(item, "=");
        // Controls are matched by the name of their widget, whatever command the item gives;
        // RestoreItem is for those not found.
        auto kept = std::ranges::find_if(controls, [&](QWidgetAction* control) {
            return control->defaultWidget() && SameText(ComponentName(control->defaultWidget()), parts.front());
        });
        if (kept == controls.end()) {
            RestoreItem(toolbar, parts.front(), parts.back());
            continue;
        }
        // The control also needs this toolbar as its parent, not just a place on it: the next
        // reading looks for controls among the direct children.
        if (auto* other = qobject_cast<QToolBar*>((*kept)->parent()); other && other != &toolbar) {
            other->removeAction(*kept);
            (*kept)->setParent(&toolbar);
        }
        toolbar.addAction(*kept);
    }
}

}  // namespace

QToolBar& AddDockToolBar(QMainWindow& window, std::string_view name, std::string_view caption) {
    QToolBar* toolbar = ToolBar(name);
    toolbar->setWindowTitle(ToQt(caption));
    toolbar->setMovable(true);
    toolbar->setFloatable(false);
    window.addToolBar(toolbar);
    return *toolbar;
}

std::vector<QToolBar*> ToolBarsOf(const QMainWindow& window) {
    auto toolbars = window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    std::ranges::sort(toolbars, {}, &QWidget::windowTitle);
    return {toolbars.begin(), toolbars.end()};
}

QWidget& InsertToolButton(QToolBar& toolbar, std::string_view name, QAction* action, QAction* before) {
    QAction* item = action ? action : NewSeparator(&toolbar);
    toolbar.insertAction(before, item);
    QWidget* control = toolbar.widgetForAction(item);
    SetComponentName(control, name);
    // With a menu, a click still runs the action and the arrow beside it opens the menu. A
    // divider's widget is no QToolButton and skips this.
    if (auto* button = qobject_cast<QToolButton*>(control); button && DropDownMenuOf(*item)) {
        button->setMenu(DropDownMenuOf(*item));
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return *control;
}

bool IsPlainToolItem(const QAction& item) {
    return !qobject_cast<const QWidgetAction*>(&item);
}

// Where "Items" or "Visible" is not stored, the toolbar keeps what it has for that value. The
// notifiers are told in either case, after both have been applied.
void ReadToolbar(QToolBar& toolbar, std::string_view subKey, const TCustomIniFile* from) {
    const TCustomIniFile& ini = from ? *from : AppIniFile();
    const std::string section = SectionOf(toolbar, subKey);
    if (const auto items = ini.Find(section, "Items"))
        SetToolItems(toolbar, ParseDelimitedText(*items));
    if (ini.ValueExists(section, "Visible"))
        toolbar.setVisible(ini.ReadBool(section, "Visible"));
    for (auto notifier : Notifiers)
        notifier->ToolbarLoaded(toolbar);
}

void WriteToolbar(QToolBar& toolbar, std::string_view subKey, TCustomIniFile* to) {
    // Comes before the items are gathered, so what a notifier changes on the toolbar here is
    // stored as well.
    for (auto notifier : Notifiers)
        notifier->BeforeSave();
    TStrings items;
    for (QAction* item : toolbar.actions())
        items.push_back(ItemText(toolbar, *item));
    TCustomIniFile& ini = to ? *to : AppIniFile();
    ini.WriteString(SectionOf(toolbar, subKey), "Items", ToDelimitedText(items));
    // Asks whether the toolbar would show if its parent did. isVisible would answer false while
    // the window itself is hidden, and store the toolbar as hidden.
    ini.WriteBool(SectionOf(toolbar, subKey), "Visible", toolbar.isVisibleTo(toolbar.parentWidget()));
    for (auto notifier : Notifiers)
        notifier->AfterSave();
}

// Stores just a toolbar directly in the main form, without a sub key. For any other, telling the
// notifiers is all that happens here.
void ToolbarModified(QToolBar& toolbar) {
    if (QuorvelIDE && toolbar.parent() == QuorvelIDE->GetMainForm())
        WriteToolbar(toolbar);
    for (auto notifier : Notifiers)
        notifier->ToolbarModified(toolbar);
}

int RegisterToolbarNotifier(Ref<INTAToolbarNotifier> notifier) {
    return Notifiers.Add(std::move(notifier));
}

void UnregisterToolbarNotifier(int index) {
    Notifiers.Remove(index);
}

void ClearToolbarNotifiers() {
    for (auto notifier : Notifiers)
        Guarded([&] { notifier->Destroyed(); });
    Notifiers.Clear();
}

void ReadToolbarPositions(QMainWindow& window, std::string_view subKey) {
    const auto state = HexToBytes(AppIniFile().ReadString(SectionOf(subKey), "Positions"));
    if (!state || state->empty())
        return;
    // restoreState also brings back which toolbars were shown when the state was saved. That is
    // the business of "Visible", so it is noted first and set again afterwards: a toolbar hidden
    // now stays hidden.
    std::map<QToolBar*, bool> shown;
    for (QToolBar* toolbar : ToolBarsOf(window))
        shown[toolbar] = toolbar->isVisibleTo(&window);
    window.restoreState(QByteArray::fromStdString(*state));
    for (const auto& [toolbar, visible] : shown)
        toolbar->setVisible(visible);
}

void WriteToolbarPositions(const QMainWindow& window, std::string_view subKey) {
    AppIniFile().WriteString(SectionOf(subKey), "Positions", BytesToHex(window.saveState().toStdString()));
}

// Leaves the stored items alone and writes to the section that ReadToolbar uses without a sub key.
void ShowMainToolbar(QToolBar& toolbar, bool show) {
    toolbar.setVisible(show);
    AppIniFile().WriteBool(SectionOf(toolbar, {}), "Visible", show);
}

void FillToolbarMenu(TMenu& menu, const std::vector<QToolBar*>& toolbars,
                     const std::function<void(QToolBar&, bool)>& show, const std::function<void()>& customize) {
    menu.Clear();
    // The entries copy a QPointer, which turns null when the toolbar is deleted while the menu
    // still lists it; the entry is then disabled and has no tick.
    for (const QPointer<QToolBar> toolbar : toolbars) {
        auto isShown = [=] { return toolbar && toolbar->isVisibleTo(toolbar->parentWidget()); };
        menu.Add({.Name = "View" + ComponentName(toolbar) + "Item",
                  .Caption = EscapeHotkeys(FromQt(toolbar->windowTitle())),
                  .Execute = [=] { show(*toolbar, !isShown()); },
                  .Enabled = [=] { return !toolbar.isNull(); },
                  .Checked = isShown});
    }
    if (toolbars.empty() || !customize)
        return;
    menu.AddSeparator("ToolbarCustomizeSeparator");
    menu.Add({.Name = "ToolbarCustomizeItem", .Caption = "&Customize...", .Execute = customize});
}

}  // namespace tavrin
