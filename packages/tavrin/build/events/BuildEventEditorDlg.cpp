#include "tavrin/build/events/BuildEventEditorDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

#include "base/Format.h"
#include "tavrin/build/macros/MacroList.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Connect.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

class TBuildEventEditor : public TDialog {
public:
    TBuildEventEditor(TCustomBuildEvent& event, TBuildEventType type, ICustomProject* project)
        : TDialog(Format("%s event", sBuildEventTypes[static_cast<size_t>(type)]), 5763) {
        auto* commands = Memo("CommandsMemo", Join(event.Commands, "\n"));
        auto* macros = new TMacroList(project);
        auto* mode =
            ComboBox("ModeCombobox", {sBuildEventModes[0], sBuildEventModes[1]}, static_cast<int>(event.BuildMode));
        auto* cancel = CheckBox("CancelCheckbox", "Cancel build on &error", event.Cancel);
        auto* console = CheckBox("cbShowConsole", "&Show console window", event.ShowConsole);
        auto* capture = CheckBox("CaptureCheckBox", "Capture &output", event.Capture);
        QWidget* oldOptions = Panel(Row{console, capture, Stretch()});
        SetBody(Column{Stretch(Group("&Commands", commands)), Stretch(Group("&Macros", macros)),
                       Row{"E&xecute when:", mode, Stretch(), cancel}, oldOptions, Buttons(Ok | Cancel | Help)});

        commands->setLineWrapMode(QPlainTextEdit::NoWrap);
        mode->setEnabled(type == TBuildEventType::PostCompile);
        oldOptions->setHidden(!project || project->GetSupportMSBuild());
        capture->setDisabled(event.ShowConsole);
        Connect(console, &QCheckBox::toggled, this, [capture](bool on) {
            capture->setChecked(capture->isChecked() && !on);
            capture->setDisabled(on);
        });
        macros->Chosen.Add(this, [commands](const QString& macro) { commands->insertPlainText(macro); });

        OnAccept([=, &event] {
            event.BuildMode = static_cast<TBuildEventMode>(mode->currentIndex());
            event.SetCommandText(Text(commands));
            event.Cancel = cancel->isChecked();
            event.Capture = capture->isChecked();
            event.ShowConsole = console->isChecked();
        });
    }
};

}  // namespace

bool EditBuildEvent(TCustomBuildEvent& event, TBuildEventType type, ICustomProject* project) {
    static QSize lastSize(620, 520);
    TBuildEventEditor dialog(event, type, project);
    dialog.resize(lastSize);
    const bool accepted = dialog.Execute();
    lastSize = dialog.size();
    return accepted;
}

}  // namespace tavrin
