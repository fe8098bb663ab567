/*
 * Runs the modal dialogs that add or delete a build configuration, or add or remove an option set
 * reference, across several projects. One dialog class serves all four operations: a table
 * supplies its texts, Perform turns the operation into a small callback, and Run applies that to
 * the chosen configuration of each selected project, refills the lists and reports what was
 * skipped or failed. A separate, smaller dialog only asks for a new configuration's name and
 * returns it with the projects that can take it, leaving the adding to its caller.
 */
#include "tavrin/project-manager/config-manager/ConfigOperationDlg.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/project-manager/config-manager/ConfigOperations.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {

namespace {

using enum TConfigOperation;

/// In the order of TConfigOperation.
constexpr struct {
    // The constructor indexes this table with the enum value, so a new operation needs its entry
    // at the matching position.
    const char *Caption, *Action, *SelectLabel;
    int HelpContext;
} OperationTexts[] = {
    {sAddCaption, "&Add...", "&Select Parent Configuration:", 15040},
    {"Delete Build Configuration", "&Delete", "&Select Configuration:", 15041},
    {"Add Option Set", "&Add Reference", "&Select Configuration:", 15042},
    {"Remove Option Set", "&Remove", "&Select Configuration:", 15043},
};

// Shown in an empty list and also compared against in UpdateAction, which keeps the action button
// disabled while it stands there.
constexpr char NoneAvailable[] = "(None available)";

/// Keeps the choice, if it is still there.
void Populate(QComboBox& box, const TStrings& items) {
    // The current text must be read before SetItems replaces the items. If it is gone from the new
    // list, the first entry is chosen.
    const int kept = IndexText(Text(&box), items);
    // An editable box stays empty instead, because the placeholder would look like a file name the
    // user had typed.
    SetItems(&box, items.empty() && !box.isEditable() ? TStrings{NoneAvailable} : items);
    box.setCurrentIndex(std::max(kept, 0));
}

bool ConfirmRemoval(const std::string& question) {
    // No is the default button, so pressing Enter by reflex removes nothing.
    return MessageDlg(question, TMsgDlgType::Confirmation, Yes | No, 0, No) == Yes;
}

// Stays open after an operation, so that another can follow with the same lists, refreshed. Only
// the Close button ends it.
class TConfigOpDialog : public TDialog {
public:
    TConfigOpDialog(const TCustomProjects& selected, const TCustomProjects& all, TConfigOperation operation);

private:
    TCustomProjects GetSelection() const;
    void PopulateLists();
    void UpdateAction();
    void Perform();
    Ref<IOptionSet> OpenOptionSet() const;
    /// `added` names what the operation adds, if anything.
    void Run(const std::string& added, const TConfigOperationProc& operation);

    // Row n of FList stands for element n here, which GetSelection depends on. The list must
    // therefore be neither sorted nor filtered.
    const TCustomProjects FProjects;
    const TConfigOperation FOperation;
    QListWidget* FList = ListBox("ListBox");
    QComboBox* FConfigBox = ComboBox("cbConfig");
    QComboBox* FOptionsetBox;
    QPushButton* FActionButton;
};

TConfigOpDialog::TConfigOpDialog(const TCustomProjects& selected, const TCustomProjects& all,
                                 TConfigOperation operation)
    : TDialog({}), FProjects(all), FOperation(operation) {
    const auto& texts = OperationTexts[static_cast<int>(operation)];
    SetCaption(texts.Caption);
    SetHelpContext(this, texts.HelpContext);
    // A reference to add may be any file, so its path can be typed. A reference to remove must be
    // one of those listed.
    FOptionsetBox = operation == AddOptionsetRef ? EditableComboBox("cbOptionset") : ComboBox("cbOptionset");
    FActionButton = Button("ActionButton", texts.Action, [this] { Perform(); });
    QPushButton* browse = Button("BrowseButton", "&Browse...", [this] {
        if (const auto optionSet = OpenNamedOptionSet({}, true, true, "Select Option Set"))
            SetText(FOptionsetBox, optionSet->GetFilename());
    });
    QWidget* optionSetPanel = Panel(Column{"Select Op&tion Set:", Row{Stretch(FOptionsetBox), browse}});
    SetBody(Column{"Select &Project(s):", Stretch(FList), optionSetPanel, texts.SelectLabel,
                   Row{Stretch(FConfigBox), FActionButton}, Buttons(TModalResult::Close | Help)});
    setMinimumWidth(380);
    browse->setVisible(operation == AddOptionsetRef);
    // For configurations alone the panel is hidden, though its box is still filled.
    optionSetPanel->setVisible(operation == AddOptionsetRef || operation == RemoveOptionsetRef);

    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const auto& project : FProjects)
        (new QListWidgetItem(ToQt(ProjectNameOf(*project)), FList))->setSelected(std::ranges::count(selected, project));
    // The configuration box needs no handler: it offers real names or just the placeholder, and
    // that changes only in PopulateLists, which calls UpdateAction itself.
    OnChange({FOptionsetBox}, [this] { UpdateAction(); });
    PopulateLists();
}

TCustomProjects TConfigOpDialog::GetSelection() const {
    TCustomProjects projects;
    for (int row = 0; row < FList->count(); ++row)
        if (FList->item(row)->isSelected())
            projects.push_back(FProjects[row]);
    return projects;
}

void TConfigOpDialog::PopulateLists() {
    // Gathers from all listed projects, not just the selected ones, so the chosen configuration
    // may be missing in some of them; Run reports those. The base configuration is left out when
    // deleting.
    Populate(*FConfigBox, GatherConfigurations(FProjects, {.Sorted = true, .IncludeBase = FOperation != Delete}));
    TStrings files;
    for (const auto& optionSet : GatherOptionSets(FProjects))
        files.push_back(optionSet->GetFilename());
    Populate(*FOptionsetBox, files);
    UpdateAction();
}

void TConfigOpDialog::UpdateAction() {
    const std::string file = Text(FOptionsetBox);
    // Adding a reference needs an existing file with the right extension, and removing one needs a
    // real entry. For Add and Delete the second branch is true at once, so only the configuration
    // decides.
    const bool hasFile = FOperation == AddOptionsetRef ? HasExtension(file, OptionSetExt) && FileExists(file)
                                                       : FOperation != RemoveOptionsetRef || file != NoneAvailable;
    FActionButton->setEnabled(hasFile && Text(FConfigBox) != NoneAvailable);
}

Ref<IOptionSet> TConfigOpDialog::OpenOptionSet() const {
    const std::string file = Text(FOptionsetBox);
    // A reference to a file that has gone can still be removed.
    auto optionSet = FindOpenOptionSet(file);
    // Opening is tried only if the option set is not open already. The exception leaves Perform
    // before any project is touched.
    if (!optionSet && !(optionSet = OpenNamedOptionSet(file, false, true)))
        throw Exception(Format("Unable to open or locate \"%s\".", file));
    return optionSet;
}

void TConfigOpDialog::Perform() {
    if (FOperation == Add) {
        // Cancelling the prompt gives no name, and nothing happens.
        if (const auto name = InputQuery(sAddCaption, sAddPrompt)) {
            // Checked before Run, so that a name that is turned down changes no project.
            ValidConfigurationName(*name);
            Run(*name, [&](auto& configurations, auto& parent) { configurations.AddConfiguration(*name, parent); });
        }
    } else if (FOperation == Delete) {
        if (ConfirmRemoval(Format("Delete configuration \"%s\" from selected projects?", Text(FConfigBox))))
            Run({}, [](auto& configurations, auto& config) { configurations.Remove(config, false); });
    } else if (const auto optionSet = OpenOptionSet(); FOperation == AddOptionsetRef) {
        Run(ExtractFileName(optionSet->GetFilename()), [&](auto&, auto& config) { config->AddReference(optionSet); });
    } else if (ConfirmRemoval(Format("Remove Option Set \"%s\" from the selected projects?", Text(FOptionsetBox)))) {
        Run({}, [&](auto&, auto& config) { config->RemoveReference(optionSet, false); });
    }
}

void TConfigOpDialog::Run(const std::string& added, const TConfigOperationProc& operation) {
    // Read before PopulateLists, which can move the box to another entry, as it does once the
    // configuration has been deleted. The messages below need the name that was used.
    const std::string config = Text(FConfigBox);
    const auto [missing, errors] = ForEachConfiguration(GetSelection(), config, operation);
    PopulateLists();
    // An empty `added` selects the wording for a removal. Adding "Staging" under "Release" to A
    // and B, where B has no "Release", changes A and then names B, "Staging" and "Release" in the
    // message.
    if (!missing.empty() && added.empty())
        ShowMessage(Format("%s:\r\n\"%s\" not removed because it does not exist in the project(s).",
                           Join(missing, ", "), config));
    else if (!missing.empty())
        ShowMessage(
            Format("%s:\r\n\"%s\" not added because parent configuration \"%s\" does not exist in the project(s).",
                   Join(missing, ", "), added, config));
    if (!errors.empty())
        ShowError(errors);
}

/// Asks about those that have the name already. Throws EAbort when the user wants another name.
TCustomProjects ProjectsWithout(const std::string& name, const TCustomProjects& projects) {
    TCustomProjects remaining;
    // Carries over from one duplicate to the next. Yes skips this project and asks again at the
    // next duplicate, Ignore skips it and all later ones without asking, and No gives up. If every
    // project has the name, the result can be empty.
    TModalResult answer = Yes;
    for (const auto& project : projects) {
        const auto configurations = ConfigurationsOf(project);
        if (!configurations)
            continue;
        if (!configurations->GetConfiguration(name)) {
            remaining.push_back(project);
        } else if (projects.size() == 1) {
            // With a single project there is nothing left to continue with, so this warns and
            // always ends in the abort below.
            ShowWarning(Format(sFoundDuplicateSingleProject, project->GetFileName(), name));
            answer = No;
        } else if (answer == Yes) {
            answer = MessageDlg(Format(sFoundDuplicate, project->GetFileName(), name, name), TMsgDlgType::Warning,
                                Yes | No | TModalResult::Ignore, 0, TModalResult::Ignore);
        }
        if (answer == No)
            throw EAbort();
    }
    return remaining;
}

}  // namespace

void PerformConfigOperation(const TCustomProjects& selected, const TCustomProjects& all, TConfigOperation operation) {
    // Returns only when the dialog is closed, so the caller can refresh its view right afterwards.
    TConfigOpDialog(selected, all, operation).ShowModal();
}

std::optional<TNewConfiguration> AddNewConfigurationDialog(const TCustomProjects& projects,
                                                           std::string_view parentNames) {
    TDialog dialog(sAddCaption);
    dialog.setObjectName("AddNewConfigDlg");
    QLineEdit* name = Edit("eName");
    dialog.SetBody(Column{
        Note("lAdd",
             Format("Add a new build configuration as a child of the existing configuration(s) \"%s\".", parentNames)),
        Form{{"&New configuration name:", name}}, Buttons(Ok | Cancel | Help)});
    // Set by hand, because the change handler does not run until the user edits the still empty
    // name.
    dialog.StandardButton(Ok)->setEnabled(false);
    OnChange({name}, [&] { dialog.StandardButton(Ok)->setEnabled(!Text(name).empty()); });

    std::optional<TNewConfiguration> result;
    dialog.OnAccept([&] {
        ValidConfigurationName(Text(name));
        // Reached only if the name is valid, and assigned only if ProjectsWithout did not throw.
        // After a cancel the result is still empty, which tells the caller to add nothing.
        result = {Text(name), ProjectsWithout(Text(name), projects)};
    });
    dialog.ShowModal();
    return result;
}

}  // namespace tavrin
