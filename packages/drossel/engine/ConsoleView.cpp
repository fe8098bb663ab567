#include "drossel/engine/ConsoleView.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "drossel/engine/ProgramConsole.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "tavrin/debugger/views/DebugViews.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Actions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace drossel {
namespace {

constexpr char SectionName[] = "ConsoleWindow";

/// Where the text's last whole character ends: the terminal is read in pieces that may split one.
size_t WholeCharacters(std::string_view text) {
    for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // inside a character
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

/// Shows the console's text as it grows; a line typed below goes to the program when Enter is pressed.
class TConsoleForm : public TDockableForm {
public:
    explicit TConsoleForm(TProgramConsole& console) : TDockableForm(SectionName, "Console"), FConsole(console) {
        DefaultEdge = TDockEdge::BottomCenter;
        FOutput->setReadOnly(true);
        FOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
        FOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        FInput->setPlaceholderText("Input for the program");
        SetBody(Column{Stretch(FOutput), FInput});
        Connect(FInput, &QLineEdit::returnPressed, this, [this] {
            FConsole.SendLine(FromQt(FInput->text()));
            FInput->clear();
        });
        FConsole.EvChanged.Add(this, &TConsoleForm::Fill);
        FConsole.EvStarted.Add(this, &TConsoleForm::Clear);
        Fill();
    }

private:
    /// A new run starts with an empty text.
    void Clear() {
        FOutput->clear();
        FShown = 0;
        Fill();
    }

    /// The text only grows during a run, so only what is new is appended.
    void Fill() {
        const std::string& text = FConsole.Text();
        if (text.size() < FShown)
            return Clear();
        const size_t whole = WholeCharacters(text);
        if (whole <= FShown)
            return;
        QTextCursor end(FOutput->document());
        end.movePosition(QTextCursor::End);
        end.insertText(ToQt(std::string_view(text).substr(FShown, whole - FShown)));
        FShown = whole;
        FOutput->verticalScrollBar()->setValue(FOutput->verticalScrollBar()->maximum());
    }

    TProgramConsole& FConsole;
    QPlainTextEdit* FOutput = Named<QPlainTextEdit>("ConsoleOutput");
    QLineEdit* FInput = Named<QLineEdit>("ConsoleInput");
    size_t FShown = 0;
};

std::unique_ptr<TConsoleForm> Form;
std::optional<TObject> Listener;

TConsoleForm& ConsoleForm() {
    if (!Form)
        Form = std::make_unique<TConsoleForm>(*ProgramConsole());
    return *Form;
}

/// View > Debug Windows > Console.
void AddViewMenuItem() {
    TAction* command = tavrin::QuorvelIDE->GetActionList()->Add({.Name = "ViewConsoleCommand",
                                                                 .Caption = "&Console",
                                                                 .Category = "Debug",
                                                                 .Hint = "View the program's console",
                                                                 .Execute = [] { FocusWindow(ConsoleForm()); }});
    tavrin::DebugWindowsMenu().Add(command, "ViewConsoleItem");
}

}  // namespace

void InitConsoleView() {
    InitProgramConsole();
    RegisterDesktopFormClass(SectionName, "FConsoleForm", [] { return &ConsoleForm(); });
    Listener.emplace();
    tavrin::MainFormCreated().Add(&*Listener, AddViewMenuItem);
    tavrin::MainFormDestroyed().Add(&*Listener, [] { Form.reset(); });
    // A program that starts brings its console into sight, without taking the focus from the editor.
    ProgramConsole()->EvStarted.Add(&*Listener, [] {
        if (tavrin::QuorvelIDE && tavrin::QuorvelIDE->GetMainForm())
            ShowDockableForm(ConsoleForm());
    });
}

void DoneConsoleView() {
    Listener.reset();
    UnregisterDesktopFormClass(SectionName);
    Form.reset();
    DoneProgramConsole();
}

}  // namespace drossel
