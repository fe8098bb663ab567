/*
 * Builds the debugger's three pages of the environment options and registers them under the class
 * names that the add-in options list. A page makes its controls from a constexpr description and
 * from tables that pair a box with a settings field, then answers messages: load fills the
 * controls from DebugMgr, store writes them back. General and log settings go through StoreGlobal,
 * while visualizer states go straight to the manager. The log page also serves the options of a
 * single process and then leaves the global settings alone. DebugMgr has to exist before a page
 * loads or stores.
 */
#include "tavrin/debugger/DebuggerOptionPages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "base/Scope.h"
#include "controls/PropertySheets.h"
#include "tavrin/debugger/DebugProcessOptDlg.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// Both sub-pages name this area, and it has the same text as the caption of DebuggerPage.
constexpr char DebuggerOptionsArea[] = "Debugger Options";

/// A check box of the page's description and the setting that it shows.
struct TOptionBox {
    const char* Name;
    // A pointer to member, so that one loop can load or store a whole table of boxes.
    bool TDebugSettings::* Field;
};

/// The boxes one below the other.
QWidget* Checks(const TPageDescription& page, std::span<const TOptionBox> boxes,
                std::map<std::string, QCheckBox*>& made, QWidget* below = nullptr) {
    Column column{};
    // Each box is also kept in made under its name, which is how Load and Store find it again.
    for (const auto& box : boxes)
        column.Layout->addWidget(made[box.Name] = CheckBox(page, box.Name));
    if (below)
        column.Layout->addWidget(below);
    return Panel(column);
}

using TBoxes = std::span<const TOptionBox>;

/// Saves the global options, which announce their change.
void StoreGlobal(const std::function<void(TDebugSettings&)>& change) {
    TDebugMgrOptions& options = DebugMgr->DebugOptions;
    // The change works on a copy of all settings, so fields that the page does not show keep their
    // values, and the options get one Assign instead of a series of half-made states.
    TDebugSettings values = options.Values();
    change(values);
    options.Assign(std::move(values));
    // Saved after Assign, because the file is written from the options and not from the local
    // copy.
    options.SaveOptions(AppIniFile());
}

// A snapshot of the rows in order. The list still owns the items, so the pointers are good only
// until it is cleared.
std::vector<QListWidgetItem*> Items(QListWidget& list) {
    std::vector<QListWidgetItem*> items;
    for (int row = 0; row < list.count(); ++row)
        items.push_back(list.item(row));
    return items;
}

// With the list as its parent, the item is in it from the first line on and belongs to it. Setting
// the flags and the check state afterwards therefore makes the list emit itemChanged.
QListWidgetItem* AddCheckItem(QListWidget& list, std::string_view text, bool checked) {
    auto* item = new QListWidgetItem(ToQt(text), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Integrated debugging, the editor while a program runs, the views that close after it, the registered debuggers

using K = TControlKind;

constexpr TDescribedControl DebuggerControls[] = {
    {K::Group, "gbGeneral", " General "},
    {K::CheckBox, "cbIntegratedDebugging", "Integrated &debugging", "gbGeneral"},
    {K::CheckBox, "cbMarrow32Commands", "Map Marro&w32 keystrokes on run", "gbGeneral"},
    {K::CheckBox, "cbDisableEdit", "&Mark buffers read-only on run", "gbGeneral"},
    {K::CheckBox, "cbRearrangeMenu", "Rearrange &editor local menu on run", "gbGeneral"},
    {K::CheckBox, "cbAllowSideEffectsInWatches", "Allow &side effects and function calls in new watches", "gbGeneral"},
    {K::CheckBox, "cbPromptToRebuild", "&Prompt to rebuild projects modified while debugging", "gbGeneral"},
    {K::Group, "gbAutoClose", " &Auto close views after debugging "},
    {K::Group, "gbDebuggers", " &Registered debuggers "},
};
constexpr TPageDescription DebuggerPage{"TDebuggerOptionsPage", "Debugger Options", {}, 2090, DebuggerControls};

// Each name must also stand in DebuggerControls. A new yes-or-no setting needs a line in both
// tables and nothing in Load or Store.
constexpr TOptionBox GeneralBoxes[] = {
    {"cbIntegratedDebugging", &TDebugSettings::IntegratedDebugging},
    {"cbMarrow32Commands", &TDebugSettings::MapMarrow32Keys},
    {"cbDisableEdit", &TDebugSettings::ReadOnlyOnRun},
    {"cbRearrangeMenu", &TDebugSettings::RearrangeLocalMenu},
    {"cbAllowSideEffectsInWatches", &TDebugSettings::AllowSideEffectsInWatches},
    {"cbPromptToRebuild", &TDebugSettings::PromptToRebuild},
};

// Keeps no copy of the settings: between load and store the controls themselves hold the user's
// choices.
class TDebuggerOptionsPage : public TPropertySheet {
public:
    TDebuggerOptionsPage() : TPropertySheet(DebuggerPage) {
        const TPageDescription& d = DebuggerPage;
        // Kept in a field, because Load hides or shows the whole group.
        FDebuggersGroup = Group(d, "gbDebuggers", Column{FDebuggers});
        SetBody(Column{Group(d, "gbGeneral", Column{Checks(d, GeneralBoxes, FBoxes)}),
                       Stretch(Group(d, "gbAutoClose", Column{FAutoClose})), FDebuggersGroup});
        OnChange({FBoxes["cbMarrow32Commands"]}, [this] { EnableDebugControls(); });
        On<TLoadMessage>([this] { Load(); });
        On<TStoreMessage>([this] { Store(); });
    }

private:
    void Load() {
        const TDebugSettings& values = DebugMgr->DebugOptions.Values();
        for (const auto& box : GeneralBoxes)
            FBoxes[box.Name]->setChecked(values.*box.Field);
        const auto debuggers = DebugMgr->GetDebuggers();
        // With one debugger or none the whole group disappears; from two on it lists them, the
        // current one in bold.
        FDebuggersGroup->setVisible(debuggers.size() > 1);
        FDebuggers->clear();
        for (const auto& debugger : debuggers) {
            auto* item = new QListWidgetItem(ToQt(debugger->GetDisplayableDebuggerName()), FDebuggers);
            QFont font = item->font();
            font.setBold(debugger == DebugMgr->GetCurrentDebugger());
            item->setFont(font);
        }
        FAutoClose->clear();
        // Views without a display name get no row, and Store leaves their AutoClose as it was.
        for (const auto& view : values.AutoCloseDebuggerViews)
            if (!view.ViewDisplayName.empty())
                AddCheckItem(*FAutoClose, view.ViewDisplayName, view.AutoClose);
        // Called outright, since setChecked emits nothing when the box already has the value. With
        // MapMarrow32Keys true and ReadOnlyOnRun false, the loop above leaves cbDisableEdit clear;
        // this call ticks and locks it, so a later Store saves ReadOnlyOnRun as true.
        EnableDebugControls();
    }

    void Store() {
        StoreGlobal([this](TDebugSettings& values) {
            for (const auto& box : GeneralBoxes)
                values.*box.Field = FBoxes[box.Name]->isChecked();
            // Rows are found by text and not by position, so the views that Load skipped do not
            // shift the others. Views that share a display name all take the state of the first
            // row with it.
            for (auto& view : values.AutoCloseDebuggerViews) {
                const auto items = FAutoClose->findItems(ToQt(view.ViewDisplayName), Qt::MatchExactly);
                if (!view.ViewDisplayName.empty() && !items.empty())
                    view.AutoClose = items.front()->checkState() == Qt::Checked;
            }
        });
    }

    /// The other debugger's keystrokes need buffers that cannot change, also when the settings said otherwise.
    void EnableDebugControls() {
        const bool mapped = FBoxes["cbMarrow32Commands"]->isChecked();
        if (mapped)
            FBoxes["cbDisableEdit"]->setChecked(true);
        // Unmapping frees the box again but leaves it ticked; its earlier state is not remembered.
        FBoxes["cbDisableEdit"]->setEnabled(!mapped);
    }

    std::map<std::string, QCheckBox*> FBoxes;
    // The lists are made by member initialisers and so exist before the constructor body places
    // them.
    QListWidget* FAutoClose = ListBox("clbAutoCloseViews");
    QListWidget* FDebuggers = ListBox("lbDebuggers");
    QWidget* FDebuggersGroup;
};

// Which visualizers are enabled

constexpr TDescribedControl VisualizerControls[] = {
    {K::Group, "gbVisualizers", " &Registered Visualizers "},
    {K::Label, "DescriptionCaption", "Description", "gbVisualizers"},
};
constexpr TPageDescription VisualizerPage{"TDebuggerVisualizerOptionsPage", "Visualizers", DebuggerOptionsArea, 2103,
                                          VisualizerControls};

// Rows, FVisualizers and FInitialStates run in parallel: one row number indexes all three, so the
// list must not be sorted or filtered on its own.
class TDebuggerVisualizerOptionsPage : public TPropertySheet {
public:
    TDebuggerVisualizerOptionsPage() : TPropertySheet(VisualizerPage) {
        const TPageDescription& d = VisualizerPage;
        FDescription->setWordWrap(true);
        SetBody(Column{
            Stretch(Group(d, "gbVisualizers", Column{Stretch(FList), Label(d, "DescriptionCaption"), FDescription}))});
        QFont bold = font();
        bold.setBold(true);
        // Found by object name among the children, so this has to follow SetBody, which brings the
        // label into the page.
        findChild<QLabel*>("DescriptionCaption")->setFont(bold);
        Connect(FList, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
        Connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { Checked(*item); });
        On<TLoadMessage>([this] { Load(); });
        On<TValidateMessage>([this](TValidateMessage& message) { Validate(message); });
        On<TStoreMessage>([this] { Store(); });
    }

private:
    void Load() {
        // Keeps the list's signals from running Checked and ShowDescription while the rows and the
        // two vectors are out of step.
        const QSignalBlocker quiet(FList);
        FList->clear();
        FVisualizers = DebugMgr->DebuggerVisualizers.Items();
        FInitialStates.clear();
        for (const auto& visualizer : FVisualizers) {
            const bool enabled = DebugMgr->DebuggerVisualizers.GetEnabled(visualizer);
            FInitialStates.push_back(enabled);
            AddCheckItem(*FList, visualizer->GetVisualizerName(), enabled);
        }
        if (FList->count() > 0)
            FList->setCurrentRow(0);
        // The blocker also holds back currentRowChanged, so the description is set by hand; with
        // no visualizers it is cleared.
        ShowDescription();
    }

    void ShowDescription() {
        // The row is -1 when no item is current, as in an empty list.
        const int row = FList->currentRow();
        FDescription->setText(row >= 0 ? ToQt(FVisualizers[row]->GetVisualizerDescription()) : QString());
    }

    void Checked(QListWidgetItem& item) {
        const int row = FList->row(&item);
        // Only a visualizer that was off at load and is ticked now sets the flag. With the initial
        // states on and off, unticking row 0 leaves it alone and ticking row 1 sets it.
        FAnythingChanged = FAnythingChanged || (row >= 0 && !FInitialStates[row] && item.checkState() == Qt::Checked);
    }

    std::vector<Ref<IOTADebuggerVisualizer>> CheckedVisualizers() const {
        std::vector<Ref<IOTADebuggerVisualizer>> checked;
        for (const auto* item : Items(*FList))
            if (item->checkState() == Qt::Checked)
                checked.push_back(FVisualizers[FList->row(item)]);
        return checked;
    }

    void Validate(TValidateMessage& message) {
        if (!FAnythingChanged)
            return;
        // The whole ticked set is examined, not just the newly ticked ones, because a new one may
        // clash with one that was on before. Refused carries the failure back in the message.
        if (const auto conflict = FindVisualizerConflict(CheckedVisualizers())) {
            ShowError(*conflict);
            message.Refused = true;
        }
    }

    void Store() {
        std::vector<std::pair<Ref<IOTADebuggerVisualizer>, bool>> states;
        // Unticked visualizers are sent as well, so that SetStates gets the complete set in one
        // call and can switch some off.
        for (const auto* item : Items(*FList))
            states.emplace_back(FVisualizers[FList->row(item)], item->checkState() == Qt::Checked);
        DebugMgr->DebuggerVisualizers.SetStates(states);
        FInitialStates.clear();
    }

    QListWidget* FList = ListBox("clbVisualizers");
    QLabel* FDescription = Label("VisualizerDescriptionPane");
    std::vector<Ref<IOTADebuggerVisualizer>> FVisualizers;
    std::vector<bool> FInitialStates;
    bool FAnythingChanged = false;
};

// The event log: its length, what it shows and in which colours. Also for one process alone.

constexpr TDescribedControl LogControls[] = {
    {K::Group, "gbGeneral", " General "},
    {K::CheckBox, "cbUnlimited", "&Unlimited length", "gbGeneral"},
    {K::Label, "LengthLabel", "&Length:", "gbGeneral", "seLength"},
    {K::CheckBox, "cbClearLog", "&Clear log on run", "gbGeneral"},
    {K::CheckBox, "cbAutoScroll", "&Scroll new events into view", "gbGeneral"},
    {K::CheckBox, "cbProcessInfo", "&Display process info with event", "gbGeneral"},
    {K::Group, "gbMessages", " Messages "},
    {K::CheckBox, "cbBreakpointMessages", "&Breakpoint messages", "gbMessages"},
    {K::CheckBox, "cbProcessMessages", "&Process messages", "gbMessages"},
    {K::CheckBox, "cbThreadMessages", "&Thread messages", "gbMessages"},
    {K::CheckBox, "cbModuleMessages", "&Module messages", "gbMessages"},
    {K::Group, "gbColors", " Colors "},
    {K::CheckBox, "cbUseColors", "Use e&vent log colors", "gbColors"},
    {K::Label, "ColorSample", "Sample", "gbColors"},
    {K::Button, "ForegroundButton", "&Foreground...", "gbColors"},
    {K::Button, "BackgroundButton", "B&ackground...", "gbColors"},
};
constexpr TPageDescription LogPage{"TDebuggerLogOptionsPage", "Event Log", DebuggerOptionsArea, 2091, LogControls};

// The boxes for unlimited length and for colours are not in these tables: they have fields of
// their own, as other controls are enabled or disabled by them.
constexpr TOptionBox LogBoxes[] = {
    {"cbClearLog", &TDebugSettings::LogClearOnStartup},
    {"cbAutoScroll", &TDebugSettings::LogAutoScroll},
    {"cbProcessInfo", &TDebugSettings::LogIncludeProcessInfo},
};

constexpr TOptionBox LogMessageBoxes[] = {
    {"cbBreakpointMessages", &TDebugSettings::LogBPMessages},
    {"cbProcessMessages", &TDebugSettings::LogProcessMessages},
    {"cbThreadMessages", &TDebugSettings::LogThreadMessages},
    {"cbModuleMessages", &TDebugSettings::LogModuleMessages},
};

// Serves the global options or those of one process. Load and Store take the settings as an
// argument, so both uses share them, and the message handlers decide whose settings they are.
class TDebuggerLogOptionsPage : public TPropertySheet {
public:
    TDebuggerLogOptionsPage() : TPropertySheet(LogPage) {
        const TPageDescription& d = LogPage;
        QWidget* messages = Checks(d, LogMessageBoxes, FBoxes, FOtherMessages);
        QPushButton* foreground = Button(d, "ForegroundButton", [this] { PickColor(false); });
        QPushButton* background = Button(d, "BackgroundButton", [this] { PickColor(true); });
        // A QLabel does not fill its background by default, so without this the chosen background
        // colour would not show.
        FSample->setAutoFillBackground(true);
        SetBody(Column{
            Group(d, "gbGeneral",
                  Column{FUnlimited, Row{Label(d, "LengthLabel"), FLength, Stretch()}, Checks(d, LogBoxes, FBoxes)}),
            Stretch(Group(d, "gbMessages", Column{messages})),
            Group(d, "gbColors", Column{FUseColors, Row{FColorKind, FSample, foreground, background}})});
        // Lets the label's Alt key move the focus to the spin box. The search by name works only
        // after SetBody.
        findChild<QLabel*>("LengthLabel")->setBuddy(FLength);
        FSample->setBuddy(nullptr);  // It shows the colours; it does not name the buttons beside it.
        EnableWith(FUseColors, {FColorKind, FSample, foreground, background});
        OnChange({FUnlimited}, [this] { FLength->setEnabled(!FUnlimited->isChecked()); });
        OnChange({FColorKind}, [this] { ShowSample(); });

        On<TLoadDebugOptionsMessage>([this](TLoadDebugOptionsMessage& message) {
            // Never reset, so from here on the plain load and store handlers do nothing and one
            // process's choices cannot end up in the global options.
            FForProcess = true;
            Load(message.Options.Values());
        });
        On<TLoadMessage>([this] {
            if (!FForProcess)
                Load(DebugMgr->DebugOptions.Values());
        });
        On<TStoreDebugOptionsMessage>([this](TStoreDebugOptionsMessage& message) {
            // Works on a copy as StoreGlobal does, but only assigns it back: nothing is written to
            // the ini file here.
            TDebugSettings values = message.Options.Values();
            Store(values);
            message.Options.Assign(std::move(values));
        });
        On<TStoreMessage>([this] {
            if (!FForProcess)
                StoreGlobal([this](TDebugSettings& values) { Store(values); });
        });
    }

private:
    void Load(const TDebugSettings& values) {
        FUnlimited->setChecked(values.LogUnlimited);
        // The spin box holds 1 to 1,000,000, and QSpinBox pulls other values into its range: a
        // stored length of 0 shows as 1, and Store then writes 1.
        FLength->setValue(values.LogLength);
        FLength->setEnabled(!values.LogUnlimited);
        // The tables have three and four entries and thus different array types; as spans they fit
        // into one initialiser list.
        for (const auto& boxes : {TBoxes(LogBoxes), TBoxes(LogMessageBoxes)})
            for (const auto& box : boxes)
                FBoxes[box.Name]->setChecked(values.*box.Field);
        FOtherMessages->clear();
        // Types named in UnlistedEventLogTypes get no row, and since Store matches rows by text,
        // their setting stays as it was.
        for (const auto& [name, on] : values.AdditionalEventLogTypes)
            if (std::ranges::find(values.UnlistedEventLogTypes, name) == values.UnlistedEventLogTypes.end())
                AddCheckItem(*FOtherMessages, name, on);
        FOtherMessages->setVisible(FOtherMessages->count() > 0);

        FUseColors->setChecked(values.UseLogColors);
        // A working copy that PickColor edits; the settings receive it only in Store.
        FColors = values.LogColors;
        FColorKind->clear();
        FKinds.clear();
        // Kinds without a colour name are skipped, so a combo box index is not a kind. If only
        // kinds 0, 2 and 3 had names, index 1 would lead to FKinds[1], which is 2.
        for (size_t kind = 0; kind < LogItemTypeCount; ++kind)
            if (const auto name = LogColorName(static_cast<TLogItemType>(kind)); !name.empty()) {
                // Pushed before addItem: the first item of an empty combo box becomes current at
                // once, and that change leads through ShowSample to FKinds[0].
                FKinds.push_back(static_cast<TLogItemType>(kind));
                FColorKind->addItem(ToQt(name));
            }
        FColorKind->setCurrentIndex(0);
        ShowSample();
    }

    void Store(TDebugSettings& values) const {
        values.LogUnlimited = FUnlimited->isChecked();
        values.LogLength = FLength->value();
        // Store is const, hence at() below instead of operator[], which would also add a null box
        // for an unknown name.
        for (const auto& boxes : {TBoxes(LogBoxes), TBoxes(LogMessageBoxes)})
            for (const auto& box : boxes)
                values.*box.Field = FBoxes.at(box.Name)->isChecked();
        for (const auto* item : Items(*FOtherMessages))
            for (auto& [name, on] : values.AdditionalEventLogTypes)
                if (ToQt(name) == item->text())
                    on = item->checkState() == Qt::Checked;
        values.UseLogColors = FUseColors->isChecked();
        values.LogColors = FColors;
    }

    // Points into FColors, so that PickColor can change a colour in place. Null while the combo
    // box has no current entry and its index is -1.
    TLogColor* CurrentColors() {
        const int index = FColorKind->currentIndex();
        return index >= 0 ? &FColors[FKinds[index]] : nullptr;
    }

    void ShowSample() {
        const TLogColor* colors = CurrentColors();
        QPalette palette = FSample->palette();
        // With no kind chosen the sample keeps the palette it had.
        if (colors) {
            palette.setColor(QPalette::WindowText, ToQColor(colors->ForegroundColor));
            palette.setColor(QPalette::Window, ToQColor(colors->BackgroundColor));
        }
        FSample->setPalette(palette);
    }

    void PickColor(bool background) {
        TLogColor* colors = CurrentColors();
        if (!colors)
            return;
        TColor& color = background ? colors->BackgroundColor : colors->ForegroundColor;
        // Cancelling the dialog returns an invalid colour, and then the old one stays.
        if (const QColor picked = QColorDialog::getColor(ToQColor(color), this); picked.isValid())
            color = FromQColor(picked);
        ShowSample();
    }

    std::map<std::string, QCheckBox*> FBoxes;
    QCheckBox* FUnlimited = CheckBox(LogPage, "cbUnlimited");
    QSpinBox* FLength = SpinBox("seLength", 1, 1'000'000);
    QListWidget* FOtherMessages = ListBox("clbOtherMessages");
    QCheckBox* FUseColors = CheckBox(LogPage, "cbUseColors");
    QComboBox* FColorKind = ComboBox("cbColorKind");
    QLabel* FSample = Label(LogPage, "ColorSample");
    TLogColors FColors;
    std::vector<TLogItemType> FKinds;
    bool FForProcess = false;
};

/// Names the debugger's pages in the environment options, and those that debuggers add.
class TDebuggerAddInEnvironmentOptions : public TAddInOptions {
public:
    // The pages store their own values, so nothing is held here that could be modified.
    bool GetIsModified() const override { return false; }
    TStrings PageClasses() const override {
        // These must be the names in the page descriptions; the pages that debuggers add follow
        // them.
        TStrings classes{"TDebuggerOptionsPage", "TDebuggerVisualizerOptionsPage", "TDebuggerLogOptionsPage"};
        std::ranges::move(DebugMgr->AddinDebuggerOptions(nullptr), std::back_inserter(classes));
        return classes;
    }
};

}  // namespace

void InitDebuggerOptionPages() {
    RegisterPropertySheetClass<TDebuggerOptionsPage>(DebuggerPage);
    RegisterPropertySheetClass<TDebuggerVisualizerOptionsPage>(VisualizerPage);
    RegisterPropertySheetClass<TDebuggerLogOptionsPage>(LogPage);
    // Registered last, when the classes that it names are known.
    EnvironmentOptions().RegisterAddInOptions<TDebuggerAddInEnvironmentOptions>();
}

void DoneDebuggerOptionPages() {
    // The reverse order of the start: the list of names goes first, so that it does not offer a
    // class that is already gone.
    EnvironmentOptions().UnregisterAddInOptions<TDebuggerAddInEnvironmentOptions>();
    for (const char* className : {"TDebuggerOptionsPage", "TDebuggerVisualizerOptionsPage", "TDebuggerLogOptionsPage"})
        UnregisterPropertySheetClass(className);
}

}  // namespace tavrin
