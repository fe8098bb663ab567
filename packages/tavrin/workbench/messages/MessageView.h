#pragma once

#include "plugin-api/DockForm.h"

class QStackedWidget;

inline namespace kiriv {
class TTabSet;
}

namespace tavrin {

class TMessageTree;
struct IMessageGroup;

/// The "Messages" window: a tab and a tree for each message group. There is one, made when it is first shown; others
/// find it as a desktop does, by its section: `GetDesktopForm("MessageView")`.
class TMessageViewForm : public TDockableForm {
public:
    TMessageViewForm();
    ~TMessageViewForm() override { Expire(); }

    TMessageTree& CurMessageView() const;
    /// Does nothing for a group that was removed.
    void BringTabToFront(IMessageGroup& group);

    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

private:
    TMessageTree& GetMsgView(int index) const;
    IMessageGroup& CurGroup() const;

    void BuildLocalMenu();
    void AddKeyCommands();
    void HandleMenuPopup();
    void MessageGroupAdded(IMessageGroup& group);
    void MessageGroupRemoved(IMessageGroup& group);
    void NameTrees();
    void TabChanged();
    /// A compile of the user's leaves the trees without scroll bars until it ends, and then gives them back to the
    /// tree in front; each other tree has them again once its tab is chosen.
    void BeforeCompile();
    void AfterCompile();
    static void ShowScrollBars(TMessageTree& tree, bool show);
    void CloseTab(int index);
    void SaveMessages(bool allGroups);
    void ShowHelp();

    QStackedWidget* FTrees;
    TTabSet* FTabs;
    /// All other items of the local menu were added by a group or a plug-in.
    QList<QAction*> FOwnMenuItems;
    bool FCompiling = false;
};

void InitMessageView();
void DoneMessageView();

}  // namespace tavrin
