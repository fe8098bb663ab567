#include "drossel/engine/ConsoleView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <chrono>

#include "base/Scope.h"
#include "base/Threads.h"
#include "drossel/engine/ProgramConsole.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/Services.h"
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
        // As a terminal's scrollback: the window lays out all its lines again whenever it is resized, which with a
        // program's whole output would freeze it.
        FOutput->setMaximumBlockCount(ScrollbackLines);
        FOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        FInput->setPlaceholderText("Input for the program");
        SetBody(Column{Stretch(FOutput), FInput});
        Connect(FInput, &QLineEdit::returnPressed, this, [this] {
            FConsole.SendLine(FromQt(FInput->text()));
            FInput->clear();
        });
        // While the window catches up, the slice already posted shows what came since.
        FConsole.EvChanged.Add(this, [this] {
            if (!FFillPosted)
                Fill();
        });
        FConsole.EvStarted.Add(this, &TConsoleForm::Clear);
        // The view follows new output while it shows the end. Scrolled up, it stays where the user left it, also as
        // the window changes size; scrolled back to the end, it follows again.
        QScrollBar* bar = FOutput->verticalScrollBar();
        // Only the user's own scrolling decides: lines dropping off the top as new ones come move the bar as well.
        Connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (!FAppending)
                FFollowing = value >= bar->maximum();
        });
        Connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
            if (FFollowing)
                bar->setValue(maximum);
        });
        FOutput->installEventFilter(this);
        FInput->installEventFilter(this);
        Fill();
    }

private:
    /// Ctrl+C with nothing selected interrupts the program, as in a terminal; with a selection it copies.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return TDockableForm::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool selected = watched == FInput ? FInput->hasSelectedText() : FOutput->textCursor().hasSelection();
        if (key->key() != Qt::Key_C || key->modifiers() != Qt::ControlModifier || selected)
            return TDockableForm::eventFilter(watched, event);
        // Taken here rather than by the IDE's Copy, which has nothing to copy.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            FConsole.SendInterrupt();
        return true;
    }

    /// A new run starts with an empty text, and follows it whatever the user read of the run before.
    void Clear() {
        FOutput->clear();
        FShown = 0;
        FLines = 0;
        FFollowing = true;
        Fill();
    }

    /// The text only grows during a run, so only what is new is appended. A program that prints without pause can
    /// outrun the window: it then appends for a slice of time and goes on later, so that the window never freezes.
    void Fill() {
        const size_t size = FConsole.Size();
        if (size < FShown)
            return Clear();
        const auto until = std::chrono::steady_clock::now() + FillSlice;
        QTextCursor end(FOutput->document());
        end.movePosition(QTextCursor::End);
        // Scrolled up, the view keeps to the line that it starts at while lines drop off the top, or to the oldest
        // line kept once that one is gone too.
        QScrollBar* bar = FOutput->verticalScrollBar();
        const size_t top = Dropped() + bar->value();
        const TScopedValue appending(FAppending, true);
        // What the window fell behind by the console no longer keeps: it goes on from the first whole line kept, on a
        // line of its own rather than at the end of a line that it had begun.
        if (FShown < FConsole.First()) {
            FShown = FConsole.First();
            if (!end.atBlockStart()) {
                end.insertText("\n");
                ++FLines;
            }
        }
        while (FShown < size) {
            const std::string piece = FConsole.Text(FShown, FillChunk);
            const size_t whole = WholeCharacters(piece);
            if (whole == 0)
                break;  // the rest of a character is still to come
            const std::string_view text = std::string_view(piece).substr(0, whole);
            end.insertText(ToQt(text));
            FLines += std::ranges::count(text, '\n');
            FShown += whole;
            if (std::chrono::steady_clock::now() >= until) {
                if (!std::exchange(FFillPosted, true))
                    Post(this, [this] {
                        FFillPosted = false;
                        Fill();
                    });
                break;
            }
        }
        if (FFollowing)
            bar->setValue(bar->maximum());
        else
            bar->setValue(static_cast<int>(top - std::min(top, Dropped())));
    }

    /// How many lines of this run the window no longer keeps.
    size_t Dropped() const { return FLines + 1 - std::min<size_t>(FLines + 1, FOutput->document()->blockCount()); }

    static constexpr int ScrollbackLines = 20'000;
    static constexpr std::chrono::milliseconds FillSlice{5};
    static constexpr size_t FillChunk = 16 * 1024;

    TProgramConsole& FConsole;
    QPlainTextEdit* FOutput = Named<QPlainTextEdit>("ConsoleOutput");
    QLineEdit* FInput = Named<QLineEdit>("ConsoleInput");
    size_t FShown = 0;
    /// The line breaks appended during this run, those dropped off the top among them.
    size_t FLines = 0;
    /// Set while new output is appended, when the scroll bar moves without the user.
    bool FAppending = false;
    bool FFillPosted = false;
    /// The view shows the end of the text, and stays there as the text grows.
    bool FFollowing = true;
};

std::unique_ptr<TConsoleForm> Form;
std::optional<TObject> Listener;

TConsoleForm& ConsoleForm() {
    if (!Form)
        Form = std::make_unique<TConsoleForm>(*Service<TProgramConsole>());
    return *Form;
}

/// View > Debug Windows > Console.
void AddViewMenuItem() {
    TAction* command = tavrin::QuorvelIDE->GetActionList()->Add({.Name = "ViewConsoleCommand",
                                                                 .Caption = "&Console",
                                                                 .Category = "Debug",
                                                                 .Hint = "View the program's console",
                                                                 .Execute = [] { FocusWindow(ConsoleForm()); }});
    if (const auto windows = Service<tavrin::IDebugWindowsMenu>())
        windows->GetDebugWindowsMenu().Add(command, "ViewConsoleItem");
}

}  // namespace

void InitConsoleView() {
    InitProgramConsole();
    RegisterDesktopFormClass(SectionName, "FConsoleForm", [] { return &ConsoleForm(); });
    Listener.emplace();
    tavrin::MainFormCreated().Add(&*Listener, AddViewMenuItem);
    tavrin::MainFormDestroyed().Add(&*Listener, [] { Form.reset(); });
    // A program that starts brings its console into sight, without taking the focus from the editor.
    if (const auto console = Service<TProgramConsole>())
        console->EvStarted.Add(&*Listener, [] {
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
