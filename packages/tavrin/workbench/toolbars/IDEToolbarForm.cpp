/*
 * Hands a package's commands and images to the IDE and builds IDE toolbars, from pattern toolbars
 * or from a list of actions. Setup registers the form as notifier and passes on images and
 * commands; the destructor takes the registration and the commands back. Controls that are not
 * buttons go through the virtual CreateToolbarControl, both when a pattern is copied and when one
 * is restored by name.
 */
#include "tavrin/workbench/toolbars/IDEToolbarForm.h"

#include <QToolBar>

#include "base/Format.h"
#include "plugin-api/Services.h"
#include "tavrin/workbench/toolbars/ToolbarStore.h"

namespace tavrin {

QToolBar* CopyToolbarToIDE(QToolBar& pattern, const std::function<void(QToolBar&, QAction&)>& addControl) {
    QToolBar* toolbar = Service<INTAServices>()->NewToolbar(ComponentName(&pattern), FromQt(pattern.windowTitle()));
    if (!toolbar)
        return nullptr;
    for (QAction* item : pattern.actions()) {
        if (IsPlainToolItem(*item))
            InsertToolButton(*toolbar, ComponentName(pattern.widgetForAction(item)),
                             item->isSeparator() ? nullptr : item);
        else
            addControl(*toolbar, *item);
    }
    toolbar->setToolButtonStyle(pattern.toolButtonStyle());
    return toolbar;
}

TIDEToolbarForm::TIDEToolbarForm(std::string_view name) {
    SetComponentName(this, name);
}

TIDEToolbarForm::~TIDEToolbarForm() {
    // Unregistering comes first so that no notification reaches a form half torn down. An action
    // deleted earlier reads as null here, and deleting null does nothing.
    UnregisterToolbarNotifier(FNotifierIndex);
    for (const auto& action : FAddedActions)
        delete action.Get();
}

void TIDEToolbarForm::Setup() {
    const auto services = Service<INTAServices>();
    FNotifierIndex = services->RegisterToolbarNotifier(this);
    // The images go before the commands because AddActionMenu counts an action's image index from
    // the start of the images added last.
    services->AddImages(&ImageList1);
    for (TAction* action : ActionList->Actions()) {
        FValidCategories.insert(action->Category());
        if (CanAddAction(*action)) {
            services->AddActionMenu({}, action, nullptr);
            FAddedActions.push_back(action);
        }
    }
}

std::vector<QToolBar*> TIDEToolbarForm::Toolbars() const {
    const auto patterns = findChildren<QToolBar*>();
    return {patterns.begin(), patterns.end()};
}

QToolBar* TIDEToolbarForm::AddToolbarToIDE(QToolBar& pattern) {
    return CopyToolbarToIDE(pattern, [&](QToolBar& toolbar, QAction& item) {
        CreateToolbarControl(toolbar, *pattern.widgetForAction(&item));
    });
}

QToolBar* TIDEToolbarForm::CreateToolbar(std::string_view name, std::string_view caption,
                                         const std::vector<TAction*>& actions) {
    const auto services = Service<INTAServices>();
    QToolBar* toolbar = services->NewToolbar(name, caption);
    // The index counts dividers too: Open, null, Save on a toolbar Bar give OpenButton0,
    // BarSeparator1 and SaveButton2. AddToolButton returns a widget that already has the name, so
    // repeating the call adds nothing.
    for (int index = 0; TAction * action : actions) {
        const std::string button =
            action ? Format("%sButton%d", action->Name(), index) : Format("%sSeparator%d", name, index);
        services->AddToolButton(name, button, action);
        ++index;
    }
    return toolbar;
}

bool TIDEToolbarForm::RestoreControl(QToolBar& toolbar, std::string_view name) {
    auto* control = FindComponent<QWidget>(this, name);
    if (control)
        CreateToolbarControl(toolbar, *control);
    return control;
}

TComboData::TComboData(QComboBox& comboBox)
    : FComboBox(&comboBox), FIndex(comboBox.currentIndex()), FText(comboBox.currentText()) {
    for (int index = 0; index < comboBox.count(); ++index)
        FItems.push_back({comboBox.itemIcon(index), comboBox.itemText(index), comboBox.itemData(index)});
    const QSignalBlocker quiet(comboBox);
    comboBox.clear();
    comboBox.clearEditText();
}

TComboData::~TComboData() {
    if (!FComboBox)
        return;
    const QSignalBlocker quiet(FComboBox);
    FComboBox->clear();
    for (const auto& item : FItems)
        FComboBox->addItem(item.Icon, item.Text, item.Data);
    // The index goes first, since choosing an item overwrites the edit text and would lose what
    // the user had typed.
    FComboBox->setCurrentIndex(FIndex);
    FComboBox->setEditText(FText);
}

}  // namespace tavrin
