/*
 * Supplies three pages of Tools > Options: general settings, the form designer and the environment
 * variables. Each has a constant description and a class that builds its controls; the first two
 * classes take their captions from the description and bind the controls to fields of
 * EnvironmentOptions(). When the dialog is accepted, those two save their property sets and the
 * third stores its overrides; on cancel the third puts the process's variables back. The dialog
 * leaves out a page whose class InitEnvironmentPages has not registered.
 */
#include "tavrin/workbench/options/EnvironmentPages.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/environment/EnvVariableFrame.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "tavrin/workbench/options/EnvironmentOverrides.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

// The name does double duty: it names the control and finds its caption in the description, so the
// string has to be the same in both places.
TPropCheckBox* Check(const TPageDescription& page, std::string_view name, TBooleanPropField& field) {
    return new TPropCheckBox(name, page.CaptionOf(name), field);
}

using K = TControlKind;

// The dialog reads the captions from here without making the page, so the table has to agree with
// what the class builds. The fourth entry is the group that holds the control. A label's fifth is
// the field it belongs to: FieldLabel(D, "cbVerbosity") finds "&Verbosity:" that way, which is why
// such labels need no name.
constexpr TDescribedControl EnvironmentControls[] = {
    {K::Group, "gbCompiling", "Compiling"},
    {K::CheckBox, "cbShowProgress", "Show &compiler progress", "gbCompiling"},
    {K::CheckBox, "cbShowCommandLine", "&Show command line", "gbCompiling"},
    {K::CheckBox, "cbBackgroundCompilation", "&Background Compilation", "gbCompiling"},
    {K::Label, "", "&Priority:", "gbCompiling", "PriorityBar"},
    {K::Label, "", "&Verbosity:", "gbCompiling", "cbVerbosity"},
    {K::Group, "gbRunning", "Running"},
    {K::CheckBox, "cbMinimizeOnRun", "&Minimize on run", "gbRunning"},
    {K::CheckBox, "cbHideDesigners", "Hide d&esigners on run", "gbRunning"},
    {K::Group, "gbAutosave", "Autosave options"},
    {K::CheckBox, "cbASEditor", "Editor &files", "gbAutosave"},
    {K::CheckBox, "cbASDesktop", "Project des&ktop", "gbAutosave"},
    {K::Group, "gbDocking", "Docking"},
    {K::CheckBox, "cbAutoDragDocking", "A&uto drag docking", "gbDocking"},
    {K::Group, "gbDirectories", "Directories"},
    {K::Label, "", "S&hared repository:", "gbDirectories", "cbRepositoryDir"},
    {K::Label, "", "Default p&roject:", "gbDirectories", "cbDefaultProject"},
};
// Its caption is the area that the two other pages name as theirs, so they come under it; this
// page itself has no area above it.
constexpr TPageDescription EnvironmentPage{
    "TEnvironmentOptionsPage", EnvironmentOptionsArea, {}, 1800, EnvironmentControls};

// A single ampersand in a caption marks the shortcut key, and a double one shows as a plain
// ampersand: "forms && data modules" reads "forms & data modules".
constexpr TDescribedControl DesignerControls[] = {
    {K::Group, "gbGrid", "Grid options"},
    {K::CheckBox, "cbDisplayGrid", "Display &grid", "gbGrid"},
    {K::CheckBox, "cbSnapToGrid", "Sna&p to grid", "gbGrid"},
    {K::CheckBox, "cbUseDesignerGuidelines", "Use &designer guidelines", "gbGrid"},
    // The heading names the first of the two fields below it.
    {K::Label, "lbGridSize", "Grid size/Snap tolerance", "gbGrid", "ecGridSizeX"},
    {K::Label, "lbGridSizeX", "&X", "gbGrid", "ecGridSizeX"},
    {K::Label, "", "&Y", "gbGrid", "ecGridSizeY"},
    {K::Group, "gbOptions", "Options"},
    {K::CheckBox, "cbShowComponentCaptions", "Sho&w component captions", "gbOptions"},
    {K::CheckBox, "cbShowDesignerHints", "Show designer h&ints", "gbOptions"},
    {K::CheckBox, "cbShowExtendedControlHints", "Show &extended control hints", "gbOptions"},
    {K::CheckBox, "cbShowNonVisualComponents", "Show non-&visual components", "gbOptions"},
    {K::CheckBox, "cbEmbeddedDesigner", "E&mbedded designer", "gbOptions"},
    {K::CheckBox, "cbVirtualScreenPosition", "Show virtual &screen position", "gbOptions"},
    {K::Group, "gbCreation", "Module creation options"},
    {K::CheckBox, "cbSFMsAsText", "&New forms as text", "gbCreation"},
    {K::CheckBox, "cbAutoCreateForms", "A&uto create forms && data modules", "gbCreation"},
};
constexpr TPageDescription DesignerPage{"TDesignerOptionsPage", "Tessel Designer", EnvironmentOptionsArea, 1801,
                                        DesignerControls};

// Describes no controls, as the page consists of one frame that brings its own.
constexpr TPageDescription VariablesPage{
    "TVariableOptionsPage", "Environment Variables", EnvironmentOptionsArea, 2099, {}};

/// A history box for a directory, and its browse button.
TLayoutItem DirectoryRow(std::string_view name, std::string_view buttonName, std::string_view history,
                         TStringPropField& field) {
    auto* box = new THistoryPropComboBox(name, EnvironmentOptions().HistoryLists, history, &field);
    box->OnGetHintText = [box] { return GetHintFromHistoryPropComboBox(*box, false); };
    // The text may hold a root macro, which is expanded so that the selection starts in a real
    // directory. Cancelling gives no directory and leaves the text as it was.
    QPushButton* browse = Button(buttonName, "...", [box] {
        if (const auto directory = SelectDirectory("Select Directory", ExpandRootMacro(box->Text())))
            box->SetText(*directory);
    });
    // Multiplies before it divides, as these are integers: a height of 25 gives 75 / 2 = 37,
    // whereas 3 / 2 taken first would be 1.
    browse->setFixedWidth(browse->sizeHint().height() * 3 / 2);
    return Row{Stretch(box), browse};
}

/// Creates the directory, and has new projects start there.
void UseProjectsDirectory(const std::string& directory) {
    // An empty setting means the default directory, which is not created here. Only one that the
    // user named is.
    const std::string expanded = directory.empty() ? GetDefaultProjectCreatorDir() : ExpandRootFileName(directory);
    try {
        if (!directory.empty())
            ForceDirectories(expanded);
    } catch (const EOSError&) {
        // The message shows the directory as the user gave it, not expanded. StartupDir still has
        // its old value at this point.
        throw ENonAIRException(Format("Default project directory %s is invalid.", directory));
    }
    StartupDir = IncludeTrailingPathDelimiter(expanded);
}

class TEnvironmentOptionsPage : public TPropertySheet {
public:
    // The groups are built in the constructor's body, when FOptions and FPriority have had their
    // initial values; CompilingGroup sets FPriority, which Save needs later.
    TEnvironmentOptionsPage() : TPropertySheet(EnvironmentPage) {
        SetBody(Column{Grid{{Stretch(CompilingGroup()), Stretch(Column{RunningGroup(), AutosaveGroup()})}},
                       DockingGroup(), DirectoriesGroup(), Stretch()});
        OnAccept([this] { Save(); });
    }

private:
    QGroupBox* CompilingGroup() {
        auto* background = Check(D, "cbBackgroundCompilation", FOptions.BackgroundCompilation);
        FPriority = Named<QSlider>("PriorityBar", Qt::Horizontal);
        // The range has to come before the value: a QSlider starts with 0 to 99 and would force
        // the value into that.
        FPriority->setRange(FOptions.ThreadPriority.MinValue(), FOptions.ThreadPriority.MaxValue());
        // Qt's default page step is 10; with 1, a click beside the handle moves it by a single
        // priority.
        FPriority->setPageStep(1);
        FPriority->setMinimumHeight(FPriority->sizeHint().height() * 5 / 4);
        FPriority->setTickPosition(QSlider::TicksBelow);
        FPriority->setValue(FOptions.ThreadPriority.Value());
        QWidget* priority = Panel(Grid{{FieldLabel(D, "PriorityBar"), Stretch(FPriority)},
                                       {{}, Row{"Low", Stretch(), "Normal", Stretch(), "High"}}});
        // The panel holds the slider together with its label and scale, so all of them are enabled
        // and disabled with background compilation.
        EnableWith(background, {priority});
        return Group(D, "gbCompiling",
                     Column{Check(D, "cbShowProgress", FOptions.ShowCompilerProgress),
                            Check(D, "cbShowCommandLine", FOptions.ShowCommandLine), background, Indent(priority),
                            Form{{FieldLabel(D, "cbVerbosity"), new TPropComboBox("cbVerbosity", &FOptions.Verbosity)}},
                            Stretch()});
    }

    QGroupBox* RunningGroup() {
        return Group(D, "gbRunning",
                     Column{Check(D, "cbMinimizeOnRun", FOptions.MinimizeOnRun),
                            Check(D, "cbHideDesigners", FOptions.HideDesignersOnRun)});
    }

    QGroupBox* AutosaveGroup() {
        return Group(D, "gbAutosave",
                     Column{Check(D, "cbASEditor", FOptions.AutoSaveEditorFiles),
                            Check(D, "cbASDesktop", FOptions.AutoSaveDesktop)});
    }

    QGroupBox* DockingGroup() {
        auto* automatic = Check(D, "cbAutoDragDocking", FOptions.AutoDragDocking);
        QLabel* hint = Label("lbDockHint");
        // Captures the pointers by value, because the function outlives this method. It is also
        // called once below, since OnChange reports only later changes and the hint would start
        // out empty.
        const auto showHint = [automatic, hint] {
            SetText(hint, automatic->isChecked() ? "Pressing the Control key while dragging will prevent window docking"
                                                 : "Pressing the Control key while dragging will allow window docking");
        };
        OnChange({automatic}, showHint);
        showHint();
        return Group(D, "gbDocking", Column{automatic, Indent(hint)});
    }

    QGroupBox* DirectoriesGroup() {
        return Group(D, "gbDirectories",
                     Form{{FieldLabel(D, "cbRepositoryDir"),
                           DirectoryRow("cbRepositoryDir", "RepositoryBtn", "hlRepositoryDir", FOptions.RepositoryDir)},
                          {FieldLabel(D, "cbDefaultProject"),
                           DirectoryRow("cbDefaultProject", "DefaultProjectBtn", "hlDefaultProjectDir",
                                        FOptions.DefaultProjectsDirectory)}});
    }

    // Runs when the dialog is accepted. With " /home/me/work/ " in the box, the setting becomes
    // "/home/me/work" and StartupDir "/home/me/work/".
    void Save() {
        // First, so that nothing is saved when the dialog has to stay open.
        const std::string directory = ExcludeTrailingPathDelimiter(Trim(FOptions.DefaultProjectsDirectory.Value()));
        // Throws if the directory cannot be created, which skips everything below.
        UseProjectsDirectory(directory);
        FOptions.DefaultProjectsDirectory.Set(directory);
        SetCompileThreadPriority(FPriority->value());
        // The slider is a plain QSlider that is bound to no field, unlike the check boxes, so its
        // value has to be carried over by hand.
        FOptions.ThreadPriority.Set(FPriority->value());
        // Comes after the two fields above have got their final values, so that these are what is
        // saved.
        for (TPropSet* set : {&FOptions.AutoSave, &FOptions.MainWindow, &FOptions.Compiling, &FOptions.Debugging,
                              &FOptions.Repository, &FOptions.GlobalOptions})
            set->SavePropValues();
    }

    static constexpr const TPageDescription& D = EnvironmentPage;
    TEnvironmentOptions& FOptions = EnvironmentOptions();
    QSlider* FPriority = nullptr;
};

class TDesignerOptionsPage : public TPropertySheet {
public:
    TDesignerOptionsPage() : TPropertySheet(DesignerPage) {
        SetBody(Column{GridGroup(), OptionsGroup(), CreationGroup(), Stretch()});
        OnAccept([this] { FOptions.FormDesign.SavePropValues(); });
    }

private:
    QGroupBox* GridGroup() {
        auto* display = Check(D, "cbDisplayGrid", FOptions.DisplayGrid);
        auto* snap = Check(D, "cbSnapToGrid", FOptions.SnapToGrid);
        auto* guidelines = Check(D, "cbUseDesignerGuidelines", FOptions.UseDesignerGuidelines);
        // The heading and the X label both name ecGridSizeX as their field, so they are fetched by
        // their own names; the label for Y has none and is found through its field.
        QWidget* size = Panel(
            Column{Label(D, "lbGridSize"),
                   Row{Label(D, "lbGridSizeX"), new TPropSpinBox("ecGridSizeX", FOptions.GridSizeX),
                       FieldLabel(D, "ecGridSizeY"), new TPropSpinBox("ecGridSizeY", FOptions.GridSizeY), Stretch()},
                   Stretch()});
        // The sizes matter as long as one of the three boxes is checked: with the grid hidden but
        // snapping on, they stay enabled. Only with all three off are they disabled. The call
        // below sets the state that the page opens with.
        const auto enableSize = [=] {
            size->setEnabled(display->isChecked() || snap->isChecked() || guidelines->isChecked());
        };
        OnChange({display, snap, guidelines}, enableSize);
        enableSize();
        return Group(D, "gbGrid", Row{Stretch(Column{display, snap, guidelines}), Stretch(size)});
    }

    QGroupBox* OptionsGroup() {
        auto* hints = Check(D, "cbShowDesignerHints", FOptions.ShowDesignerHints);
        auto* extendedHints = Check(D, "cbShowExtendedControlHints", FOptions.ShowExtendedControlHints);
        EnableWith(hints, {extendedHints});
        auto* embedded = Check(D, "cbEmbeddedDesigner", FOptions.EmbeddedDesigner);
        // Qt sends `clicked` for the user's clicks and not when code sets the box, so loading the
        // option shows no message. The exchange returns the old flag and sets it: the first click
        // gives false and shows the message, later ones give true and stay silent for as long as
        // this page exists.
        Connect(embedded, &QAbstractButton::clicked, this, [this] {
            if (!std::exchange(FWarnedOfRestart, true))
                ShowMessage("Changing this option will only take effect the next time the IDE is started");
        });
        return Group(
            D, "gbOptions",
            Row{Stretch(Column{Check(D, "cbShowComponentCaptions", FOptions.ShowComponentCaptions), hints,
                               Indent(extendedHints)}),
                Stretch(Column{Check(D, "cbShowNonVisualComponents", FOptions.ShowNonVisualComponents), embedded,
                               Check(D, "cbVirtualScreenPosition", FOptions.VirtualScreenPosition)})});
    }

    QGroupBox* CreationGroup() {
        return Group(D, "gbCreation",
                     Column{Check(D, "cbSFMsAsText", FOptions.SFMAsText),
                            Check(D, "cbAutoCreateForms", FOptions.AutoCreateForms)});
    }

    static constexpr const TPageDescription& D = DesignerPage;
    TEnvironmentOptions& FOptions = EnvironmentOptions();
    bool FWarnedOfRestart = false;
};

class TVariableOptionsPage : public TPropertySheet {
public:
    TVariableOptionsPage() : TPropertySheet(VariablesPage) {
        auto* frame = Named<TVariableOptionsFrame>("VariableOptionsFrame");
        frame->SetChangeEnv(true);
        frame->SetUserVariables(StoredEnvironmentOverrides());
        SetBody(Column{Stretch(frame)});
        // The capture takes the process's variables once, while the page is being made, and keeps
        // them until the dialog closes. Read only at closing, they would already include what was
        // changed meanwhile, and a cancel could not undo it.
        On<TCloseMessage>([this, frame, atStart = EnvironmentBlock()](const TCloseMessage& message) {
            // A page that the user never opened has nothing to store or undo, so the environment
            // is left alone.
            if (WasShown())
                message.Accepted ? StoreEnvironmentOverrides(frame->GetUserVariables()) : RestoreEnvironment(atStart);
        });
    }
};

}  // namespace

// The class names in the descriptions have to match those in the dialog's list of pages, which
// looks the classes up by name.
void InitEnvironmentPages() {
    RegisterPropertySheetClass<TEnvironmentOptionsPage>(EnvironmentPage);
    RegisterPropertySheetClass<TDesignerOptionsPage>(DesignerPage);
    RegisterPropertySheetClass<TVariableOptionsPage>(VariablesPage);
}

// Has to name the same pages as InitEnvironmentPages, or a class would stay registered.
void DoneEnvironmentPages() {
    for (const TPageDescription* page : {&EnvironmentPage, &DesignerPage, &VariablesPage})
        UnregisterPropertySheetClass(page->ClassName);
}

}  // namespace tavrin
