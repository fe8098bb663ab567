/*
 * Shows the modal form for a search across files and starts that search with the user's choices.
 * The form works on the shared environment options: check boxes, file masks and directories are
 * bound to option fields, while the search text and the chosen place are written by Store once the
 * input has passed its checks. The options are saved before the form opens, then saved again or
 * reloaded according to the answer. The search takes its arguments from the options, so it has to
 * wait until the form has been accepted.
 */
#include "tavrin/editor/search/FindInFilesDialog.h"

#include <QToolButton>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "controls/PropControls.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/search/DirectoryGroupDialog.h"
#include "tavrin/editor/search/DirectoryGroups.h"
#include "tavrin/editor/search/FileFind.h"
#include "tavrin/editor/search/SearchForms.h"
#include "tavrin/editor/search/VClient.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr int FindInFilesHelpContext = 1530;
QRect LastBounds;

/// The nearest folder that exists on the way to one of the list's, else a usual place for projects.
std::string BrowseStart(std::string_view directories) {
    // Each entry climbs to its nearest existing folder: with /data/work present and
    // /data/work/old/src gone, the latter ends at /data/work. An entry that climbs all the way to
    // "/" says nothing useful and is passed over for the next one.
    for (std::string path : SplitSearchList(ExpandRootMacro(directories))) {
        // A root is its own parent, and this comparison ends the loop there.
        while (!DirectoryExists(path) && ExtractFileDir(path) != path)
            path = ExtractFileDir(path);
        if (DirectoryExists(path) && path != "/")
            return ExpandFileName(path);
    }
    // Reached when the list is empty or no entry led anywhere: first the active project's folder,
    // then the default projects folder, then the documents folder.
    if (TBaseProject* project = MainProjectGroup().GetActiveProjectObject())
        return ExtractFileDir(project->GetFileName());
    const std::string projects = ExpandRootMacro(EnvironmentOptions().DefaultProjectsDirectory.Value());
    return projects.empty() ? fnBaseDocumentsDir(false) : projects;
}

class TSrchDialog : public TDialog {
public:
    explicit TSrchDialog(TEnvironmentOptions& options)
        : TDialog("Find In Files", FindInFilesHelpContext), FOptions(options) {
        FText = new THistoryPropComboBox("FileSearchText", options.HistoryLists, "hlSearchText");
        FText->SetText(InitialSearchText(options.SearchText));
        FText->SetAutoComplete(options.FindAutoCompletes.Value());
        // The parts are built in the order listed, and WhereGroup must come before DirectoryGroup,
        // which looks up one of its radio buttons in FPlaces.
        SetBody(Column{
            Form{{"&Text to find:", FText}},
            Group("Options", Grid{{new TPropCheckBox("FileCaseSense", "&Case sensitive", options.SearchCaseSensitive),
                                   new TPropCheckBox("FileWholeWords", "&Whole words only", options.SearchWholeWords)},
                                  {new TPropCheckBox("FileRegExp", "&Regular expressions", options.SearchRegularExp)}}),
            WhereGroup(), DirectoryGroup(),
            Group("Output", Grid{{new TPropCheckBox("SeparateResultsTab", "D&isplay results in separate tab",
                                                    options.SearchSeparateSearchResults),
                                  new TPropCheckBox("GroupResults", "Group r&esults by file",
                                                    options.SearchGroupResultsByFile)}}),
            Buttons(Ok | Cancel | Help)});
        KeepBounds(*this, LastBounds);
        FocusControl(FText);
        OnAccept([this] { Store(); });
    }

private:
    QGroupBox* WhereGroup() {
        FPlaces = {{asProjectFiles, RadioButton("SearchProject", "Search all files in &project")},
                   {asProjectGroup, RadioButton("SearchProjectGroup", "Search all files in project &group")},
                   {asOpenFiles, RadioButton("SearchOpen", "Search all &open files")},
                   {asFileMask, RadioButton("SearchDirectory", "Search i&n directories")}};
        // Without an active project these two places have nothing to search and cannot be picked.
        for (const TAdvancedSearch place : {asProjectFiles, asProjectGroup})
            FPlaces[place]->setEnabled(MainProjectGroup().GetActiveProjectObject());
        // The last place used is offered again, with asNone counting as the project's files. If
        // that button is disabled, the choice falls to directories: with no project open,
        // asProjectFiles from last time becomes asFileMask.
        QRadioButton* last = FPlaces[FOptions.AdvancedSearch == asNone ? asProjectFiles : FOptions.AdvancedSearch];
        (last->isEnabled() ? last : FPlaces[asFileMask])->setChecked(true);
        return Group("Where", Grid{{FPlaces[asProjectFiles], FPlaces[asProjectGroup]},
                                   {FPlaces[asOpenFiles], FPlaces[asFileMask]}});
    }

    QGroupBox* DirectoryGroup() {
        THistoryManager& history = FOptions.HistoryLists;
        FMasks = new THistoryPropComboBox("FileMasks", history, "hlFileMasks", &FOptions.SearchFileMask);
        FMasks->lineEdit()->setPlaceholderText(ToQt(GetDefaultSearchMask()));
        FDirSpec = new THistoryPropComboBox("DirSpec", history, "hlSearchDirectory", &FOptions.SearchDirectory);
        FDirSpec->lineEdit()->setPlaceholderText(ToQt(SearchBaseDirectory()));
        FDirSpec->OnGetHintText = [this] { return GetHintFromHistoryPropComboBox(*FDirSpec, false); };

        // A chosen folder replaces the whole text of the box, quoted because it is a single item
        // of a list. Without a choice the box stays as it is.
        QToolButton* browse = IconButton("BrowseButton", "folder-open", "Browse for folder", [this] {
            if (const auto folder = SelectSearchFolder(BrowseStart(FDirSpec->Text())))
                FDirSpec->SetText(QuoteSearchItem(*folder));
        });
        // Starts from the present list and gets a whole list back, which therefore goes in without
        // further quoting.
        QToolButton* groups = IconButton("BrowseDirsButton", "view-list-tree", "Folders and Groups", [this] {
            if (const auto directories = DirectoryGroupDialog(FDirSpec->Text()))
                FDirSpec->SetText(*directories);
        });
        QGroupBox* group = Group(
            "Search Directory Options",
            Form{{"File &mask:", FMasks},
                 {"&Directories:", Row{FDirSpec, browse, groups}},
                 {new TPropCheckBox("IncludeSubDirs", "Include &subdirectories", FOptions.SearchIncludeSubDirs)}});
        // The mask and directories matter for asFileMask alone, so the group follows that button.
        EnableWith(FPlaces[asFileMask], {group});
        return group;
    }

    // Runs when the form is accepted. All checks come before the first assignment, so rejected
    // input leaves SearchText, AdvancedSearch and the histories unchanged; a failed check leaves
    // by an exception.
    void Store() {
        // An empty text is reported without being tried as a pattern. The flags are needed because
        // the same text may be valid as plain text and invalid as a regular expression.
        const TSearchResult error = FText->Text().empty()
                                        ? SearchEmptyString
                                        : FindInFilesPatternError(FText->Text(), FOptions.GetSearchFlags());
        if (error != SearchOk) {
            ShowSearchError(error, {});
            FocusControl(FText);
            throw EAbort();
        }
        if (FPlaces[asFileMask]->isChecked()) {
            // Moves the focus to the directories if the check throws. Dismiss calls this off once
            // the check has returned normally.
            TFinally pointAtIt([this] { FocusControl(FDirSpec); });
            CheckSearchDirectories(FDirSpec->Text());
            pointAtIt.Dismiss();
        }
        FOptions.SearchText = FText->Text();
        // The radio buttons exclude each other, so one place at most is stored here.
        for (const auto& [place, button] : FPlaces)
            if (button->isChecked())
                FOptions.AdvancedSearch = place;
        for (THistoryPropComboBox* box : {FText, FMasks, FDirSpec})
            box->UpdateHistory();
    }

    TEnvironmentOptions& FOptions;
    THistoryPropComboBox *FText, *FMasks, *FDirSpec;
    // Filled by WhereGroup, then read by DirectoryGroup and Store.
    std::map<TAdvancedSearch, QRadioButton*> FPlaces;
};

}  // namespace

// Saving first makes the present values the ones that LoadPropValues brings back on Cancel.
// Without it, earlier changes that were not yet saved would be lost too.
bool SearchDialog() {
    TEnvironmentOptions& options = EnvironmentOptions();
    // Cancel is to drop only what this dialog changes.
    options.SearchOptions.SavePropValues();
    const bool accepted = TSrchDialog(options).Execute();
    if (accepted)
        options.SearchOptions.SavePropValues();
    else
        options.SearchOptions.LoadPropValues();
    return accepted;
}

// The options are held by reference and read after the dialog has closed, so the search gets the
// values just chosen.
void PerformFindInFiles() {
    const TEnvironmentOptions& options = EnvironmentOptions();
    if (SearchDialog())
        DoFindInFiles({options.SearchText, options.GetSearchFlags(), options.AdvancedSearch, GetAdvancedSearchFlags(),
                       options.SearchFileMask.Value(), options.SearchDirectory.Value()});
}

}  // namespace tavrin
