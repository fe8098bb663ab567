/*
 * Shows the system variables and the user's overrides in two lists, and turns buttons, shortcuts
 * and double clicks into changes. FOverrides holds the overrides; FUserList is only a picture of
 * it, refilled in the same order after a change, so a row number there is also an index into
 * FOverrides. Commands that need input get it through GetEnvVariableInfo. Whether a command is
 * enabled can depend on selection and focus, so a change of either updates the actions.
 */
#include "tavrin/services/environment/EnvVariableFrame.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "base/StringList.h"
#include "tavrin/services/environment/EnvVariableEntry.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Hints.h"

namespace tavrin {
namespace {

/// A cell whose text is cut off shows all of it as a hint.
bool CellHint(const QTreeWidget& list, THintInfo& hint) {
    const QModelIndex cell = list.indexAt(hint.CursorPos);
    const QRect bounds = list.visualRect(cell);
    // The space below the last row gives an invalid index. Otherwise the hint appears only when
    // the text needs more width than its cell has.
    if (!cell.isValid() || list.sizeHintForIndex(cell).width() <= bounds.width())
        return false;
    hint.HintStr = FromQt(cell.data().toString());
    hint.HintPos = list.viewport()->mapToGlobal(bounds.topLeft());
    hint.HintMaxWidth = std::numeric_limits<uint16_t>::max();
    hint.CursorRect = bounds;
    return true;
}

QTreeWidget* VariableList(std::string_view name) {
    auto* list = Named<QTreeWidget>(name);
    list->setHeaderLabels({"Variable", "Value"});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setColumnWidth(0, list->fontMetrics().averageCharWidth() * 30);
    // The viewport, not the tree itself, lies under the mouse, and indexAt expects its
    // coordinates.
    SetHintHandler(list->viewport(), [list](THintInfo& hint) { return CellHint(*list, hint); });
    return list;
}

void Populate(QTreeWidget* list, const TStrings& variables) {
    list->clear();
    for (const std::string& variable : variables)
        new QTreeWidgetItem(list, {ToQt(NameOf(variable)), ToQt(ValueOf(variable))});
}

// Answers -1 when nothing is selected. The lists keep Qt's single selection, so the first item is
// the only one.
int SelectedRow(const QTreeWidget* list) {
    const auto selected = list->selectedItems();
    return selected.empty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

TEnvVariable VariableAt(const QTreeWidget* list, int row) {
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return {FromQt(item->text(0)), FromQt(item->text(1))};
}

}  // namespace

TVariableOptionsFrame::TVariableOptionsFrame()
    : FActions(new TActionList(this, "EnvVarActionList")),
      FSystemList(VariableList("SystemVariablesListView")),
      FUserList(VariableList("UserVariablesListView")) {
    using Self = TVariableOptionsFrame;
    FOverrides.ConfirmChange = [](std::string_view question) { return Confirm(question); };

    // Each condition asks that the other list lacks the focus, not that its own has it: a click on
    // a button may take the focus from both lists, and the command must stay enabled.
    const auto canChange = [this] { return !FSystemList->hasFocus() && SelectedRow(FUserList) >= 0; };
    const auto canOverride = [this] { return !FUserList->hasFocus() && SelectedRow(FSystemList) >= 0; };
    auto* addOverride =
        CommandButton("bAddOverride", "AddOverrideAction", "Add &Override", "", &Self::AddOverride, canOverride);
    auto* add = CommandButton("bNew", "NewAction", "&New...", "Ins", &Self::NewVariable, {});
    auto* edit = CommandButton("bEdit", "EditAction", "&Edit...", "", &Self::EditVariable, canChange);
    auto* remove = CommandButton("bDelete", "DeleteAction", "&Delete", "Del", &Self::DeleteVariable, canChange);
    SetBody(Column{Stretch(Group("&System variables", Column{FSystemList, Row{Stretch(), addOverride}})),
                   Stretch(Group("&User overrides", Column{FUserList, Row{Stretch(), add, edit, remove}}))});

    Connect(FSystemList, &QTreeWidget::itemDoubleClicked, this, [this] { AddOverride(); });
    Connect(FUserList, &QTreeWidget::itemDoubleClicked, this, [this] { EditVariable(); });
    for (QTreeWidget* list : {FSystemList, FUserList})
        Connect(list, &QTreeWidget::itemSelectionChanged, FActions, [this] { FActions->Update(); });
    // The conditions also read the focus, which can move without a change of selection.
    Application().FocusChanged.Add(this, [this] { FActions->Update(); });
    // Comes last, once the buttons are connected, so that they take over the first state of their
    // actions.
    FActions->Update();
}

// Makes an action and a button that runs it, so that shortcut and click share one command and one
// condition; the button learns of the condition through enabledChanged.
QPushButton* TVariableOptionsFrame::CommandButton(std::string_view name, std::string_view actionName,
                                                  std::string_view caption, std::string_view shortcut,
                                                  void (TVariableOptionsFrame::*command)(),
                                                  std::function<bool()> enabled) {
    TAction* action = FActions->Add({.Name = std::string(actionName),
                                     .Caption = std::string(caption),
                                     .Shortcut = std::string(shortcut),
                                     .Execute = std::bind_front(command, this),
                                     .Enabled = std::move(enabled)});
    QPushButton* button = Button(name, caption, [action] { action->Execute(); });
    Connect(action, &QAction::enabledChanged, button, [button](bool on) { button->setEnabled(on); });
    return button;
}

void TVariableOptionsFrame::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, as when a minimized window returns;
    // refilling the list then would drop its selection.
    if (!event->spontaneous())
        PopulateSystemList();
    TFrame::showEvent(event);
}

void TVariableOptionsFrame::SetOnGetEnvironmentList(std::function<TStrings()> source) {
    FOverrides.OnGetEnvironmentList = std::move(source);
    PopulateSystemList();
}

void TVariableOptionsFrame::PopulateSystemList() {
    Populate(FSystemList, FOverrides.SystemVariables());
}

// Replaces the overrides without applying them to the process's environment, even when ChangeEnv
// is on.
void TVariableOptionsFrame::SetUserVariables(TStrings variables) {
    FOverrides.SetItems(std::move(variables));
    Populate(FUserList, FOverrides.Items());
}

// Sends no event itself; EvVariableAdded is left to AddByUser.
int TVariableOptionsFrame::AddNew(std::string_view name, std::string_view value) {
    const int row = FOverrides.AddNew(name, value);
    ShowOverrides(row);
    return row;
}

void TVariableOptionsFrame::NewVariable() {
    if (const auto variable = GetEnvVariableInfo("New User Variable", FAllowRootMacOverride, {}))
        AddByUser(variable->Name, variable->Value);
    FUserList->setFocus();
}

void TVariableOptionsFrame::EditVariable() {
    const int row = SelectedRow(FUserList);
    if (row < 0)
        return;
    // The row selected afterwards may differ from the edited one: taking a name that another row
    // holds can merge the two.
    if (const auto variable =
            GetEnvVariableInfo("Edit User Variable", FAllowRootMacOverride, VariableAt(FUserList, row)))
        ShowOverrides(FOverrides.Edit(row, variable->Name, variable->Value));
    FUserList->setFocus();
}

void TVariableOptionsFrame::DeleteVariable() {
    const int row = SelectedRow(FUserList);
    if (row < 0)
        return;
    FOverrides.Delete(row);
    // Selects the row that moved up, or else the new last one: deleting row 2 of rows 0 to 2
    // selects row 1, and deleting the only row gives -1.
    ShowOverrides(std::min<int>(row, std::ssize(FOverrides.Items()) - 1));
    FUserList->setFocus();
}

void TVariableOptionsFrame::AddOverride() {
    const int row = SelectedRow(FSystemList);
    if (row < 0)
        return;
    if (const auto variable =
            GetEnvVariableInfo("Override System Variable", FAllowRootMacOverride, VariableAt(FSystemList, row)))
        AddByUser(variable->Name, variable->Value);
}

void TVariableOptionsFrame::AddByUser(std::string_view name, std::string_view value) {
    // Read before AddNew, which may fill the list.
    const bool wasEmpty = FOverrides.Items().empty();
    if (AddNew(name, value) >= 0)
        EvVariableAdded.Send(wasEmpty);
}

void TVariableOptionsFrame::ShowOverrides(int selectedRow) {
    Populate(FUserList, FOverrides.Items());
    // Refilling dropped the selection. For -1 topLevelItem gives null, which leaves no current
    // item.
    FUserList->setCurrentItem(FUserList->topLevelItem(selectedRow));
}

}  // namespace tavrin
