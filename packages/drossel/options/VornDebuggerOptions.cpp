/*
 * Builds the page from tables that tie a control's name to the getter and setter of one option.
 * While the constructor lays out the groups, Boxes and Paths create the controls and note each one
 * with its table row in FBoxes and FPaths. Fill and Apply then walk those two vectors in opposite
 * directions, so a new check box needs an entry in VornControls and one in a box table, but no
 * code of its own. The disassembly radio buttons stand outside the tables and are handled by hand.
 */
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
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/files/PathDisplay.h"
#include "ui/Layout.h"

namespace drossel {
namespace {

using K = TControlKind;
// The fourth string names the group that holds the control. The fifth, on the two path labels, is
// the name of the row in PathRows that the label belongs to, and Paths asks for the label by that
// name.
constexpr TDescribedControl VornControls[] = {
    {K::Group, "gbDebugging", " General "},
    {K::CheckBox, "cbMultipleEvaluators", "&Multiple evaluators", "gbDebugging"},
    {K::CheckBox, "cbDebugSpawnedProcesses", "&Debug spawned processes", "gbDebugging"},
    {K::CheckBox, "cbCOMCrossProcess", "Enable &COM cross-process support", "gbDebugging"},
    {K::CheckBox, "cbIgnoreNonUserBreakpoints", "Ign&ore non-user breakpoints", "gbDebugging"},
    {K::Group, "gbPath", " Paths "},
    {K::Label, "", "Debug s&ymbols search path:", "gbPath", "ddDebugSymbolSearchPath"},
    {K::Label, "", "De&bug source path:", "gbPath", "ddDebugSourcePath"},
    {K::Group, "gbInspectorDefaults", " Inspector defaults "},
    {K::CheckBox, "cbShowInherited", "Sho&w inherited", "gbInspectorDefaults"},
    {K::CheckBox, "cbShowQualNames", "Show f&ully qualified names", "gbInspectorDefaults"},
    {K::CheckBox, "cbSortByName", "Sort by &name", "gbInspectorDefaults"},
    // "s" leads to the separate disassembly window, so staying on top takes the "t".
    {K::CheckBox, "cbInspectorsOnTop", "Inspectors s&tay on top", "gbInspectorDefaults"},
    {K::Group, "gbDisassembly", " Default disassembly view "},
    {K::RadioButton, "rbDisassemblyEmbedded", "&Embedded in editor", "gbDisassembly"},
    {K::RadioButton, "rbDisassemblyStandalone", "&Separate dockable window", "gbDisassembly"},
};
constexpr TPageDescription VornPage{"TVornDebuggerOptionsPage", "Olvanta Debuggers", "Debugger Options", 2085,
                                    VornControls};

using TOptions = TVornDebugOptions;

/// A check box of the page's description and the option that it shows, perhaps the other way round.
struct TOptionBox {
    const char* Name;
    bool (TOptions::*Get)() const;
    void (TOptions::*Set)(bool);
    // True when a ticked box means that the option is off. Fill and Apply both compare with !=
    // against this flag, which turns the value round on the way in and back again on the way out.
    bool Inverse = false;
};

// The first option is phrased as "disable" while its box is phrased as "enable". With the option
// true, Fill computes true != true and clears the box; Apply then computes false != true and
// writes true again.
constexpr TOptionBox GeneralBoxes[] = {
    {"cbMultipleEvaluators", &TOptions::DisableMultipleEvaluators, &TOptions::SetDisableMultipleEvaluators, true},
    {"cbDebugSpawnedProcesses", &TOptions::DebugSpawnedProcesses, &TOptions::SetDebugSpawnedProcesses},
    {"cbCOMCrossProcess", &TOptions::AllowCOMCrossProcessStepping, &TOptions::SetAllowCOMCrossProcessStepping},
    {"cbIgnoreNonUserBreakpoints", &TOptions::IgnoreNonUserBreakpoints, &TOptions::SetIgnoreNonUserBreakpoints},
};

constexpr TOptionBox InspectorBoxes[] = {
    {"cbShowInherited", &TOptions::InspectorsShowInherited, &TOptions::SetInspectorsShowInherited},
    {"cbShowQualNames", &TOptions::InspectorsShowQualNames, &TOptions::SetInspectorsShowQualNames},
    {"cbSortByName", &TOptions::InspectorsSortByName, &TOptions::SetInspectorsSortByName},
    {"cbInspectorsOnTop", &TOptions::InspectorsStayOnTop, &TOptions::SetInspectorsStayOnTop},
};

/// A path box with its history, and its "..." button that edits it as an ordered list. Its label is the description's.
struct TPathRow {
    // ListOf is put into the list dialog's label, as in "Ordered list of Debug Source paths:".
    // History is the key of the box's entries in the environment's history lists.
    const char *Name, *History, *ButtonName, *ListOf;
    const std::string& (TOptions::*Get)() const;
    void (TOptions::*Set)(std::string);
};

constexpr TPathRow PathRows[] = {
    {"ddDebugSymbolSearchPath", "hlDebugSymbolSearchPath", "btnDebugSymbolSearchPath", "Debug Symbol Search",
     &TOptions::DebugSymbolSearchPath, &TOptions::SetDebugSymbolSearchPath},
    {"ddDebugSourcePath", "hlDebugSourcePath", "btnDebugSourcePath", "Debug Source", &TOptions::DebugSourcePath,
     &TOptions::SetDebugSourcePath},
};

class TVornDebuggerOptionsPage : public TVornOptionsSheet {
public:
    TVornDebuggerOptionsPage() : TVornOptionsSheet(VornPage) {
        // The vectors that Boxes and Paths append to are members with no dependence on this body,
        // so they are ready before it runs.
        SetBody(Column{Group(VornPage, "gbDebugging", Boxes(GeneralBoxes)), Group(VornPage, "gbPath", Paths()),
                       Group(VornPage, "gbInspectorDefaults", Boxes(InspectorBoxes)),
                       Group(VornPage, "gbDisassembly", Column{FEmbedded, FStandalone}), Stretch()});
    }

private:
    TLayoutItem Boxes(std::span<const TOptionBox> boxes) {
        Column column{};
        // The address of the table row is kept for the life of the page. That holds because the
        // tables are constants at namespace level; a span over a local array would leave dangling
        // pointers.
        for (const TOptionBox& box : boxes)
            column.Layout->addWidget(FBoxes.emplace_back(&box, CheckBox(VornPage, box.Name)).second);
        return column;
    }

    TLayoutItem Paths() {
        Column column{};
        // This must stay a reference, as the combo boxes are given the environment's own history
        // lists and not a copy made for this page.
        auto& history = tavrin::EnvironmentOptions().HistoryLists;
        for (const TPathRow& row : PathRows) {
            auto* box = new THistoryPropComboBox(row.Name, history, row.History);
            box->OnGetHintText = [box] { return tavrin::GetHintFromHistoryPropComboBox(*box, true); };
            // The click comes long after the loop has ended. Capturing row by reference still
            // works, since it refers to the table element itself, while box is a local pointer and
            // has to be captured by value.
            auto* button = Button(row.ButtonName, "...", [&row, box] {
                box->SetText(tavrin::DirListDialog(
                    box->Text(),
                    {.Caption = "Directories", .LabelText = Format("Ordered list of %s paths:", row.ListOf)}));
            });
            // The width is taken from the preferred height, which keeps the "..." button about
            // square.
            button->setFixedWidth(button->sizeHint().height());
            QLabel* label = FieldLabel(VornPage, row.Name);
            // The buddy makes the label's underlined letter move the focus to this box.
            label->setBuddy(box);
            column.Layout->addWidget(label);
            column.Layout->addItem(Row{Stretch(box), button}.Layout);
            FPaths.emplace_back(&row, box);
        }
        return column;
    }

    void Fill(const TOptions& options) override {
        // The box is ticked when the option differs from Inverse, so a plain option is shown as it
        // is.
        for (const auto& [box, control] : FBoxes)
            control->setChecked((options.*box->Get)() != box->Inverse);
        for (const auto& [row, control] : FPaths)
            control->SetText((options.*row->Get)());
        (options.DisViewType() == TDisassemblyViewType::dvtIntegrated ? FEmbedded : FStandalone)->setChecked(true);
        // Nothing else calls this, so the two boxes keep the state found while the page was being
        // filled, even if a process starts or ends afterwards.
        EnableDebugControls();
    }

    void Apply(TOptions& options) override {
        // Hidden and disabled boxes are written too. They were filled like the others, so their
        // options get back the value they had.
        for (const auto& [box, control] : FBoxes)
            (options.*box->Set)(control->isChecked() != box->Inverse);
        for (const auto& [row, control] : FPaths)
            (options.*row->Set)(control->Text());
        // Only one button is asked: whatever is not embedded is stored as standalone, just as Fill
        // shows every type but dvtIntegrated as standalone.
        options.SetDisViewType(FEmbedded->isChecked() ? TDisassemblyViewType::dvtIntegrated
                                                      : TDisassemblyViewType::dvtStandalone);
    }

    // The name must be in GeneralBoxes or InspectorBoxes, because the search result is used
    // without a test for the end. The names are compared as string views, since comparing the char
    // pointers would compare addresses and not text.
    QCheckBox* Box(std::string_view name) const {
        return std::ranges::find(FBoxes, name, [](const auto& pair) { return std::string_view(pair.first->Name); })
            ->second;
    }

    /// Evaluators cannot change while a program runs under the native debugger; cross-process stepping is offered
    /// only where a debugger can do it.
    void EnableDebugControls() {
        bool evaluatorsInUse = false, crossProcess = false;
        // Without the debugger services the loop runs over an empty list. Both flags then stay
        // false, which hides the cross-process box and leaves the evaluators box enabled.
        for (const auto& debugger :
             DebuggerManagerServices ? DebuggerManagerServices->GetDebuggers() : std::vector<Ref<IOTADebugger>>{}) {
            // EngineDebugger may give null for a registered debugger, which is then passed over
            // here but still asked about cross-process support below.
            if (TDebugger* engine = EngineDebugger(debugger); engine && !engine->ProcessList().Items().empty())
                evaluatorsInUse = true;
            if (Supports<IComCrossProcessDebugger>(debugger))
                crossProcess = true;
        }
        Box("cbCOMCrossProcess")->setVisible(crossProcess);
        Box("cbMultipleEvaluators")->setEnabled(!evaluatorsInUse);
    }

    // Each control with the table row it was made from, in the order of creation. The rows are not
    // owned.
    std::vector<std::pair<const TOptionBox*, QCheckBox*>> FBoxes;
    std::vector<std::pair<const TPathRow*, THistoryPropComboBox*>> FPaths;
    QRadioButton* FEmbedded = RadioButton(VornPage, "rbDisassemblyEmbedded");
    QRadioButton* FStandalone = RadioButton(VornPage, "rbDisassemblyStandalone");
};

}  // namespace

void InitVornDebuggerOptions() {
    RegisterPropertySheetClass<TVornDebuggerOptionsPage>(VornPage);
}

void DoneVornDebuggerOptions() {
    UnregisterPropertySheetClass(VornPage.ClassName);
}

}  // namespace drossel
