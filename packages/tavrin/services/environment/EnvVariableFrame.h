#pragma once

#include "base/Event.h"
#include "tavrin/services/environment/VariableOverrides.h"
#include "ui/Forms.h"

class QTreeWidget;

inline namespace tessel {
class TActionList;
}

namespace tavrin {

/// The system's variables above the user's overrides. The page that holds it loads and stores the overrides.
class TVariableOptionsFrame : public TFrame {
public:
    TVariableOptionsFrame();

    /// As "NAME=value".
    const TStrings& GetUserVariables() const { return FOverrides.Items(); }
    void SetUserVariables(TStrings variables);
    /// Answers the row of the override, or -1 for an empty name.
    int AddNew(std::string_view name, std::string_view value);

    /// Whether each change is applied to this process's environment at once.
    void SetChangeEnv(bool on) { FOverrides.ChangeEnv = on; }
    void SetAllowRootMacOverride(bool on) { FAllowRootMacOverride = on; }
    /// Shows other system variables than those of EnvironmentList.
    void SetOnGetEnvironmentList(std::function<TStrings()> source);
    void PopulateSystemList();

    /// The user added a variable with New or Add Override; tells whether the user's list was empty before.
    TEvent<bool> EvVariableAdded;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* CommandButton(std::string_view name, std::string_view actionName, std::string_view caption,
                               std::string_view shortcut, void (TVariableOptionsFrame::*command)(),
                               std::function<bool()> enabled);
    void NewVariable();
    void EditVariable();
    void DeleteVariable();
    void AddOverride();
    void AddByUser(std::string_view name, std::string_view value);
    void ShowOverrides(int selectedRow);

    TVariableOverrides FOverrides;
    bool FAllowRootMacOverride = false;
    TActionList* FActions;
    QTreeWidget* FSystemList;
    QTreeWidget* FUserList;
};

}  // namespace tavrin
