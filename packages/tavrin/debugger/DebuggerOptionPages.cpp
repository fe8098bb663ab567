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
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char DebuggerOptionsArea[] = "Debugger Options";

struct TOptionBox {
    const char *Name, *Caption;
    bool TDebugSettings::* Field;
};

/// The boxes one below the other.
QWidget* Checks(std::span<const TOptionBox> boxes, std::map<std::string, QCheckBox*>& made, QWidget* below = nullptr) {
    Column column{};
    for (const auto& box : boxes)
        column.Layout->addWidget(made[box.Name] = CheckBox(box.Name, box.Caption));
    if (below)
        column.Layout->addWidget(below);
    return Panel(column);
}

using TBoxes = std::span<const TOptionBox>;

/// Saves the global options, which announce their change.
void StoreGlobal(const std::function<void(TDebugSettings&)>& change) {
    TDebugMgrOptions& options = DebugMgr->DebugOptions;
    TDebugSettings values = options.Values();
    change(values);
    options.Assign(std::move(values));
    options.SaveOptions(AppIniFile());
}

std::vector<QListWidgetItem*> Items(QListWidget& list) {
    std::vector<QListWidgetItem*> items;
    for (int row = 0; row < list.count(); ++row)
        items.push_back(list.item(row));
    return items;
}

QListWidgetItem* AddCheckItem(QListWidget& list, std::string_view text, bool checked) {
    auto* item = new QListWidgetItem(ToQt(text), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Integrated debugging, the editor while a program runs, the views that close after it, the registered debuggers

constexpr TOptionBox GeneralBoxes[] = {
    {"cbIntegratedDebugging", "Integrated &debugging", &TDebugSettings::IntegratedDebugging},
    {"cbMarrow32Commands", "Map Marro&w32 keystrokes on run", &TDebugSettings::MapMarrow32Keys},
    {"cbDisableEdit", "&Mark buffers read-only on run", &TDebugSettings::ReadOnlyOnRun},
    {"cbRearrangeMenu", "Rearrange &editor local menu on run", &TDebugSettings::RearrangeLocalMenu},
    {"cbAllowSideEffectsInWatches", "Allow &side effects and function calls in new watches",
     &TDebugSettings::AllowSideEffectsInWatches},
    {"cbPromptToRebuild", "&Prompt to rebuild projects modified while debugging", &TDebugSettings::PromptToRebuild},
};

class TDebuggerOptionsPage : public TPropertySheet {
public:
    TDebuggerOptionsPage() : TPropertySheet("Debugger Options", {}, 2090) {
        FDebuggersGroup = Group(" &Registered debuggers ", Column{FDebuggers});
        SetBody(Column{Group(" General ", Column{Checks(GeneralBoxes, FBoxes)}),
                       Stretch(Group(" &Auto close views after debugging ", Column{FAutoClose})), FDebuggersGroup});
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
        FDebuggersGroup->setVisible(debuggers.size() > 1);
        FDebuggers->clear();
        for (const auto& debugger : debuggers) {
            auto* item = new QListWidgetItem(ToQt(debugger->GetDisplayableDebuggerName()), FDebuggers);
            QFont font = item->font();
            font.setBold(debugger == DebugMgr->GetCurrentDebugger());
            item->setFont(font);
        }
        FAutoClose->clear();
        for (const auto& view : values.AutoCloseDebuggerViews)
            if (!view.ViewDisplayName.empty())
                AddCheckItem(*FAutoClose, view.ViewDisplayName, view.AutoClose);
        EnableDebugControls();
    }

    void Store() {
        StoreGlobal([this](TDebugSettings& values) {
            for (const auto& box : GeneralBoxes)
                values.*box.Field = FBoxes[box.Name]->isChecked();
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
        FBoxes["cbDisableEdit"]->setEnabled(!mapped);
    }

    std::map<std::string, QCheckBox*> FBoxes;
    QListWidget* FAutoClose = ListBox("clbAutoCloseViews");
    QListWidget* FDebuggers = ListBox("lbDebuggers");
    QWidget* FDebuggersGroup;
};

// Which visualizers are enabled

class TDebuggerVisualizerOptionsPage : public TPropertySheet {
public:
    TDebuggerVisualizerOptionsPage() : TPropertySheet("Visualizers", DebuggerOptionsArea, 2103) {
        FDescription->setWordWrap(true);
        SetBody(
            Column{Stretch(Group(" &Registered Visualizers ",
                                 Column{Stretch(FList), Label("DescriptionCaption", "Description"), FDescription}))});
        QFont bold = font();
        bold.setBold(true);
        findChild<QLabel*>("DescriptionCaption")->setFont(bold);
        Connect(FList, &QListWidget::currentRowChanged, this, [this] { ShowDescription(); });
        Connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { Checked(*item); });
        On<TLoadMessage>([this] { Load(); });
        On<TValidateMessage>([this](TValidateMessage& message) { Validate(message); });
        On<TStoreMessage>([this] { Store(); });
    }

private:
    void Load() {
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
        ShowDescription();
    }

    void ShowDescription() {
        const int row = FList->currentRow();
        FDescription->setText(row >= 0 ? ToQt(FVisualizers[row]->GetVisualizerDescription()) : QString());
    }

    void Checked(QListWidgetItem& item) {
        const int row = FList->row(&item);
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
        if (const auto conflict = FindVisualizerConflict(CheckedVisualizers())) {
            ShowError(*conflict);
            message.Refused = true;
        }
    }

    void Store() {
        std::vector<std::pair<Ref<IOTADebuggerVisualizer>, bool>> states;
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

constexpr TOptionBox LogBoxes[] = {
    {"cbClearLog", "&Clear log on run", &TDebugSettings::LogClearOnStartup},
    {"cbAutoScroll", "&Scroll new events into view", &TDebugSettings::LogAutoScroll},
    {"cbProcessInfo", "&Display process info with event", &TDebugSettings::LogIncludeProcessInfo},
};

constexpr TOptionBox LogMessageBoxes[] = {
    {"cbBreakpointMessages", "&Breakpoint messages", &TDebugSettings::LogBPMessages},
    {"cbProcessMessages", "&Process messages", &TDebugSettings::LogProcessMessages},
    {"cbThreadMessages", "&Thread messages", &TDebugSettings::LogThreadMessages},
    {"cbModuleMessages", "&Module messages", &TDebugSettings::LogModuleMessages},
};

class TDebuggerLogOptionsPage : public TPropertySheet {
public:
    TDebuggerLogOptionsPage() : TPropertySheet("Event Log", DebuggerOptionsArea, 2091) {
        QWidget* messages = Checks(LogMessageBoxes, FBoxes, FOtherMessages);
        QPushButton* foreground = Button("ForegroundButton", "&Foreground...", [this] { PickColor(false); });
        QPushButton* background = Button("BackgroundButton", "B&ackground...", [this] { PickColor(true); });
        FSample->setAutoFillBackground(true);
        SetBody(Column{Group(" General ", Column{FUnlimited, Row{Label("LengthLabel", "&Length:"), FLength, Stretch()},
                                                 Checks(LogBoxes, FBoxes)}),
                       Stretch(Group(" Messages ", Column{messages})),
                       Group(" Colors ", Column{FUseColors, Row{FColorKind, FSample, foreground, background}})});
        findChild<QLabel*>("LengthLabel")->setBuddy(FLength);
        EnableWith(FUseColors, {FColorKind, FSample, foreground, background});
        OnChange({FUnlimited}, [this] { FLength->setEnabled(!FUnlimited->isChecked()); });
        OnChange({FColorKind}, [this] { ShowSample(); });

        On<TLoadDebugOptionsMessage>([this](TLoadDebugOptionsMessage& message) {
            FForProcess = true;
            Load(message.Options.Values());
        });
        On<TLoadMessage>([this] {
            if (!FForProcess)
                Load(DebugMgr->DebugOptions.Values());
        });
        On<TStoreDebugOptionsMessage>([this](TStoreDebugOptionsMessage& message) {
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
        FLength->setValue(values.LogLength);
        FLength->setEnabled(!values.LogUnlimited);
        for (const auto& boxes : {TBoxes(LogBoxes), TBoxes(LogMessageBoxes)})
            for (const auto& box : boxes)
                FBoxes[box.Name]->setChecked(values.*box.Field);
        FOtherMessages->clear();
        for (const auto& [name, on] : values.AdditionalEventLogTypes)
            AddCheckItem(*FOtherMessages, name, on);
        FOtherMessages->setVisible(FOtherMessages->count() > 0);

        FUseColors->setChecked(values.UseLogColors);
        FColors = values.LogColors;
        FColorKind->clear();
        FKinds.clear();
        for (size_t kind = 0; kind < LogItemTypeCount; ++kind)
            if (const auto name = LogColorName(static_cast<TLogItemType>(kind)); !name.empty()) {
                FKinds.push_back(static_cast<TLogItemType>(kind));
                FColorKind->addItem(ToQt(name));
            }
        FColorKind->setCurrentIndex(0);
        ShowSample();
    }

    void Store(TDebugSettings& values) const {
        values.LogUnlimited = FUnlimited->isChecked();
        values.LogLength = FLength->value();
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

    TLogColor* CurrentColors() {
        const int index = FColorKind->currentIndex();
        return index >= 0 ? &FColors[FKinds[index]] : nullptr;
    }

    void ShowSample() {
        const TLogColor* colors = CurrentColors();
        QPalette palette = FSample->palette();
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
        if (const QColor picked = QColorDialog::getColor(ToQColor(color), this); picked.isValid())
            color = FromQColor(picked);
        ShowSample();
    }

    std::map<std::string, QCheckBox*> FBoxes;
    QCheckBox* FUnlimited = CheckBox("cbUnlimited", "&Unlimited length");
    QSpinBox* FLength = SpinBox("seLength", 1, 1'000'000);
    QListWidget* FOtherMessages = ListBox("clbOtherMessages");
    QCheckBox* FUseColors = CheckBox("cbUseColors", "Use e&vent log colors");
    QComboBox* FColorKind = ComboBox("cbColorKind");
    QLabel* FSample = Label("ColorSample", "Sample");
    TLogColors FColors;
    std::vector<TLogItemType> FKinds;
    bool FForProcess = false;
};

/// Names the debugger's pages in the environment options, and those that debuggers add.
class TDebuggerAddInEnvironmentOptions : public TAddInOptions {
public:
    bool GetIsModified() const override { return false; }
    TStrings PageClasses() const override {
        TStrings classes{"TDebuggerOptionsPage", "TDebuggerVisualizerOptionsPage", "TDebuggerLogOptionsPage"};
        std::ranges::move(DebugMgr->AddinDebuggerOptions(nullptr), std::back_inserter(classes));
        return classes;
    }
};

}  // namespace

void InitDebuggerOptionPages() {
    RegisterPropertySheetClass<TDebuggerOptionsPage>("TDebuggerOptionsPage");
    RegisterPropertySheetClass<TDebuggerVisualizerOptionsPage>("TDebuggerVisualizerOptionsPage");
    RegisterPropertySheetClass<TDebuggerLogOptionsPage>("TDebuggerLogOptionsPage");
    EnvironmentOptions().RegisterAddInOptions<TDebuggerAddInEnvironmentOptions>();
}

void DoneDebuggerOptionPages() {
    EnvironmentOptions().UnregisterAddInOptions<TDebuggerAddInEnvironmentOptions>();
    for (const char* className : {"TDebuggerOptionsPage", "TDebuggerVisualizerOptionsPage", "TDebuggerLogOptionsPage"})
        UnregisterPropertySheetClass(className);
}

}  // namespace tavrin
