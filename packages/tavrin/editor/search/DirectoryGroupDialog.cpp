/*
 * Lets the user edit a list of directories and the named groups that such lists can refer to. The
 * dialog shows one entry per line and writes each edit of a group's contents into its own copy of
 * the groups at once. DirectoryGroupDialog copies the result back and saves it only after OK.
 * Changes to the list of names go through PopulateGroupNames, which ends in ShowGroup, so the
 * contents and the buttons follow the chosen group.
 */
#include "tavrin/editor/search/DirectoryGroupDialog.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include "base/Files.h"
#include "base/Format.h"
#include "plugin-api/Services.h"
#include "tavrin/editor/search/DirectoryGroups.h"
#include "tavrin/editor/search/SearchForms.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr int DirectoryGroupsHelpContext = 7108;
constexpr QSize UsualSize{480, 480};

// Without wrapping, each line on screen is one line of the list.
QPlainTextEdit* ListMemo(std::string_view name, const TStrings& lines = {}) {
    QPlainTextEdit* memo = Memo(name, Join(lines, "\n"));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

/// Works on a copy of the groups.
class TDirectoryGroupDialog : public TDialog {
public:
    TDirectoryGroupDialog(std::string_view directories, TDirectoryGroups groups)
        : TDialog("Select Directories", DirectoryGroupsHelpContext),
          Groups(std::move(groups)),
          FDirectories(ListMemo("mDirectories", SplitList(directories))),
          FContents(ListMemo("mGroups")),
          FNames(ComboBox("cbGroups")),
          FBrowseDir(DirectoryServices ? DirectoryServices->GetOpenFileDirectory() : "") {
        QToolButton* add = IconButton("NewGroupButton", "list-add", "New directory group", [this] { NewGroup(); });
        QToolButton* remove =
            IconButton("DeleteGroupButton", "list-remove", "Delete directory group", [this] { DeleteGroup(); });
        QToolButton* use = IconButton("MoveUpButton", "go-up", "Add to directory list", [this] {
            // Adds a reference such as "@Sources", not the directories themselves, so the list
            // follows later changes to the group.
            FDirectories->appendPlainText(ToQt(Concat({TDirectoryGroups::GroupPrefix, Text(FNames)})));
        });
        QWidget* contents = Panel(ListWithButtons(FContents, "2", "Browse for folder..."));
        // These make sense only with a group chosen; ShowGroup enables and disables them together.
        FNeedGroup = {remove, use, contents};

        SetBody(Column{Stretch(Group("Directories to search", ListWithButtons(FDirectories, "", "Browse for folder"))),
                       Stretch(Group("Directory groups", Column{Row{"Group name:", Stretch(FNames), add, remove, use},
                                                                "Group contents:", Stretch(contents)})),
                       Buttons(Ok | Cancel | Help)});
        resize(UsualSize);
        PopulateGroupNames({});
        OnChange({FNames}, [this] { ShowGroup(); });
        OnChange({FContents}, [this] {
            // Storing at each change means that nothing is lost when another group is chosen. With
            // none chosen there is no name to store under.
            if (FNames->currentIndex() >= 0)
                Groups.SetDirectoryList(Text(FNames), SplitLines(Text(FContents)));
        });
    }

    std::string GetItemList() const { return Join(SplitLines(Text(FDirectories)), ";"); }

    // Read by the caller after OK.
    TDirectoryGroups Groups;

private:
    TLayoutItem ListWithButtons(QPlainTextEdit* memo, const std::string& nameSuffix, std::string_view browseHint) {
        return Row{Stretch(memo), Column{IconButton("BrowseButton" + nameSuffix, "folder-open", browseHint,
                                                    [this, memo] { BrowseForDir(*memo); }),
                                         IconButton("RemoveInvalidButton" + nameSuffix, "edit-clear-all",
                                                    "Remove invalid paths", [this, memo] { RemoveInvalidDirs(*memo); }),
                                         Stretch()}};
    }

    // Fills the combo box anew and selects the given name, or nothing when there is none. Its
    // signals are blocked meanwhile, so ShowGroup has to be called here.
    void PopulateGroupNames(const std::optional<std::string>& selected) {
        const QSignalBlocker quiet(FNames);
        const TStrings names = Groups.Names();
        SetItems(FNames, names);
        FNames->setCurrentIndex(selected ? IndexText(*selected, names) : -1);
        ShowGroup();
    }

    void ShowGroup() {
        // Without this, filling the memo would count as an edit and store the list again.
        const QSignalBlocker quiet(FContents);
        const bool chosen = FNames->currentIndex() >= 0;
        SetText(FContents, chosen ? Join(Groups.GetDirectoryList(Text(FNames)), "\n") : "");
        for (QWidget* control : FNeedGroup)
            control->setEnabled(chosen);
    }

    void NewGroup() {
        const std::optional<std::string> name = InputQuery("New Directory Group", "Enter a new directory group name");
        if (!name)
            return;
        const std::string question = Format("Directory group \"%s\" already exists. Overwrite it?", *name);
        if (Groups.Contains(*name) && MessageDlg(question, TMsgDlgType::Confirmation, Yes | No, 0, No) != Yes)
            return;
        // Names ignore case, and assigning to an existing entry keeps its old spelling. Removing
        // it first lets "SRC" replace "src" under the new spelling.
        Groups.Remove(*name);
        // The empty entry has to exist before the names are listed again, or the new group could
        // not be selected.
        Groups.SetDirectoryList(*name, {});
        PopulateGroupNames(name);
        FocusControl(FContents);
    }

    void DeleteGroup() {
        if (!Confirm(Format("Delete group \"%s\"?", Text(FNames))))
            return;
        Groups.Remove(Text(FNames));
        // Leaves no group chosen. References to the deleted group stay in other lists, where they
        // resolve to no directories.
        PopulateGroupNames({});
    }

    void BrowseForDir(QPlainTextEdit& memo) {
        if (const std::optional<std::string> folder = SelectSearchFolder(FBrowseDir)) {
            // Both lists share this folder, so the next browse in either starts where the last one
            // ended.
            FBrowseDir = *folder;
            // A folder with a separator in its name is quoted, or it would later be read as two.
            // For a group's memo the added line counts as an edit and is stored.
            memo.appendPlainText(ToQt(QuoteSearchItem(*folder)));
        }
    }

    // A line may hold several items and is valid only if all of them are. "C:\a;@old" fails as a
    // whole when there is no group "old", even if C:\a exists. A blank line has no items and fails
    // too.
    bool IsValidPath(std::string_view line) const {
        const TStrings items = SplitSearchList(line);
        return !items.empty() && std::ranges::all_of(items, [this](const std::string& item) {
            return Groups.IsValidGroup(item) || DirectoryExists(ExpandRootMacro(item));
        });
    }

    void RemoveInvalidDirs(QPlainTextEdit& memo) {
        TStrings lines = SplitLines(Text(&memo));
        std::erase_if(lines, [this](const std::string& line) { return !IsValidPath(line); });
        SetText(&memo, Join(lines, "\n"));
    }

    QPlainTextEdit *FDirectories, *FContents;
    QComboBox* FNames;
    std::vector<QWidget*> FNeedGroup;
    std::string FBrowseDir;
};

}  // namespace

std::optional<std::string> DirectoryGroupDialog(std::string_view directories) {
    const auto search = Service<TSearchDirectoryGroups>();
    TDirectoryGroups stored;
    if (!search)
        stored.Load();
    // While Find in Files offers its groups, those are edited, so its next search sees the
    // changes. Otherwise a local set is loaded from the settings.
    TDirectoryGroups& groups = search ? search->Groups() : stored;
    TDirectoryGroupDialog dialog(directories, groups);
    if (!dialog.Execute())
        return {};
    // The assignment goes through the reference to whichever set was picked above; the dialog
    // worked on a copy until here.
    groups = dialog.Groups;
    groups.Save();
    return dialog.GetItemList();
}

std::optional<std::string> SelectSearchFolder(std::string_view start) {
    return SelectDirectory("Select folder to search:", start);
}

}  // namespace tavrin
