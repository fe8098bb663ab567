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
#include "tavrin/build/compiling/BackgroundCompile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/environment/EnvVariableFrame.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "tavrin/workbench/options/EnvironmentOverrides.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

TPropCheckBox* Check(std::string_view name, std::string_view caption, TBooleanPropField& field) {
    return new TPropCheckBox(name, caption, field);
}

/// A history box for a directory, and its browse button.
TLayoutItem DirectoryRow(std::string_view name, std::string_view buttonName, std::string_view history,
                         TStringPropField& field) {
    auto* box = new THistoryPropComboBox(name, EnvironmentOptions().HistoryLists, history, &field);
    box->OnGetHintText = [box] { return GetHintFromHistoryPropComboBox(*box, false); };
    QPushButton* browse = Button(buttonName, "...", [box] {
        if (const auto directory = SelectDirectory("Select Directory", ExpandRootMacro(box->Text())))
            box->SetText(*directory);
    });
    browse->setFixedWidth(browse->sizeHint().height() * 3 / 2);
    return Row{Stretch(box), browse};
}

/// Creates the directory, and has new projects start there.
void UseProjectsDirectory(const std::string& directory) {
    const std::string expanded = directory.empty() ? GetDefaultProjectCreatorDir() : ExpandRootFileName(directory);
    try {
        if (!directory.empty())
            ForceDirectories(expanded);
    } catch (const EOSError&) {
        throw ENonAIRException(Format("Default project directory %s is invalid.", directory));
    }
    StartupDir = IncludeTrailingPathDelimiter(expanded);
}

class TEnvironmentOptionsPage : public TPropertySheet {
public:
    TEnvironmentOptionsPage() : TPropertySheet(EnvironmentOptionsArea, {}, 1800) {
        SetBody(Column{Grid{{Stretch(CompilingGroup()), Stretch(Column{RunningGroup(), AutosaveGroup()})}},
                       DockingGroup(), DirectoriesGroup(), Stretch()});
        OnAccept([this] { Save(); });
    }

private:
    QGroupBox* CompilingGroup() {
        auto* background = Check("cbBackgroundCompilation", "&Background Compilation", FOptions.BackgroundCompilation);
        FPriority = Named<QSlider>("PriorityBar", Qt::Horizontal);
        FPriority->setRange(FOptions.ThreadPriority.MinValue(), FOptions.ThreadPriority.MaxValue());
        FPriority->setPageStep(1);
        FPriority->setMinimumHeight(FPriority->sizeHint().height() * 5 / 4);
        FPriority->setTickPosition(QSlider::TicksBelow);
        FPriority->setValue(FOptions.ThreadPriority.Value());
        QWidget* priority =
            Panel(Grid{{"&Priority:", Stretch(FPriority)}, {{}, Row{"Low", Stretch(), "Normal", Stretch(), "High"}}});
        EnableWith(background, {priority});
        return Group("Compiling",
                     Column{Check("cbShowProgress", "Show &compiler progress", FOptions.ShowCompilerProgress),
                            Check("cbShowCommandLine", "&Show command line", FOptions.ShowCommandLine), background,
                            Indent(priority),
                            Form{{"&Verbosity:", new TPropComboBox("cbVerbosity", &FOptions.Verbosity)}}, Stretch()});
    }

    QGroupBox* RunningGroup() {
        return Group("Running",
                     Column{Check("cbMinimizeOnRun", "&Minimize on run", FOptions.MinimizeOnRun),
                            Check("cbHideDesigners", "Hide d&esigners on run", FOptions.HideDesignersOnRun)});
    }

    QGroupBox* AutosaveGroup() {
        return Group("Autosave options", Column{Check("cbASEditor", "Editor &files", FOptions.AutoSaveEditorFiles),
                                                Check("cbASDesktop", "Project des&ktop", FOptions.AutoSaveDesktop)});
    }

    QGroupBox* DockingGroup() {
        auto* automatic = Check("cbAutoDragDocking", "A&uto drag docking", FOptions.AutoDragDocking);
        QLabel* hint = Label("lbDockHint");
        const auto showHint = [automatic, hint] {
            SetText(hint, automatic->isChecked() ? "Pressing the Control key while dragging will prevent window docking"
                                                 : "Pressing the Control key while dragging will allow window docking");
        };
        OnChange({automatic}, showHint);
        showHint();
        return Group("Docking", Column{automatic, Indent(hint)});
    }

    QGroupBox* DirectoriesGroup() {
        return Group(
            "Directories",
            Form{{"S&hared repository:",
                  DirectoryRow("cbRepositoryDir", "RepositoryBtn", "hlRepositoryDir", FOptions.RepositoryDir)},
                 {"Default p&roject:", DirectoryRow("cbDefaultProject", "DefaultProjectBtn", "hlDefaultProjectDir",
                                                    FOptions.DefaultProjectsDirectory)}});
    }

    void Save() {
        // First, so that nothing is saved when the dialog has to stay open.
        const std::string directory = ExcludeTrailingPathDelimiter(Trim(FOptions.DefaultProjectsDirectory.Value()));
        UseProjectsDirectory(directory);
        FOptions.DefaultProjectsDirectory.Set(directory);
        SetCompileThreadPriority(FPriority->value());
        FOptions.ThreadPriority.Set(FPriority->value());
        for (TPropSet* set : {&FOptions.AutoSave, &FOptions.MainWindow, &FOptions.Compiling, &FOptions.Debugging,
                              &FOptions.Repository, &FOptions.GlobalOptions})
            set->SavePropValues();
    }

    TEnvironmentOptions& FOptions = EnvironmentOptions();
    QSlider* FPriority = nullptr;
};

class TDesignerOptionsPage : public TPropertySheet {
public:
    TDesignerOptionsPage() : TPropertySheet("Tessel Designer", EnvironmentOptionsArea, 1801) {
        SetBody(Column{GridGroup(), OptionsGroup(), CreationGroup(), Stretch()});
        OnAccept([this] { FOptions.FormDesign.SavePropValues(); });
    }

private:
    QGroupBox* GridGroup() {
        auto* display = Check("cbDisplayGrid", "Display &grid", FOptions.DisplayGrid);
        auto* snap = Check("cbSnapToGrid", "Sna&p to grid", FOptions.SnapToGrid);
        auto* guidelines = Check("cbUseDesignerGuidelines", "Use &designer guidelines", FOptions.UseDesignerGuidelines);
        QWidget* size = Panel(Column{"Grid size/Snap tolerance",
                                     Row{"&X", new TPropSpinBox("ecGridSizeX", FOptions.GridSizeX), "&Y",
                                         new TPropSpinBox("ecGridSizeY", FOptions.GridSizeY), Stretch()},
                                     Stretch()});
        const auto enableSize = [=] {
            size->setEnabled(display->isChecked() || snap->isChecked() || guidelines->isChecked());
        };
        OnChange({display, snap, guidelines}, enableSize);
        enableSize();
        return Group("Grid options", Row{Stretch(Column{display, snap, guidelines}), Stretch(size)});
    }

    QGroupBox* OptionsGroup() {
        auto* hints = Check("cbShowDesignerHints", "Show designer h&ints", FOptions.ShowDesignerHints);
        auto* extendedHints =
            Check("cbShowExtendedControlHints", "Show &extended control hints", FOptions.ShowExtendedControlHints);
        EnableWith(hints, {extendedHints});
        auto* embedded = Check("cbEmbeddedDesigner", "E&mbedded designer", FOptions.EmbeddedDesigner);
        Connect(embedded, &QAbstractButton::clicked, this, [this] {
            if (!std::exchange(FWarnedOfRestart, true))
                ShowMessage("Changing this option will only take effect the next time the IDE is started");
        });
        return Group("Options", Row{Stretch(Column{Check("cbShowComponentCaptions", "Sho&w component captions",
                                                         FOptions.ShowComponentCaptions),
                                                   hints, Indent(extendedHints)}),
                                    Stretch(Column{Check("cbShowNonVisualComponents", "Show non-&visual components",
                                                         FOptions.ShowNonVisualComponents),
                                                   embedded,
                                                   Check("cbVirtualScreenPosition", "Show virtual &screen position",
                                                         FOptions.VirtualScreenPosition)})});
    }

    QGroupBox* CreationGroup() {
        return Group("Module creation options", Column{Check("cbSFMsAsText", "&New forms as text", FOptions.SFMAsText),
                                                       Check("cbAutoCreateForms", "A&uto create forms && data modules",
                                                             FOptions.AutoCreateForms)});
    }

    TEnvironmentOptions& FOptions = EnvironmentOptions();
    bool FWarnedOfRestart = false;
};

class TVariableOptionsPage : public TPropertySheet {
public:
    TVariableOptionsPage() : TPropertySheet("Environment Variables", EnvironmentOptionsArea, 2099) {
        auto* frame = Named<TVariableOptionsFrame>("VariableOptionsFrame");
        frame->SetChangeEnv(true);
        frame->SetUserVariables(StoredEnvironmentOverrides());
        SetBody(Column{Stretch(frame)});
        On<TCloseMessage>([this, frame, atStart = EnvironmentBlock()](const TCloseMessage& message) {
            if (WasShown())
                message.Accepted ? StoreEnvironmentOverrides(frame->GetUserVariables()) : RestoreEnvironment(atStart);
        });
    }
};

}  // namespace

void InitEnvironmentPages() {
    RegisterPropertySheetClass<TEnvironmentOptionsPage>("TEnvironmentOptionsPage");
    RegisterPropertySheetClass<TDesignerOptionsPage>("TDesignerOptionsPage");
    RegisterPropertySheetClass<TVariableOptionsPage>("TVariableOptionsPage");
}

void DoneEnvironmentPages() {
    for (const char* className : {"TEnvironmentOptionsPage", "TDesignerOptionsPage", "TVariableOptionsPage"})
        UnregisterPropertySheetClass(className);
}

}  // namespace tavrin
