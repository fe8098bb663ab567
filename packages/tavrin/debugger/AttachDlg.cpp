/*
 * Lets the user pick a debugger, a machine and a process, and answers the choice without
 * attaching. A change of debugger decides which options show and then asks for a new list, which
 * runs through AttachRows, the sort and ShowRows to the state of the Attach button. The free
 * functions at the end gather and order the data without touching the dialog.
 * GetAttachToProcessInfo runs it all, and saves the dialog's settings only when there is a choice.
 */
#include "tavrin/debugger/AttachDlg.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPushButton>

#include "base/Paths.h"
#include "base/Settings.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DebugManager.h"
#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char AttachSection[] = "Debugging\\Attach";
constexpr char RemoteHostHistory[] = "hlAttachRemoteHost";

// An entry's index is the column's number in the tree and in OnGetText, and is cast to
// TAttachColumn for sorting, so the order here must agree with both.
constexpr struct {
    const char *Caption, *WidthKey;
    int DefaultWidth;
} Columns[] = {
    {"Process Name", "ImageNameColumnWidth", 100}, {"PID", "PIDColumnWidth", 75}, {"Path", "PathColumnWidth", 300}};

bool IsDebugged(IOTADebuggerAttachToProcess& lister, int pid) {
    // The IDE's own process counts as debugged, so that it is not offered as a target for itself.
    if (pid == static_cast<int>(getpid()))
        return true;
    const auto debugger = Supports<IOTADebugger>(&lister);
    return debugger && std::ranges::any_of(debugger->GetProcesses(),
                                           [pid](const auto& process) { return process->GetOSProcessId() == pid; });
}

/// Tabbed into, or reached by its label's key; not the focus that the dialog gives as it opens, which would pick a
/// process that the user never chose.
bool EnteredByKey(const QFocusEvent& event) {
    return event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason ||
           event.reason() == Qt::ShortcutFocusReason;
}

// FRows holds the list as last fetched and sorted, and the tree is rebuilt from it. Sorting
// therefore needs no new request to the debugger, while a change of debugger, or of whether system
// processes show, does.
class TAttachDialog : public TDialog {
public:
    TAttachDialog();

    std::optional<TAttachChoice> Choice() const;
    void SaveSettings() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DebuggerChanged();
    void UpdateProcessList();
    void ShowRows();
    void SortBy(int column);
    void UpdateButtons();
    const TAttachRow* Selected() const;
    std::string DebuggerPlatform() const;
    void AddProfileHostsToComboBox();
    void SelectRemoteProfile();
    /// Puts the machine's name first among the machines typed before.
    void RecordRemoteMachine() const;

    // Its Debuggers run parallel to the items of FDebuggerCombo, whose index is used to look them
    // up.
    TAttachDebuggers FDebuggers;
    Ref<IOTADebuggerAttachToProcess> FSelectedDebugger;
    // Set when the debugger can't list this machine's processes; a blank machine name then gives
    // an empty list.
    bool FRemoteOnly = false;
    /// The profile last chosen with the button, and its host: the list of that host is asked for with it.
    std::string FRemoteProfile, FRemoteProfileHost;
    // -1 keeps the order in which the debugger reports the processes, until a header is clicked.
    int FSortColumn = -1;
    bool FDescending = false;
    std::vector<TAttachRow> FRows;

    QComboBox* FDebuggerCombo = ComboBox("DebuggerCombo");
    QWidget* FDebuggerPanel;
    QComboBox* FRemoteMachine =
        EditableComboBox("RemoteMachine", EnvironmentOptions().HistoryLists.GetHistoryList(RemoteHostHistory));
    QPushButton* FProfileButton = Button("RemoteProfileButton", "...", [this] { SelectRemoteProfile(); });
    QWidget* FRemotePanel;
    TVirtualTree* FProcessList = new TVirtualTree("ProcessList");
    QCheckBox* FShowSystem = CheckBox("ShowSystemProcesses", "&Show system processes");
    QCheckBox* FPause = CheckBox("PauseAfterAttach", "&Pause after attach");
    QPushButton* FRefresh = Button("RefreshButton", "Re&fresh", [this] {
        RecordRemoteMachine();
        UpdateProcessList();
    });
};

// The combo box gets its index before its change handler is connected, so the first
// DebuggerChanged is the explicit call further down. By then the columns, the sort order and the
// event filters are in place, as filling the list needs them.
TAttachDialog::TAttachDialog() : TDialog("Attach to Process", 1665) {
    const TCustomIniFile& ini = AppIniFile();
    FDebuggers = AttachDebuggers(ini.ReadString(AttachSection, "AttachDebuggerName"));
    for (const auto& debugger : FDebuggers.Debuggers)
        FDebuggerCombo->addItem(ToQt(debugger->GetDisplayableDebuggerName()));
    FDebuggerCombo->setCurrentIndex(FDebuggers.Selected);

    // The history's items must not preset a machine: the dialog opens with the name blank, which
    // stands for this machine.
    FRemoteMachine->setCurrentText({});
    FRemoteMachine->setToolTip("Specify a Remote machine to view processes running on that machine");
    FProfileButton->setToolTip("Select remote profile");
    // Only a package that reaches other machines has profiles to choose from.
    FProfileButton->setVisible(bool(Service<IOTARemoteProfileServices>()));
    FDebuggerPanel = Panel(Form{{"&Debugger:", FDebuggerCombo}});
    FRemotePanel = Panel(Form{{"Remote &machine:", Row{Stretch(FRemoteMachine), FProfileButton}}});
    SetBody(Column{FDebuggerPanel, FRemotePanel, Label("ProcessesLabel", "&Running processes:"), Stretch(FProcessList),
                   Row{FShowSystem, FPause, Stretch()}, Buttons(Ok | Cancel | Help, {FRefresh})});
    StandardButton(Ok)->setText("&Attach");
    setMinimumSize(512, 256);
    const QSize size(ini.ReadInteger(AttachSection, "Width", 560), ini.ReadInteger(AttachSection, "Height", 380));
    // The corner is the client area's, as it was stored, not the frame's.
    if (ini.ValueExists(AttachSection, "Left"))
        setGeometry(
            FitToScreen({{ini.ReadInteger(AttachSection, "Left", 0), ini.ReadInteger(AttachSection, "Top", 0)}, size}));
    else
        resize(size);

    for (const auto& column : Columns)
        FProcessList->setColumnWidth(FProcessList->AddColumn(column.Caption, column.DefaultWidth),
                                     ini.ReadInteger(AttachSection, column.WidthKey, column.DefaultWidth));
    FProcessList->setRootIsDecorated(false);
    FProcessList->OnGetText = [](TVirtualNode& node, int column) {
        const auto& row = node.As<TAttachRow>();
        return column == 0 ? row.ImageName : column == 1 ? std::to_string(row.Pid) : row.Path;
    };
    // Rows that can't be attached to stay in the list but look disabled; UpdateButtons keeps
    // Attach off for them.
    FProcessList->OnGetStyle = [this](TVirtualNode& node, int, TCellStyle& style) {
        if (!node.As<TAttachRow>().Attachable)
            style.Color = FProcessList->palette().color(QPalette::Disabled, QPalette::Text);
    };
    FProcessList->OnSelectionChanged.Add(this, &TAttachDialog::UpdateButtons);
    FProcessList->OnHeaderClick.Add(this, &TAttachDialog::SortBy);
    FProcessList->OnDoubleClick.Add(this, [this](const THitInfo&) {
        // A double click takes the same condition as the button, so it can't accept a row that is
        // not attachable.
        if (StandardButton(Ok)->isEnabled())
            EndModal(Ok);
    });
    FSortColumn = ini.ReadInteger(AttachSection, "SortColumn", -1);
    // The key holds FDescending itself, here and in SaveSettings; both must keep the same sense,
    // or the order would flip each time the dialog opens.
    FDescending = ini.ReadBool(AttachSection, "SortAscending", false);

    // With fewer than two debuggers there is nothing to choose.
    FDebuggerPanel->setVisible(FDebuggers.Debuggers.size() >= 2);
    OnChange({FDebuggerCombo}, [this] { DebuggerChanged(); });
    OnChange({FShowSystem}, [this] { UpdateProcessList(); });
    // Enter in the machine's box lists its processes; in the list, it attaches.
    Connect(FRemoteMachine, &QComboBox::editTextChanged, this, [this] { FRefresh->setDefault(true); });
    // Typing a machine name made Refresh the default button; selecting a process gives Enter back
    // to Attach.
    FProcessList->OnSelectionChanged.Add(this, [this] { StandardButton(Ok)->setDefault(true); });
    FRemoteMachine->installEventFilter(this);
    FProcessList->installEventFilter(this);
    DebuggerChanged();
    FPause->setChecked(ini.ReadBool(AttachSection, "PauseAfterAttach", true));
    // Comes after the handler is connected: a stored true lists the processes again, now with the
    // system's, while false changes nothing, as the box starts unchecked.
    FShowSystem->setChecked(ini.ReadBool(AttachSection, "AttachShowSystemProcs", false));
}

// Only watches the focus and consumes nothing. Entering the list by key with no row selected picks
// the first one, so that the keyboard has a row to start from.
bool TAttachDialog::eventFilter(QObject* watched, QEvent* event) {
    Guarded([&] {
        const bool entered = event->type() == QEvent::FocusIn;
        // Leaves the lambda only, so the base class still gets the event below.
        if (!entered && event->type() != QEvent::FocusOut)
            return;
        // While the machine's box has the focus, Enter lists its processes; elsewhere it attaches.
        if (watched == FRemoteMachine)
            (entered ? FRefresh : StandardButton(Ok))->setDefault(true);
        else if (watched == FProcessList && entered && EnteredByKey(*static_cast<QFocusEvent*>(event)) &&
                 !FProcessList->FirstSelected() && FProcessList->RootNodeCount() > 0)
            FProcessList->SelectOnly(FProcessList->Child(nullptr, 0));
    });
    return TDialog::eventFilter(watched, event);
}

// Without a debugger the command set is empty, which hides all the options. The visibility is set
// first because the two calls at the end ask for it: one to see whether machines are offered, the
// other whether the system processes box counts.
void TAttachDialog::DebuggerChanged() {
    const int index = FDebuggerCombo->currentIndex();
    FSelectedDebugger = index >= 0 ? Supports<IOTADebuggerAttachToProcess>(FDebuggers.Debuggers[index]) : nullptr;
    const TOTAAttachCommands commands =
        FSelectedDebugger ? FSelectedDebugger->GetSupportedAttachCommands() : TOTAAttachCommands{};
    FShowSystem->setVisible(commands.Has(TOTAAttachCommand::SystemProcesses));
    FPause->setVisible(commands.Has(TOTAAttachCommand::PauseAfterAttach));
    FRemotePanel->setVisible(commands.Has(TOTAAttachCommand::RemoteMachines));
    FRemoteOnly = !commands.Has(TOTAAttachCommand::ListLocal);
    AddProfileHostsToComboBox();
    UpdateProcessList();
}

std::string TAttachDialog::DebuggerPlatform() const {
    const auto platform = Supports<IOTADebuggerPlatform>(FSelectedDebugger);
    return platform ? platform->GetPlatform() : "";
}

void TAttachDialog::AddProfileHostsToComboBox() {
    // isVisibleTo asks whether the panel would show along with the dialog. The constructor comes
    // here before the dialog is on screen, when isVisible would still be false.
    if (!FRemotePanel->isVisibleTo(this) || !Supports<IOTADebuggerPlatform>(FSelectedDebugger))
        return;
    // The present items go along so that AddProfileHosts can skip hosts already listed. It puts
    // new ones in front, so the growth in size tells how many to copy back.
    TStrings hosts;
    for (int index = 0; index < FRemoteMachine->count(); ++index)
        hosts.push_back(FromQt(FRemoteMachine->itemText(index)));
    const size_t before = hosts.size();
    AddProfileHosts(hosts, DebuggerPlatform());
    // An insertion into an empty combo box can make the new item current and so replace the text;
    // it is put back afterwards.
    const QString text = FRemoteMachine->currentText();
    // Runs backwards because each item goes in at the top: for new hosts b, a before an old one, a
    // is inserted first and then b, which gives b, a, old.
    for (size_t index = hosts.size() - before; index-- > 0;)
        FRemoteMachine->insertItem(0, ToQt(hosts[index]));
    FRemoteMachine->setCurrentText(text);
}

void TAttachDialog::SelectRemoteProfile() {
    const auto services = Service<IOTARemoteProfileServices>();
    const auto profile = services ? services->SelectProfile(DebuggerPlatform()) : nullptr;
    // Without a choice the former profile, machine and list stay as they are.
    if (!profile)
        return;
    // Name and host are stored together before the list is updated, since UpdateProcessList passes
    // the profile only while the box still names its host.
    FRemoteProfile = profile->GetName();
    FRemoteProfileHost = profile->GetHostName();
    FRemoteMachine->setCurrentText(ToQt(FRemoteProfileHost));
    UpdateProcessList();
}

void TAttachDialog::UpdateProcessList() {
    FRows.clear();
    const std::string host = FromQt(FRemoteMachine->currentText());
    // A typed machine other than the profile's is asked for without a profile; typing the
    // profile's host again brings the profile back.
    const std::string profile = host == FRemoteProfileHost ? FRemoteProfile : "";
    // A debugger that only reaches other machines is not asked until one is named. A checked but
    // hidden system processes box counts as unchecked, as this debugger doesn't offer it.
    if (FSelectedDebugger && !(FRemoteOnly && host.empty()))
        FRows =
            AttachRows(*FSelectedDebugger, host, profile, FShowSystem->isVisibleTo(this) && FShowSystem->isChecked());
    if (FSortColumn >= 0)
        SortAttachRows(FRows, static_cast<TAttachColumn>(FSortColumn), FDescending);
    ShowRows();
}

void TAttachDialog::ShowRows() {
    FProcessList->Clear();
    for (const TAttachRow& row : FRows)
        FProcessList->AddChild(nullptr, row);
    // The rebuilt tree starts without the old selection, so Attach must be brought up to date
    // here.
    UpdateButtons();
}

void TAttachDialog::SortBy(int column) {
    // Must read the old FSortColumn before the next line replaces it. The first click on PID sorts
    // ascending, the second descending, the third ascending again; a click on another column
    // starts ascending.
    FDescending = column == FSortColumn && !FDescending;
    FSortColumn = column;
    SortAttachRows(FRows, static_cast<TAttachColumn>(column), FDescending);
    ShowRows();
}

// The pointer leads into a tree node, so it must not be kept across ShowRows, which clears the
// tree.
const TAttachRow* TAttachDialog::Selected() const {
    TVirtualNode* node = FProcessList->FirstSelected();
    return node ? &node->As<TAttachRow>() : nullptr;
}

void TAttachDialog::UpdateButtons() {
    const TAttachRow* row = Selected();
    StandardButton(Ok)->setEnabled(row && row->Attachable);
}

std::optional<TAttachChoice> TAttachDialog::Choice() const {
    const TAttachRow* row = Selected();
    // Checked here as well as by the button, so that a caller gets either a complete choice or
    // none.
    if (!row || !row->Attachable || !FSelectedDebugger)
        return {};
    return TAttachChoice{.ProcessId = row->Pid,
                         .ExeName = row->ImageName,
                         .RemoteHost = FRemotePanel->isVisibleTo(this) ? FromQt(FRemoteMachine->currentText()) : "",
                         .Debugger = FSelectedDebugger,
                         // Read once the dialog has closed: whether the debugger offers the choice, not whether it
                         // is on screen now.
                         .PauseAfterAttach = FPause->isVisibleTo(this) && FPause->isChecked()};
}

void TAttachDialog::SaveSettings() const {
    TCustomIniFile& ini = AppIniFile();
    // geometry() leaves out the window frame, which matches the setGeometry in the constructor;
    // with the frame included, the dialog would creep at each opening.
    const QRect bounds = geometry();
    ini.WriteInteger(AttachSection, "Left", bounds.x());
    ini.WriteInteger(AttachSection, "Top", bounds.y());
    ini.WriteInteger(AttachSection, "Width", bounds.width());
    ini.WriteInteger(AttachSection, "Height", bounds.height());
    for (int column = 0; column < static_cast<int>(std::size(Columns)); ++column)
        ini.WriteInteger(AttachSection, Columns[column].WidthKey, FProcessList->columnWidth(column));
    ini.WriteInteger(AttachSection, "SortColumn", FSortColumn);
    ini.WriteBool(AttachSection, "SortAscending", FDescending);
    // Stores the debugger's name, not the displayable one in the combo box, because
    // AttachDebuggers compares with GetDebuggerName.
    if (const auto debugger = Supports<IOTADebugger>(FSelectedDebugger))
        ini.WriteString(AttachSection, "AttachDebuggerName", debugger->GetDebuggerName());
    ini.WriteBool(AttachSection, "PauseAfterAttach", FPause->isVisibleTo(this) && FPause->isChecked());
    ini.WriteBool(AttachSection, "AttachShowSystemProcs", FShowSystem->isChecked());
    RecordRemoteMachine();
}

void TAttachDialog::RecordRemoteMachine() const {
    EnvironmentOptions().HistoryLists.UpdateHistoryList(RemoteHostHistory, FromQt(FRemoteMachine->currentText()));
}

}  // namespace

// Splits each full name for the columns: "/usr/bin/foo" becomes the image name "foo" and the path
// "/usr/bin/". Processes without a name are left out; those already debugged stay, marked as not
// attachable.
std::vector<TAttachRow> AttachRows(IOTADebuggerAttachToProcess& debugger, std::string_view host,
                                   std::string_view profile, bool showSystemProcesses) {
    std::vector<TAttachRow> rows;
    for (const auto& process : debugger.GetRunningProcessList(host, profile, showSystemProcesses))
        if (!process.Name.empty())
            rows.push_back({ExtractFileName(process.Name), process.Pid,
                            IncludeTrailingPathDelimiter(ExtractFileDir(process.Name)),
                            process.Attachable && !IsDebugged(debugger, process.Pid)});
    return rows;
}

// An unknown column number, such as one read from the settings, sorts by image name.
void SortAttachRows(std::vector<TAttachRow>& rows, TAttachColumn column, bool descending) {
    const auto less = [column](const TAttachRow& a, const TAttachRow& b) {
        switch (column) {
            case TAttachColumn::Pid: return a.Pid < b.Pid;
            case TAttachColumn::Path: return CompareText(a.Path, b.Path) < 0;
            default: return CompareText(a.ImageName, b.ImageName) < 0;
        }
    };
    // Descending swaps the arguments instead of negating the result, since a negated "less" would
    // hold for equal rows and break the strict order that sorting requires. Being stable, the sort
    // keeps equal rows as they were: sorted by PID and then by name, processes of one name stay in
    // PID order.
    std::ranges::stable_sort(
        rows, [&](const TAttachRow& a, const TAttachRow& b) { return descending ? less(b, a) : less(a, b); });
}

// Selects the debugger last used, else the current one, else the first, and -1 if none can attach.
TAttachDebuggers AttachDebuggers(std::string_view lastUsed) {
    TAttachDebuggers result;
    int current = -1;
    for (const auto& debugger : DebuggerManagerServices->GetDebuggers()) {
        if (!Supports<IOTADebuggerAttachToProcess>(debugger))
            continue;
        // Counts only debuggers that can attach, so it indexes the result and not the manager's
        // list. If the manager has A, which can't attach, then B and C, with C current and no
        // match for the last used, the result is B, C with index 1 selected.
        const int index = static_cast<int>(result.Debuggers.size());
        if (result.Selected < 0 && debugger->GetDebuggerName() == lastUsed)
            result.Selected = index;
        if (debugger == DebuggerManagerServices->GetCurrentDebugger())
            current = index;
        result.Debuggers.push_back(debugger);
    }
    if (result.Selected < 0)
        result.Selected = current >= 0 ? current : result.Debuggers.empty() ? -1 : 0;
    return result;
}

void AddProfileHosts(TStrings& hosts, std::string_view platform) {
    const auto services = Service<IOTARemoteProfileServices>();
    if (!services)
        return;
    // Each new host goes to the front, so the last profile's comes first: h1 and h2 added to "old"
    // give h2, h1, old. Searching the growing list also drops a host that two profiles share.
    for (const auto& profile : services->GetProfiles(platform))
        if (std::string host = profile->GetHostName(); !host.empty() && std::ranges::find(hosts, host) == hosts.end())
            hosts.insert(hosts.begin(), std::move(host));
}

std::optional<TAttachChoice> GetAttachToProcessInfo() {
    TAttachDialog dialog;
    if (!dialog.Execute())
        return {};
    // Attach is enabled only for a row that can be attached to; should there be none, nothing is attached.
    auto choice = dialog.Choice();
    // A cancelled dialog stores neither its layout nor its options; only a machine name recorded
    // by Refresh remains.
    if (choice)
        dialog.SaveSettings();
    return choice;
}

}  // namespace tavrin
