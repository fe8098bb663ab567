#pragma once

#include <map>
#include <memory>

#include "plugin-api/DockForm.h"
#include "tavrin/debugger/views/TreeViewState.h"
#include "tavrin/debugger/views/WatchEvaluator.h"

inline namespace kiriv {
class TTabSet;
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv
inline namespace tessel {
class TTimer;
}

namespace tavrin {

/// "Watch List": the watches of the group whose tab is selected, evaluated whenever the process stops or changes.
/// The watches live in WatchGroups and outlive the window. While a deferred result is awaited it takes no changes.
class TWatchWindow : public TDockableForm {
public:
    TWatchWindow();
    ~TWatchWindow() override;

    /// An empty expression asks for one; a group name that does not exist is made.
    void AddWatch(std::string_view expression, std::string_view groupName = {});
    /// Answers whether the user accepted.
    bool ModifyWatch(const PWatchItem& watch, bool adding);
    void EditWatch();
    void DeleteWatch();
    void DeleteAllWatches();
    void AddWatchGroup(std::string_view name);
    void DeleteGroup();
    void MoveWatchesToGroup(int target);
    void CycleGroups(bool backward);
    /// Drops all watches and groups but the first.
    void ClearList();
    /// Shows the groups anew, e.g. after a desktop was loaded.
    void GroupsChanged();
    /// Starts a new pass over the watches.
    void DebugUpdate();

    int GetWatchItemCount();
    std::string GetWatchExpression(int index);
    std::string GetWatchValue(int index);
    PWatchItem GetCurrentWatch();
    std::string GetFullExpression();
    int CurrentGroup() const;
    void SelectGroup(int index);

    TVirtualTree& Tree() const { return *FTree; }
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildMenu();
    /// Greyed, the rows take no input: the debugger is asked for a value, and has taken longer than a step.
    void Grey(bool grey);
    void Subscribe();
    void UpdateWatches();
    void ResetNodes();
    void ResetAndUpdate();
    void UpdateCaption();
    void LoadWatchesToListView();
    void SyncTabs();
    void WatchAddedToListView();
    void RemoveWatch(const PWatchItem& watch);
    void SetWatchEnabled(const PWatchItem& watch, bool enabled);
    void SetAllEnabled(bool enabled);
    void SetSelectedEnabled(bool enabled);
    void RepaintWatch(const PWatchItem& watch);
    /// The program runs, or the values of the stop are read again: the rows in view keep the texts of the stop until
    /// the new values come, for as long as a step takes, so that a step paints each row once, with its new value.
    void HoldRows();
    /// The stop's names are spelled as declared at last: the rows whose values can be read again without calling a
    /// function are, and show their new texts once every row has its own.
    void SpellingUpdate();
    void ReleaseRows();
    /// No row shows a held text again, not even in place of a value still to come.
    void ForgetHeldRows();
    /// Another frame was chosen or the memory changed: every value is read anew, and nothing read before shows.
    void MemoryUpdate();
    /// Members that the debugger answered later have come: the rows below the watch show them.
    void MembersArrived(const PWatchItem& watch);
    /// A refresh of the watch's inspector may make its members' inspectors anew: their nodes are made anew, and get
    /// what was expanded of them back at the end of the pass.
    void RenewDroppedMembers(TVirtualNode& top);
    TVirtualNode* NodeOf(const PWatchItem& watch) const;
    /// The watches of the selected nodes, each once.
    std::vector<PWatchItem> SelectedWatches() const;
    std::vector<PWatchItem>& CurWatches() const;
    /// What the row shows, which may be the held text of the stop before.
    std::string ValueText(TVirtualNode& node);
    /// `atStop` reads it as the stop showed it, whatever the process does now.
    std::string CurrentValueText(TVirtualNode& node, bool atStop = false);
    void FillMoveMenu(TMenu& menu);

    TVirtualTree* FTree;
    TTabSet* FTabs;
    TWatchEvaluator FEvaluator;
    /// Greys the rows unless the value asked for has come by then.
    std::unique_ptr<TTimer> FGreyLater;
    /// A row as it was held: its watch itself, in the expression, format, count of values and digits that the watch
    /// had then, and the path of its node, so that two watches of one expression, or a watch changed since in its
    /// properties, never take another's text.
    struct THeldRow {
        const TWatchItem* Watch;
        std::string Expr;
        uint64_t Format;
        int RepeatCount;
        int Digits;
        std::string Path;
        auto operator<=>(const THeldRow&) const = default;
    };
    /// The held row of a node of a watch; none for a node without one.
    std::optional<THeldRow> HeldRowOf(TVirtualNode& node);
    /// The value texts of the stop before, by row; all of them stand in while the rows are held, and each one where
    /// its row's new value has not come yet, until the timer ends them.
    std::map<THeldRow, std::string> FHeldTexts;
    bool FHeld = false;
    /// A held text stood in for a value that had not come once the rows were released.
    bool FHeldStandIn = false;
    std::unique_ptr<TTimer> FReleaseLater;
    TTreeNodeArray FTreeState;
    std::string FTreeStateTopNode;
    bool FLoadingTreeState = false;
    /// The thread that the values are read in.
    TWeak<IOTAThread> FThread;
    /// Receives the manager's events while the window shows.
    std::optional<TObject> FListener;
};

/// Desktop procedures of the watches.
void SaveWatchItems(TCustomIniFile& desktop, bool isProject);
void LoadWatchItems(const TCustomIniFile& desktop);

void InitWatchWindow();
void DoneWatchWindow();

}  // namespace tavrin
