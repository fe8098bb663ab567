/*
 * Runs the dialog in which a gesture manager's recorded gestures are edited, and writes them back
 * only after OK. ShowGestureManagerEditor copies the manager's gestures into the form, and the
 * buttons then work on that copy, FCustomGestures. The tree is only a view of it: each row carries
 * its gesture's identifier, through which a selection leads back to the gesture. A change is
 * therefore made in FCustomGestures first, and RefreshCustomGestureList then rebuilds the rows.
 */
#include "tamsel/GestureMgrEdit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/WritesAside.h"
#include "design-runtime/DesignLibrary.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"
#include "tamsel/GestureDesign.h"
#include "tamsel/GestureEditor.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureWidgets.h"

namespace tamsel {
namespace {

constexpr int HelpContext = 27281;
constexpr char UntitledName[] = "Untitled";
constexpr char OpenFilter[] = "Gesture Files (*.sgf)|*.sgf|All Files (*.*)|*.*";
constexpr char SaveFilter[] = "Gesture File (*.sgf)|*.sgf|Sarvik Unit (*.pas)|*.pas|All Files (*.*)|*.*";

/// Higher identifiers first.
class TGestureRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Reversed on purpose: an ascending sort then puts -1 on top, followed by -2 and -3. Comparing
    // numbers also keeps -10 below -2, which the column's text would not.
    bool operator<(const QTreeWidgetItem& other) const override {
        return data(0, Qt::UserRole).toInt() > other.data(0, Qt::UserRole).toInt();
    }
};

/// Runs the gesture editor on the gesture; the edited gesture on OK.
std::optional<TGestureItem> RunEditor(const TGestureItem& gesture, const TGestureItems& list,
                                      TGestureEditorForm::TMode mode, std::string_view caption) {
    TGestureEditorForm editor(caption);
    editor.SetMode(mode);
    editor.SetGesture(gesture);
    editor.SetGestureList(list);
    // A cancelled editor gives no gesture, so the callers leave their list as it is.
    if (!editor.Execute())
        return std::nullopt;
    return editor.Gesture();
}

}  // namespace

TGestureManagerEditorForm::TGestureManagerEditorForm(std::string_view managerName)
    : TDialog("Custom Gestures - " + std::string(managerName), HelpContext) {
    setObjectName("GestureManagerEditor");
    FList = new QTreeWidget;
    FList->setObjectName("ListView1");
    FList->setHeaderLabels({"Name", "ID"});
    // The name column takes whatever width the ID column leaves. Qt would otherwise stretch the
    // last section, and the 55 pixels set below would not hold.
    FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FList->header()->setStretchLastSection(false);
    FList->setColumnWidth(1, 55);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setIconSize(QSize(24, 24));
    FList->setRootIsDecorated(false);
    // Clicks on the header must not reorder the rows; their order comes from the sortItems call in
    // RefreshCustomGestureList.
    FList->setSortingEnabled(false);
    FCreate = Button("CreateButton", "&Create...", [this] { CreateGesture(); });
    FDelete = Button("DeleteButton", "&Delete...", [this] { DeleteGestures(); });
    FEdit = Button("EditButton", "&Edit...", [this] { EditGesture(); });
    FImport = Button("ImportButton", "&Import...", [this] { ImportGestures(); });
    FExport = Button("ExportButton", "E&xport...", [this] { ExportGestures(); });
    SetBody(Column{Stretch(Row{Stretch(FList), Column{FCreate, FDelete, FEdit, FImport, FExport, Stretch()}}),
                   Buttons(Ok | Cancel | Help)});
    resize(470, 345);
    setMinimumSize(486, 379);
    Connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // EditGesture checks only that one row is selected, so a double click has to keep registered
    // gestures out itself, as UpdateButtons does by disabling the button.
    Connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] {
        const auto ids = SelectedIds();
        if (ids.size() == 1 && GestureTypeOf(ids.front()) != TGestureType::Registered)
            EditGesture();
    });
    // Nothing is selected yet, so Export, Delete and Edit start disabled.
    UpdateButtons();
}

void TGestureManagerEditorForm::SetCustomGestures(const TGestureItems& gestures) {
    FCustomGestures = gestures;
    RefreshCustomGestureList();
}

// Clearing the tree deletes its rows and with them the selection, so identifiers that are still
// needed must be read before this call.
void TGestureManagerEditorForm::RefreshCustomGestureList() {
    FList->clear();
    for (const auto& gesture : FCustomGestures) {
        auto* row = new TGestureRow(FList, {ToQt(gesture.Name), ToQt(GestureIdText(gesture))});
        // TGestureRow compares this value and SelectedIds reads it, so it must be set before the
        // rows are sorted.
        row->setData(0, Qt::UserRole, gesture.Id);
        row->setIcon(0, QIcon(GesturePicture(gesture.Points, 24)));
    }
    FList->sortItems(0, Qt::AscendingOrder);
    UpdateButtons();
}

// Walks the rows from top to bottom, so the order of clicking does not matter: with -3 clicked
// before -1 the result is -1, -3.
std::vector<int> TGestureManagerEditorForm::SelectedIds() const {
    std::vector<int> ids;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->isSelected())
            ids.push_back(FList->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return ids;
}

// One registered gesture (below -512) in the selection is enough to disable all three buttons.
// Create and Import do not depend on the selection.
void TGestureManagerEditorForm::UpdateButtons() {
    const auto ids = SelectedIds();
    const bool anyRegistered = std::ranges::any_of(
        ids, [](int id) { return GestureTypeOf(id) == TGestureType::Registered; });
    FExport->setEnabled(!ids.empty() && !anyRegistered);
    FDelete->setEnabled(!ids.empty() && !anyRegistered);
    FEdit->setEnabled(ids.size() == 1 && !anyRegistered);
}

// Copying into TGesture drops the item's Action, which an exported gesture does not carry.
std::vector<TGesture> TGestureManagerEditorForm::SelectedGestures() const {
    std::vector<TGesture> gestures;
    for (const int id : SelectedIds())
        if (const auto* gesture = FindGesture(FCustomGestures, id))
            gestures.push_back(*gesture);
    return gestures;
}

// Identifier and name are chosen before the editor opens. With -1 and -2 in use and "Untitled"
// taken, the editor starts with -3 and "Untitled1"; after a cancel both are free again.
void TGestureManagerEditorForm::CreateGesture() {
    TGestureItem gesture;
    gesture.Id = UniqueGestureId(FCustomGestures);
    gesture.Name = UniqueGestureName(UntitledName, FCustomGestures);
    if (const auto made = RunEditor(gesture, FCustomGestures, TGestureEditorForm::TMode::Recording,
                                    "Custom Gesture Designer")) {
        FCustomGestures.push_back(*made);
        RefreshCustomGestureList();
    }
}

void TGestureManagerEditorForm::EditGesture() {
    const auto ids = SelectedIds();
    if (ids.size() != 1)
        return;
    const auto* gesture = FindGesture(FCustomGestures, ids.front());
    if (!gesture)
        return;
    if (const auto edited = RunEditor(*gesture, FCustomGestures, TGestureEditorForm::TMode::Editing,
                                      "Custom Gesture Designer")) {
        // Found by the identifier from before the edit, so the result takes the old gesture's
        // place in the list.
        if (auto* target = FindGesture(FCustomGestures, ids.front()))
            *target = *edited;
        RefreshCustomGestureList();
    }
}

// Goes through the selection from the bottom row up and asks for each gesture until "Yes to all"
// is answered. With -1, -2 and -3 selected, Yes for -3 and then "Yes to all" for -2 deletes -1
// without a question. The rows are rebuilt at the end even when nothing was deleted.
void TGestureManagerEditorForm::DeleteGestures() {
    const auto ids = SelectedIds();
    const bool several = ids.size() > 1;
    bool all = false;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const auto* gesture = FindGesture(FCustomGestures, *it);
        if (!gesture)
            continue;
        if (!all) {
            const auto answer =
                TMessageBox{.Text = "Are you sure you want to delete custom gesture \"" + gesture->Name + "\"?",
                            .Type = TMsgDlgType::Confirmation,
                            .Buttons = several ? TButtons{Yes, No, NoToAll, YesToAll} : TButtons{Yes, No}}
                    .Show();
            // Ends the loop but brings nothing back: gestures confirmed earlier in this run stay
            // deleted.
            if (answer == NoToAll)
                break;
            if (answer == YesToAll)
                all = true;
            else if (answer != Yes)
                continue;
        }
        // Erasing moves the elements that follow, so the gesture pointer must not be used after
        // this. The next round looks its gesture up again.
        const int id = *it;
        std::erase_if(FCustomGestures, [id](const TGestureItem& item) { return item.Id == id; });
    }
    RefreshCustomGestureList();
}

void TGestureManagerEditorForm::ImportGestures() {
    TFileDialog dialog{.Filter = OpenFilter, .DefaultExt = "sgf"};
    if (const auto file = dialog.Open())
        ImportFile(*file);
}

void TGestureManagerEditorForm::ImportFile(const std::string& fileName) {
    // Nothing joins the list unless the whole file could be read.
    const auto read = GestureLibrary().ReadGestureFile(ReadFile(fileName));
    TGestureItems prepared;
    // Grows with each prepared gesture, so that gestures of one file cannot get the same
    // identifier or name. With -1 in use, two gestures named "Wave" become -2 "Wave" and -3
    // "Wave1", if that name was free.
    TGestureItems taken = FCustomGestures;
    for (const auto& gesture : read) {
        TGestureItem item{gesture, {}};
        item.Id = UniqueGestureId(taken);
        item.Name = UniqueGestureName(gesture.Name, taken);
        // The identifier's name belonged to the number in the file. Left in, GestureIdText would
        // show it instead of the new number.
        item.Ident.clear();
        taken.push_back(item);
        prepared.push_back(item);
    }
    // Several gestures join without the editor. A file without gestures also ends here and adds
    // nothing.
    if (prepared.size() != 1) {
        FCustomGestures.insert(FCustomGestures.end(), prepared.begin(), prepared.end());
        RefreshCustomGestureList();
        return;
    }
    // The gesture already has its free identifier and name but is not in the list yet; it joins
    // only on OK.
    if (const auto made = RunEditor(prepared.front(), FCustomGestures, TGestureEditorForm::TMode::Editing,
                                    "Import Custom Gesture")) {
        FCustomGestures.push_back(*made);
        RefreshCustomGestureList();
    }
}

void TGestureManagerEditorForm::ExportGestures() {
    // The dialog's own overwrite question is off because the code below asks it.
    TFileDialog dialog{.Filter = SaveFilter, .DefaultExt = "sgf", .OverwritePrompt = false};
    const auto file = dialog.Save();
    if (!file)
        return;
    if (FileExists(*file) && MessageDlg(*file + " already exists. Do you want to overwrite it?",
                                        TMsgDlgType::Confirmation, Yes | No) != Yes)
        return;
    ExportFile(*file);
}

// The text is complete before WriteFileAside is called, so a file name that GestureUnitText
// refuses throws without touching the file.
void TGestureManagerEditorForm::ExportFile(const std::string& fileName) {
    const auto gestures = SelectedGestures();
    if (SameText(ExtractFileExt(fileName), ".pas"))
        WriteFileAside(fileName, GestureUnitText(fileName, gestures));
    else
        WriteFileAside(fileName, GestureLibrary().WriteGestureFile(gestures));
}

bool ShowGestureManagerEditor(const Ref<IDesignComponent>& manager) {
    TGestureManagerEditorForm form(manager->GetName());
    form.SetCustomGestures(ManagerGestures(*manager));
    if (!form.Execute())
        return false;
    SetManagerGestures(*manager, form.GetCustomGestures());
    return true;
}

}  // namespace tamsel
