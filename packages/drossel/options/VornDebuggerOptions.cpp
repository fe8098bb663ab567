#include "drossel/options/VornDebuggerOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "base/Format.h"
#include "controls/PropControls.h"
#include "drossel/engine/Debugger.h"
#include "drossel/engine/VornDebugOpts.h"
#include "drossel/options/VornOptionsSheet.h"
#include "plugin-api/DebugManager.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "ui/Layout.h"

namespace drossel {
namespace {

constexpr char PageClass[] = "TVornDebuggerOptionsPage";

using TOptions = TVornDebugOptions;

/// A check box and the option that it shows, perhaps the other way round.
struct TOptionBox {
    const char *Name, *Caption;
    bool (TOptions::*Get)() const;
    void (TOptions::*Set)(bool);
    bool Inverse = false;
};

constexpr TOptionBox GeneralBoxes[] = {
    {"cbMultipleEvaluators", "&Multiple evaluators", &TOptions::DisableMultipleEvaluators,
     &TOptions::SetDisableMultipleEvaluators, true},
    {"cbDebugSpawnedProcesses", "&Debug spawned processes", &TOptions::DebugSpawnedProcesses,
     &TOptions::SetDebugSpawnedProcesses},
    {"cbCOMCrossProcess", "Enable &COM cross-process support", &TOptions::AllowCOMCrossProcessStepping,
     &TOptions::SetAllowCOMCrossProcessStepping},
    {"cbIgnoreNonUserBreakpoints", "Ign&ore non-user breakpoints", &TOptions::IgnoreNonUserBreakpoints,
     &TOptions::SetIgnoreNonUserBreakpoints},
};

// "s" leads to the separate disassembly window, so staying on top takes the "t".
constexpr TOptionBox InspectorBoxes[] = {
    {"cbShowInherited", "Sho&w inherited", &TOptions::InspectorsShowInherited, &TOptions::SetInspectorsShowInherited},
    {"cbShowQualNames", "Show f&ully qualified names", &TOptions::InspectorsShowQualNames,
     &TOptions::SetInspectorsShowQualNames},
    {"cbSortByName", "Sort by &name", &TOptions::InspectorsSortByName, &TOptions::SetInspectorsSortByName},
    {"cbInspectorsOnTop", "Inspectors s&tay on top", &TOptions::InspectorsStayOnTop, &TOptions::SetInspectorsStayOnTop},
};

/// A path box with its history, and its "..." button that edits it as an ordered list.
struct TPathRow {
    const char *Name, *Caption, *History, *ButtonName, *ListOf;
    const std::string& (TOptions::*Get)() const;
    void (TOptions::*Set)(std::string);
};

constexpr TPathRow PathRows[] = {
    {"ddDebugSymbolSearchPath", "Debug s&ymbols search path:", "hlDebugSymbolSearchPath", "btnDebugSymbolSearchPath",
     "Debug Symbol Search", &TOptions::DebugSymbolSearchPath, &TOptions::SetDebugSymbolSearchPath},
    {"ddDebugSourcePath", "De&bug source path:", "hlDebugSourcePath", "btnDebugSourcePath", "Debug Source",
     &TOptions::DebugSourcePath, &TOptions::SetDebugSourcePath},
};

class TVornDebuggerOptionsPage : public TVornOptionsSheet {
public:
    TVornDebuggerOptionsPage() : TVornOptionsSheet("Olvanta Debuggers", "Debugger Options", 2085) {
        SetBody(Column{
            Named(Group(" General ", Boxes(GeneralBoxes)), "gbDebugging"), Named(Group(" Paths ", Paths()), "gbPath"),
            Named(Group(" Inspector defaults ", Boxes(InspectorBoxes)), "gbInspectorDefaults"),
            Named(Group(" Default disassembly view ", Column{FEmbedded, FStandalone}), "gbDisassembly"), Stretch()});
    }

private:
    static QGroupBox* Named(QGroupBox* group, const char* name) {
        group->setObjectName(name);
        return group;
    }

    TLayoutItem Boxes(std::span<const TOptionBox> boxes) {
        Column column{};
        for (const TOptionBox& box : boxes)
            column.Layout->addWidget(FBoxes.emplace_back(&box, CheckBox(box.Name, box.Caption)).second);
        return column;
    }

    TLayoutItem Paths() {
        Column column{};
        auto& history = tavrin::EnvironmentOptions().HistoryLists;
        for (const TPathRow& row : PathRows) {
            auto* box = new THistoryPropComboBox(row.Name, history, row.History);
            box->OnGetHintText = [box] { return tavrin::GetHintFromHistoryPropComboBox(*box, true); };
            auto* button = Button(row.ButtonName, "...", [&row, box] {
                box->SetText(tavrin::DirListDialog(
                    box->Text(),
                    {.Caption = "Directories", .LabelText = Format("Ordered list of %s paths:", row.ListOf)}));
            });
            button->setFixedWidth(button->sizeHint().height());
            QLabel* label = Label({}, row.Caption);
            label->setBuddy(box);
            column.Layout->addWidget(label);
            column.Layout->addItem(Row{Stretch(box), button}.Layout);
            FPaths.emplace_back(&row, box);
        }
        return column;
    }

    void Fill(const TOptions& options) override {
        for (const auto& [box, control] : FBoxes)
            control->setChecked((options.*box->Get)() != box->Inverse);
        for (const auto& [row, control] : FPaths)
            control->SetText((options.*row->Get)());
        (options.DisViewType() == TDisassemblyViewType::dvtIntegrated ? FEmbedded : FStandalone)->setChecked(true);
        EnableDebugControls();
    }

    void Apply(TOptions& options) override {
        for (const auto& [box, control] : FBoxes)
            (options.*box->Set)(control->isChecked() != box->Inverse);
        for (const auto& [row, control] : FPaths)
            (options.*row->Set)(control->Text());
        options.SetDisViewType(FEmbedded->isChecked() ? TDisassemblyViewType::dvtIntegrated
                                                      : TDisassemblyViewType::dvtStandalone);
    }

    QCheckBox* Box(std::string_view name) const {
        return std::ranges::find(FBoxes, name, [](const auto& pair) { return std::string_view(pair.first->Name); })
            ->second;
    }

    /// Evaluators cannot change while a program runs under the native debugger; cross-process stepping is offered
    /// only where a debugger can do it.
    void EnableDebugControls() {
        bool evaluatorsInUse = false, crossProcess = false;
        for (const auto& debugger :
             DebuggerManagerServices ? DebuggerManagerServices->GetDebuggers() : std::vector<Ref<IOTADebugger>>{}) {
            if (const TDebugger* engine = EngineDebugger(debugger); engine && !engine->Processes().empty())
                evaluatorsInUse = true;
            if (Supports<IComCrossProcessDebugger>(debugger))
                crossProcess = true;
        }
        Box("cbCOMCrossProcess")->setVisible(crossProcess);
        Box("cbMultipleEvaluators")->setEnabled(!evaluatorsInUse);
    }

    std::vector<std::pair<const TOptionBox*, QCheckBox*>> FBoxes;
    std::vector<std::pair<const TPathRow*, THistoryPropComboBox*>> FPaths;
    QRadioButton* FEmbedded = RadioButton("rbDisassemblyEmbedded", "&Embedded in editor");
    QRadioButton* FStandalone = RadioButton("rbDisassemblyStandalone", "&Separate dockable window");
};

}  // namespace

void InitVornDebuggerOptions() {
    RegisterPropertySheetClass<TVornDebuggerOptionsPage>(PageClass);
}

void DoneVornDebuggerOptions() {
    UnregisterPropertySheetClass(PageClass);
}

}  // namespace drossel
