/*
 * Lets a user edit a project's resource items on working copies and writes them back on OK. Load
 * fills FCurrentFiles, and a node's index in the list is an index into that vector, so Refill has
 * to follow a change of the vector before the list is used again. Edits reach the selected copies
 * through ApplyType and ApplyId, when a field is left, on Enter and once more in Save. Save
 * compares the copies with the files seen at opening to tell updates, removals and additions
 * apart. The rest ties the menu command to the life of the main form.
 */
#include "pellam/personality/project/ResourceMgrDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <ranges>

#include "base/Format.h"
#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/ResourceItemContainer.h"
#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "plugin-api/Personalities.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int HelpContext = 14061;
constexpr char Section[] = "TProjectResourcesDlg";
constexpr QSize DesignSize{500, 230};
constexpr char UniqueIdMessage[] = "Resource identifier must be unique.";
constexpr char AnyFileFilter[] = "Any file (*.*)|*.*";

using TEntry = Ref<TResourceItemFileEntry>;

class TProjectResourcesDlg : public TDialog {
public:
    explicit TProjectResourcesDlg(const Ref<ICustomProject>& project);

private:
    void Load();
    void SortList();
    void Refill(const TResourceItemFileEntry* select = nullptr);
    void SelectionChanged();
    std::vector<TEntry> Selection() const;

    void ApplyType();
    void ApplyId();
    void SetResourceId(TResourceItemFileEntry& entry, std::string_view id) const;

    void Add();
    void Remove();
    void Save();
    void KeepProjectList() const;
    void SaveSize() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    Ref<ICustomProject> FProject;
    /// The files of the project's own items, as they were at opening.
    std::set<std::string> FOriginalFiles;
    /// The working copies, in the order of the list.
    std::vector<TEntry> FCurrentFiles;
    // Where Add opens its file dialog: the project's folder at first, then the folder of the files
    // picked last.
    std::string FInitialDir;

    TVirtualTree* FList = new TVirtualTree("lvFiles");
    QLabel* FIdLabel = Label("lResourceId", "Resource i&dentifier:");
    QLineEdit* FId = Edit("eID");
    QLabel* FTypeLabel = Label("lResourceType", "Resource &type:");
    QComboBox* FType = EditableComboBox("cbType");
    QPushButton* FRemove = Button("Button2", "&Remove", [this] { Remove(); });
};

TProjectResourcesDlg::TProjectResourcesDlg(const Ref<ICustomProject>& project)
    : TDialog("Resources", HelpContext), FProject(project), FInitialDir(ExtractFileDir(project->GetFileName())) {
    SetCaption(Format("Resources for %s", ExtractFileName(project->GetFileName())));
    FIdLabel->setBuddy(FId);
    FTypeLabel->setBuddy(FType);
    auto* add = Button("Button1", "&Add...", [this] { Add(); });
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    QGroupBox* properties = Group(" Properties ", Column{FIdLabel, FId, FTypeLabel, FType, Stretch()});
    // The list takes what room there is.
    properties->setMaximumWidth(fontMetrics().averageCharWidth() * 28);
    SetBody(Column{Stretch(Row{
                       Stretch(Group(" Resource &files ", Column{Stretch(FList), Row{add, FRemove, Stretch()}})),
                       properties,
                   }),
                   Buttons(Ok | Cancel | Help)});
    // Qt keeps a resize within the minimum size, so a smaller size from the settings still opens
    // at 500 by 230.
    setMinimumSize(DesignSize);
    resize(AppIniFile().ReadInteger(Section, "Width", DesignSize.width()),
           AppIniFile().ReadInteger(Section, "Height", DesignSize.height()));
    // QDialog emits finished for OK and Cancel alike, so the size is kept either way.
    Connect(this, &QDialog::finished, this, [this] { SaveSize(); });

    FList->AddColumn("File name", 200);
    FList->AddColumn("Type", 75);
    FList->AddColumn("Identifier", 75);
    FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FList->header()->setMinimumSectionSize(75);
    FList->setRootIsDecorated(false);
    FList->SetMultiSelect(true);
    FList->OnGetText = [this](TVirtualNode& node, int column) -> std::string {
        TResourceItemFileEntry& entry = *FCurrentFiles.at(node.Index());
        switch (column) {
            case 0: return ExtractFileName(entry.FileName());
            case 1: return entry.ResourceType();
            default: return entry.GetResourceId();
        }
    };
    FList->OnGetHint = [this](TVirtualNode& node, int) { return FCurrentFiles.at(node.Index())->FileName(); };
    FList->OnGetImage = [this](TVirtualNode& node, int column) {
        return column == 0 ? ProjectTreeIcon(GetSystemImageIndex(FCurrentFiles.at(node.Index())->FileName()), -1) : QIcon();
    };
    FList->OnSelectionChanged.Add(this, [this] { SelectionChanged(); });
    FList->installEventFilter(this);

    FType->addItems(ToQt(ResourceInfos().GetAllTypes()));
    // The activated signal comes from a choice of the user, not from setCurrentText, so
    // SelectionChanged can fill the box without writing a type back.
    Connect(FType, &QComboBox::activated, this, [this] { ApplyType(); });
    // The combo box's keys reach its line edit.
    for (QWidget* edit : {static_cast<QWidget*>(FId), static_cast<QWidget*>(FType->lineEdit())})
        edit->installEventFilter(this);

    OnAccept([this] { Save(); });
    // Comes last, as it fills the list and the fields: the columns, the callbacks and the items of
    // the type box have to be there.
    Load();
}

void TProjectResourcesDlg::Load() {
    TWaitCursor busy;
    for (const auto& fileEntry : FProject->GetProjectFileEntries()) {
        const auto entry = Supports<TResourceItemFileEntry>(fileEntry);
        // An entry of this class can have another build action. It then stays out of both
        // collections, so Save does not take it for a removed one.
        if (!entry || !SameText(entry->BuildAction, ResourceItemBuildAction))
            continue;
        FOriginalFiles.insert(entry->FileName());
        FCurrentFiles.push_back(TResourceItemFileEntry::CopyOf(*entry));
    }
    // The entry is chosen before Refill sorts, so the selected row is the project's first resource
    // item, not necessarily the top row.
    Refill(FCurrentFiles.empty() ? nullptr : FCurrentFiles.front().Get());
    SelectionChanged();
    FList->setFocus();
}

void TProjectResourcesDlg::SortList() {
    std::ranges::stable_sort(FCurrentFiles, TLessText(), [](const TEntry& entry) {
        return ExtractFileName(entry->FileName());
    });
}

void TProjectResourcesDlg::Refill(const TResourceItemFileEntry* select) {
    SortList();
    FList->Clear();
    FList->SetRootNodeCount(int(FCurrentFiles.size()));
    if (const auto found = std::ranges::find(FCurrentFiles, select, &TEntry::Get); found != FCurrentFiles.end())
        FList->SelectOnly(FList->Child(nullptr, int(found - FCurrentFiles.begin())));
}

std::vector<TEntry> TProjectResourcesDlg::Selection() const {
    std::vector<TEntry> selected;
    for (TVirtualNode* node : FList->SelectedNodes())
        selected.push_back(FCurrentFiles.at(node->Index()));
    return selected;
}

void TProjectResourcesDlg::SelectionChanged() {
    const std::vector<TEntry> selected = Selection();
    FId->setEnabled(selected.size() == 1);
    FIdLabel->setEnabled(selected.size() == 1);
    FType->setEnabled(!selected.empty());
    FTypeLabel->setEnabled(!selected.empty());
    FRemove->setEnabled(!selected.empty());
    // For an empty selection all_of is true without calling the lambda, so front() is not reached;
    // the next line has its own test for empty.
    const bool sameType = std::ranges::all_of(
        selected, [&](const TEntry& entry) { return entry->ResourceType() == selected.front()->ResourceType(); });
    // With a BITMAP and an ICON selected the box is emptied. ApplyType ignores an empty type, so
    // leaving the field then keeps both types.
    FType->setCurrentText(ToQt(!selected.empty() && sameType ? selected.front()->ResourceType() : ""));
    // With none or several selected the old text stays in the disabled field; ApplyId checks the
    // count before it reads it.
    if (selected.size() == 1)
        FId->setText(ToQt(selected.front()->GetResourceId()));
}

void TProjectResourcesDlg::ApplyType() {
    const std::string type = FromQt(FType->currentText());
    if (type.empty())
        return;
    for (const TEntry& entry : Selection())
        entry->SetResourceType(type);
    FList->Invalidate();
}

// Throws when another copy has the identifier, whatever its case. The entry's own is compared
// first, so going from "Logo" to "LOGO" changes nothing. The others are read with
// StoredResourceId, so that the check makes no identifiers for them.
void TProjectResourcesDlg::SetResourceId(TResourceItemFileEntry& entry, std::string_view id) const {
    if (SameText(id, entry.GetResourceId()))
        return;
    if (std::ranges::any_of(FCurrentFiles, [&](const TEntry& other) {
            return other.Get() != &entry && SameText(other->StoredResourceId(), id);
        }))
        throw Exception(UniqueIdMessage);
    entry.SetResourceId(id);
}

// The exception for a taken identifier passes to the caller: eventFilter runs this under Guarded,
// and in Save it comes before the project is touched.
void TProjectResourcesDlg::ApplyId() {
    const std::vector<TEntry> selected = Selection();
    if (selected.size() != 1)
        return;
    SetResourceId(*selected.front(), FromQt(FId->text()));
    FList->Invalidate();
}

void TProjectResourcesDlg::Add() {
    TFileDialog dialog{.Filter = ResourcesFilter() + "|" + AnyFileFilter, .InitialDir = FInitialDir};
    const TStrings files = dialog.OpenMany();
    if (files.empty())
        return;
    FList->SelectOnly(nullptr);
    std::set<std::string> fileNames;
    TTextSet ids;
    // The sets hold what the dialog has now, not what the project has: a file removed here can be
    // picked again, and its identifier is free.
    for (const TEntry& entry : FCurrentFiles) {
        fileNames.insert(entry->FileName());
        ids.insert(entry->GetResourceId());
    }
    std::vector<TResourceItemFileEntry*> added;
    const auto owner = MainProjectGroup().GetActiveProject();
    for (const std::string& file : files) {
        if (!fileNames.insert(file).second)
            continue;
        auto entry = New<TResourceItemFileEntry>(file, ResourceItemContainerId, (owner ? owner : FProject).Get());
        entry->SetResourceType(ResourceInfos().PreferredType(file));
        // The plain pointer outlives the move below, because the vector's reference keeps the
        // entry alive, also when the vector grows or is sorted.
        added.push_back(entry.Get());
        FCurrentFiles.push_back(std::move(entry));
    }
    // After the loop, so that the new files are told apart from the list's identifiers and from
    // one another.
    MakeUniqueResourceNames(added, ids);
    FInitialDir = ExtractFileDir(files.front());
    Refill(added.empty() ? nullptr : added.front());
    if (!added.empty())
        FId->setFocus();
}

void TProjectResourcesDlg::Remove() {
    const auto nodes = FList->SelectedNodes();
    // Erased from the back, so that the indices still to come fit: of rows 1 and 3, erasing 1
    // first would move row 3 to index 2. This counts on SelectedNodes going from top to bottom.
    for (TVirtualNode* node : nodes | std::views::reverse)
        FCurrentFiles.erase(FCurrentFiles.begin() + node->Index());
    Refill();
    SelectionChanged();
}

// Say a.bmp and b.ico were there at opening, then b.ico was removed and c.png added. The removed
// set starts with both; a.bmp is taken out of it and updated in place, c.png goes to newFiles, and
// b.ico is left over and leaves the project. A file removed and added again in the dialog counts
// as an update.
void TProjectResourcesDlg::Save() {
    TWaitCursor busy;
    // What is still being typed counts.
    ApplyId();
    // After ApplyId, since FONT is refused without a numeric identifier: when 7 and FONT are both
    // still being typed, the 7 has to be stored first.
    ApplyType();
    // Each pair is checked before any goes back: a change to or from a font must not stop halfway.
    for (const TEntry& copy : FCurrentFiles)
        TResourceItemFileEntry::CheckValidResourceName(copy->ResourceType(), copy->GetResourceId());

    std::vector<TEntry> newFiles;
    std::set<std::string> removed = FOriginalFiles;
    for (const TEntry& copy : FCurrentFiles) {
        // The project answers copies of its entries: this is its own.
        auto* original = dynamic_cast<TResourceItemFileEntry*>(FProject->FindFileEntry(copy->FileName()));
        if (original && removed.erase(copy->FileName())) {
            original->SetResource(copy->ResourceType(), copy->GetResourceId());
        } else {
            newFiles.push_back(copy);
        }
    }
    KeepProjectList();
    FProject->Modified();
    for (const std::string& fileName : removed)
        FProject->RemoveModule(fileName);
    const auto project = As<IProject>(FProject);
    for (const TEntry& copy : newFiles) {
        // The project can have the file as an item that Load passed over. That one goes first, and
        // the file comes back as a resource item.
        if (FProject->FindFileEntry(copy->FileName()))
            FProject->RemoveModule(copy->FileName());
        project->AddModule(
            {.FileName = copy->FileName(), .AddExisting = true, .ContainerId = ResourceItemContainerId});
        // AddModule is given the file and the container but no type or identifier, so these are
        // set on the entry that the project has afterwards.
        if (auto* entry = dynamic_cast<TResourceItemFileEntry*>(FProject->FindFileEntry(copy->FileName())))
            entry->SetResource(copy->ResourceType(), copy->GetResourceId());
    }
    FOriginalFiles.clear();
    // Again, for the items removed and added since the first call.
    KeepProjectList();
}

void TProjectResourcesDlg::KeepProjectList() const {
    // A parse makes the entries anew from the project file: it must have what was changed here.
    if (const auto list = Supports<IProjectListUpdater>(FProject); list && As<IProject>(FProject)->SourceIsValid())
        list->WriteProjectList();
}

void TProjectResourcesDlg::SaveSize() const {
    AppIniFile().WriteInteger(Section, "Width", width());
    AppIniFile().WriteInteger(Section, "Height", height());
}

// True swallows the event, false lets it go on to the widget. A FocusOut therefore gets false
// after its value is applied, as the line edit has to handle it too.
bool TProjectResourcesDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool leaving = event->type() == QEvent::FocusOut;
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    const bool enter = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (watched == FList) {
        if (key && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && FRemove->isEnabled()) {
            Remove();
            return true;
        }
        return false;
    }
    if (!leaving && !enter)
        return false;
    // Enter applies the value and leaves the dialog open.
    Guarded([&] {
        // Both can throw on a value that is refused, and Qt does not support exceptions that leave
        // an event handler.
        if (watched == FId)
            ApplyId();
        else if (watched == FType->lineEdit())
            ApplyType();
    });
    return enter;
}

// QDialog answers Enter by clicking the default button, which would close the dialog while a value
// is being entered.
void TProjectResourcesDlg::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (FId->hasFocus() || FType->hasFocus() || FType->lineEdit()->hasFocus()))
        return;
    TDialog::keyPressEvent(event);
}

// Turns null when the action is deleted, so the main form's end and DoneResourceMgrDlg can both
// delete it, in either order.
QPointer<TAction> Command;

void AddCommand() {
    Command = QuorvelIDE->GetActionList()->Add(
        {.Name = "ProjectViewResourcesCommand",
         .Caption = "Resources and Ima&ges...",
         .Category = "Project",
         .Execute = [] { ProjectEditResources(MainProjectGroup().GetActiveProject()); },
         .Visible = [] {
             const auto project = MainProjectGroup().GetActiveProject();
             return project && IndexText(project->GetPersonality(), {sSarvikPersonality, sCppPersonality}) >= 0;
         }});
    SetMenuItemName(Command, "ProjectViewResourcesItem");
    InsertMenuItem(QuorvelIDE->GetMainMenu(), TMenuPlace::After, "ProjectSeparator2", Command);
}

std::optional<TObject> Listener;

}  // namespace

bool ProjectEditResources(const Ref<ICustomProject>& project) {
    if (!project)
        return false;
    TProjectResourcesDlg dialog(project);
    return dialog.Execute();
}

void InitResourceMgrDlg() {
    // Has to exist before the two calls below, which subscribe under its address. The command
    // waits for the main form because AddCommand needs the main menu.
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddCommand);
    MainFormDestroyed().Add(&*Listener, [] { delete Command.data(); });
}

void DoneResourceMgrDlg() {
    delete Command.data();
    Listener.reset();
}

}  // namespace pellam
