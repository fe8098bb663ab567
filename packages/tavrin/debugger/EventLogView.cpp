/*
 * Shows the debugger manager's log in a dockable window and lets the user clear, save or copy it.
 * The rows hold no text of their own: the tree asks for text and colours by row number, and these
 * are read from the manager's list at that moment. When the log changes, Fill sets the number of
 * rows anew and keeps the view in place or scrolls to the end. The window is reached through the
 * debug windows menu or a saved desktop, and goes when the main form is destroyed or the view is
 * shut down.
 */
#include "tavrin/debugger/EventLogView.h"

#include <algorithm>
#include <utility>

#include <QHeaderView>
#include <QMenuBar>

#include "base/Files.h"
#include "base/WritesAside.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/debugger/views/DebugViews.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char SectionName[] = "EventLogWindow";

/// The event log as it grows: a row for each line, in the colours of its kind or of the debugger that added it.
class TEventLogForm : public TDockableForm {
public:
    TEventLogForm() : TDockableForm(SectionName, "Event Log") {
        DefaultEdge = TDockEdge::BottomCenter;
        FLines->AddColumn("Event", 400);
        FLines->header()->setVisible(false);
        FLines->setRootIsDecorated(false);
        FLines->SetMultiSelect(true);
        FLines->OnGetText = [](TVirtualNode& node, int) {
            const TLogLine* line = Line(node);
            return line ? line->Text : std::string();
        };
        FLines->OnGetStyle = [](TVirtualNode& node, int, TCellStyle& style) {
            if (const TLogLine* line = Line(node))
                Style(*line, style);
        };
        SetBody(FLines);
        BuildLocalMenu();
        DebugMgr->EvLogStringListChanged.Add(this, &TEventLogForm::Fill);
        // Colours are looked up while drawing, so a change of options needs only a repaint and no
        // new rows.
        DebugMgr->EvDebugOptionsChanged.Add(this, [this] { FLines->Invalidate(); });
        // The log may already hold lines from before the window was opened.
        Fill();
    }

    // The whole log and not just the selected rows, with a line end after every line, the last one
    // too.
    std::string Text() const {
        std::string text;
        for (const TLogLine& line : DebugMgr->LogStringList())
            text += Concat({line.Text, CRLF});
        return text;
    }

private:
    /// Until Fill has made the rows anew, the rows of a log that was cleared or shortened outnumber its lines; the
    /// tree may still lay them out meanwhile, and those rows show nothing.
    static const TLogLine* Line(TVirtualNode& node) {
        const auto& lines = DebugMgr->LogStringList();
        const auto index = static_cast<size_t>(node.Index());
        return index < lines.size() ? &lines[index] : nullptr;
    }

    static void Style(const TLogLine& line, TCellStyle& style) {
        const TDebugSettings& options = DebugMgr->DebugOptions.Values();
        // Without log colours the style is left untouched, and the tree's own colours show.
        if (!options.UseLogColors)
            return;
        // A line that brings its own item takes that item's colours; any other takes those set in
        // the options for its kind.
        const TLogColor colors = line.LogItem ? line.LogItem->GetColors() : options.LogColors[line.LogItemType];
        style.Color = ToQColor(colors.ForegroundColor);
        // The plain window colour counts as no background, so the tree draws its own there.
        if (colors.BackgroundColor != clWindow)
            style.Background = ToQColor(colors.BackgroundColor);
    }

    /// The log only grows at its end or drops lines at its start, so the rows are made anew; it is cheap. Unless new
    /// lines scroll into view, the lines in view stay there as those before them go.
    void Fill() {
        const size_t count = DebugMgr->LogStringList().size();
        const size_t dropped = DebugMgr->LogLinesDropped();
        // How many lines went from the start since the last Fill; the exchange also stores the new
        // count for next time. From 100 to 130 gives 30. Should the count ever be smaller than
        // before, the signed result is negative and the view is not shifted.
        const auto gone = static_cast<int64_t>(dropped - std::exchange(FDropped, dropped));
        const TVirtualNode* top = FLines->TopNode();
        // Read before the rows are made anew, since the top node and its index belong to the old
        // rows.
        const int64_t topIndex = top ? top->Index() : 0;
        FLines->SetRootNodeCount(static_cast<int>(count));
        FLines->Invalidate();
        // Without rows there is nothing to scroll to. FDropped is already up to date, so the next
        // Fill counts from here.
        if (count == 0)
            return;
        // Following the end wins over keeping the place. Otherwise the top row moves up by as many
        // lines as went: with 30 gone, row 50 becomes row 20, while row 10 would be -20 and is
        // held at 0, as its line no longer exists.
        if (DebugMgr->DebugOptions->LogAutoScroll)
            FLines->ScrollIntoView(FLines->Last());
        else if (gone > 0)
            FLines->SetTopNode(FLines->Child(nullptr, static_cast<int>(std::max<int64_t>(topIndex - gone, 0))));
    }

    void BuildLocalMenu() {
        auto* menu = new TMenu("EventLogMenu", {}, this);
        menu->Add(DockActionList->Add({.Name = "ClearEventsCmd",
                                       .Caption = "&Clear Events",
                                       .Shortcut = "Ctrl+Shift+Del",
                                       .Execute = [] { DebugMgr->ClearLog(); },
                                       .Enabled = [] { return !DebugMgr->LogStringList().empty(); }}));
        menu->Add(DockActionList->Add({.Name = "SaveEventsCmd",
                                       .Caption = "&Save Events to File...",
                                       .Execute = [this] { SaveEvents(); },
                                       .Enabled = [] { return !DebugMgr->LogStringList().empty(); }}));
        menu->Add(DockActionList->Add({.Name = "CopyEventsCmd",
                                       .Caption = "C&opy",
                                       .Shortcut = "Ctrl+C",
                                       .Execute = [this] { SetClipboardText(FLines->SelectedText()); },
                                       .Enabled = [this] { return FLines->SelectedCount() > 0; }}));
        menu->AddSeparator();
        menu->Add(DockActionList->Add({.Name = "EventLogPropertiesCmd", .Caption = "&Properties...", .Execute = [] {
                                           // Static, so that its address stays valid after this
                                           // handler has returned, in case the options open only
                                           // later.
                                           static const bool waiter = false;
                                           CancelBackgroundCompileThen(
                                               [] { EnvironmentOptions().Edit("Debugger Options.Event Log"); },
                                               &waiter, true);
                                       }}));
        SetLocalMenu(menu);
    }

    void SaveEvents() {
        TFileDialog dialog{.Title = "Save Events to File",
                           .Filter = "Log files (*.log)|*.log|Text files (*.txt)|*.txt|Any file (*.*)|*.*",
                           .DefaultExt = "log"};
        // No name means that the dialog was cancelled, and nothing is written. The text is put
        // together only after the dialog closes, so lines logged while it was open are saved too.
        if (const auto fileName = dialog.Save())
            WriteFileAside(*fileName, Text());
    }

    TVirtualTree* FLines = new TVirtualTree("EventLogList");
    /// The log's count of dropped lines when the rows were last made.
    size_t FDropped = DebugMgr->LogLinesDropped();
};

TUnitWindow<TEventLogForm> Form;
std::optional<TObject> Listener;

TEventLogForm& EventLogForm() {
    return Form.Get();
}

/// View > Debug Windows > Event Log.
void AddViewMenuItem() {
    TAction* command = QuorvelIDE->GetActionList()->Add({.Name = "ViewEventLogCommand",
                                                         .Caption = "&Event Log",
                                                         .Category = "Debug",
                                                         .Hint = "View Event Log",
                                                         .Execute = [] { FocusWindow(EventLogForm()); }});
    // Without the menu service the command still stands in the IDE's action list, but has no item
    // in the menu.
    if (const auto windows = Service<IDebugWindowsMenu>())
        windows->GetDebugWindowsMenu().Add(command, "ViewEventLogItem");
}

}  // namespace

void InitEventLogView() {
    // Lets a saved desktop bring the window back by its section name; the function is called only
    // when the window is wanted.
    RegisterDesktopFormClass(SectionName, "FEventLogForm", [] { return &EventLogForm(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddViewMenuItem);
    // The window must not outlive the main form, so it goes with it, even before DoneEventLogView.
    MainFormDestroyed().Add(&*Listener, [] { Form.Reset(); });
}

void DoneEventLogView() {
    // The handlers and the desktop's way to the window go first, so that nothing can ask for it
    // again once it is reset.
    Listener.reset();
    UnregisterDesktopFormClass(SectionName);
    Form.Reset();
}

}  // namespace tavrin
