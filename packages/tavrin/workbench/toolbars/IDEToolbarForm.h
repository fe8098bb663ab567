#pragma once

#include <QComboBox>
#include <QPointer>
#include <vector>

#include "plugin-api/MainWindowServices.h"
#include "ui/Actions.h"
#include "ui/Forms.h"
#include "ui/Images.h"

namespace tavrin {

/// Makes a hidden toolbar of the IDE with the name, caption and buttons of a pattern. `addControl` is called for each
/// item that is neither button nor divider. Null when the IDE has no toolbars.
QToolBar* CopyToolbarToIDE(QToolBar& pattern, const std::function<void(QToolBar&, QAction& item)>& addControl);

/// A package's commands, images and patterns for toolbars. The form itself is never shown.
///
/// A descendant fills the two lists, makes its patterns as children of the form, and calls Setup. The commands that it
/// gave to the IDE go when the form does.
class TIDEToolbarForm : public TFrame, public INTAToolbarNotifier {
public:
    explicit TIDEToolbarForm(std::string_view name);
    ~TIDEToolbarForm() override;

    std::vector<QToolBar*> Toolbars() const;
    QToolBar* AddToolbarToIDE(QToolBar& pattern);
    /// Adds buttons to the IDE's toolbar of that name, made if need be. A null action is a divider.
    QToolBar* CreateToolbar(std::string_view name, std::string_view caption, const std::vector<TAction*>& actions);
    /// Whether one of its commands has that category.
    bool IsValidCategory(std::string_view category) const { return FValidCategories.contains(category); }

    TImageList ImageList1;
    TActionList* const ActionList = new TActionList(this, "ActionList");

protected:
    /// Hands the images and commands to the IDE. From then on BeforeSave, AfterSave, ToolbarLoaded and CreateButton are
    /// called, which a descendant may override.
    virtual void Setup();
    virtual bool CanAddAction(const TAction&) { return true; }
    /// Adds to the toolbar a counterpart of a pattern's control that is no button, under the same name.
    virtual void CreateToolbarControl(QToolBar& /*toolbar*/, QWidget& /*control*/) {}

private:
    bool RestoreControl(QToolBar& toolbar, std::string_view name) override;

    TTextSet FValidCategories;
    std::vector<TWeak<TAction>> FAddedActions;
    int FNotifierIndex = -1;
};

/// Empties a combo box for as long as it lives, so that a toolbar is stored without the box's contents.
class [[nodiscard]] TComboData {
public:
    explicit TComboData(QComboBox& comboBox);
    TComboData(const TComboData&) = delete;
    ~TComboData();

private:
    struct TItem {
        QIcon Icon;
        QString Text;
        QVariant Data;
    };

    QPointer<QComboBox> FComboBox;
    std::vector<TItem> FItems;
    int FIndex;
    QString FText;
};

}  // namespace tavrin
