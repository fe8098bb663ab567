/*
 * Keeps the user's tools in one list, shows them as menu items after a marker action and runs them
 * with their output in the message view. LoadTransfer fills the list and builds the menu; an edit
 * made through EditTransferList ends in ListEdited, which rebuilds the menu and saves. A click
 * carries only a tool's name: ExecuteTransferItemName makes the saves that the tool's macros ask
 * for, then LaunchTransferItem looks the tool up again, expands the macros through
 * TIDETransferState and starts the process. A reader thread for each run hands on its lines, and
 * DoneTransfer ends the runs before it drops the list.
 */
#include "tavrin/workbench/tools/Transfer.h"

#include <QAction>
#include <QMenu>
#include <memory>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Settings.h"
#include "base/Threads.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Messages.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectOptions.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/utils/StringUtils.h"
#include "tavrin/workbench/tools/TranUtil.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr std::string_view Section = "Transfer";
constexpr int ToolHelpContext = 1163;
constexpr int LongestToken = 80;

// The key "Grep" gives "Transfer\Grep", a section below the one that holds "Order".
std::string ItemSection(std::string_view key) {
    return Concat({Section, "\\", key});
}

TTransferItem ReadItem(const TCustomIniFile& settings, std::string key) {
    // Built before the key is moved into the result: the braces below initialise from left to
    // right, so the later reads could no longer use the key.
    const std::string section = ItemSection(key);
    return {std::move(key), settings.ReadString(section, "Title"), settings.ReadString(section, "Path"),
            settings.ReadString(section, "WorkingDir"), settings.ReadString(section, "Params")};
}

// Only checks the line: there is no list to fill, no state to ask and nothing is executed. A
// positive result means a syntax error here just as in LaunchTransferItem.
bool Faulty(const TTransferItem& item) {
    return ValidateCommand(item.CommandLine, nullptr, false) > 0;
}

/// What the macros stand for in the IDE as it is now.
class TIDETransferState : public ITransferState {
public:
    // The column comes first, then the line.
    std::optional<std::pair<int, int>> Caret() override {
        const auto view = TopView();
        if (!view)
            return {};
        const TOTAEditPos position = view->GetCursorPos();
        return std::pair{position.Col, position.Line};
    }
    std::string CurrentToken() override {
        TEditView* page = FindTopEditView();
        if (!page)
            return {};
        const auto personalities = Service<IOTAPersonalityServices>();
        // Without the personality service the set stays empty, and so it may for a file's
        // personality; plain letters, digits and the underscore then decide where the token ends.
        const TCharSet chars =
            personalities ? IdentChars(personalities->GetFilePersonality(page->GetFileName())) : TCharSet();
        return GetEditorToken(page, LongestToken, chars.Empty() ? TCharSet("0-9A-Z_a-z") : chars, false, reNone);
    }
    std::string EditorFileName() override {
        const auto view = TopView();
        const auto buffer = view ? view->GetBuffer() : nullptr;
        return buffer ? buffer->GetFileName() : "";
    }
    // A project file "/work/Demo.proj" gives "Demo"; without an active project the name is empty.
    std::string ProjectName() override {
        const auto project = ActiveProject();
        return project ? ChangeFileExt(ExtractFileName(project->GetFileName()), "") : "";
    }
    std::string ExeName() override {
        const auto project = ActiveProject();
        const auto options = project ? project->GetProjectOptions() : nullptr;
        return options ? options->GetTargetName() : "";
    }
    // The host application of the debug parameters, with its root macros expanded. A project
    // without one, or with an empty one, answers with its own target instead.
    std::string HostName() override {
        if (const auto parameters = DebugParameters()) {
            if (const std::string host = parameters->GetHostApplication(); !host.empty())
                return ExpandRootMacro(host);
        }
        return ExeName();
    }
    std::string RunParams() override {
        const auto parameters = DebugParameters();
        return parameters ? parameters->GetRunParams() : "";
    }
    std::optional<std::string> Prompt(std::string_view prompt, std::string_view value) override {
        return InputQuery("Enter data", prompt, value);
    }
    // The saves that the tool asks for are on the disk before its line is read (SaveThen).
    bool Save() override { return true; }
    bool SaveAll() override { return true; }

private:
    // The helpers below ask the services anew at each call, so an answer fits the view or project
    // that is in front at that moment. Each gives null when its service or object is missing,
    // which the callers turn into an empty answer.
    static Ref<IOTAEditView> TopView() {
        const auto editors = Service<IOTAEditorServices>();
        return editors ? editors->GetTopView() : nullptr;
    }
    static Ref<IOTAProject> ActiveProject() {
        const auto modules = Service<IOTAModuleServices>();
        return modules ? modules->GetActiveProject() : nullptr;
    }
    static Ref<IDebugParamOptions> DebugParameters() {
        const auto project = Supports<ICustomProject>(ActiveProject());
        return project ? GetDebugParamOptionsFromProject(*project) : nullptr;
    }
};

/// The marker that the menu was last built after.
QPointer<QAction> LastMarker;
// Set by SetTransferItemEditor. While it is empty, LaunchTransferItem leaves a faulty tool without
// asking anything.
TTransferItemEditor ItemEditor;
std::unique_ptr<TTransferList> TheList;

/// The IDE's tools.
TTransferList& TransferList() {
    // Made at first use. DoneTransfer resets it, so a call after that would begin a new, empty
    // list.
    if (!TheList)
        TheList = std::make_unique<TTransferList>();
    return *TheList;
}

/// A name for a menu item of the title: its letters, then a number when the name is taken.
std::string ItemNameFor(std::string_view title, const QWidget* menu) {
    std::string name;
    // Only ASCII letters are kept: "&Word Count 2" becomes "WordCount", and a title such as "123"
    // leaves nothing and falls back to "Tool".
    for (const char c : title)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            name += c;
    if (name.empty())
        name = "Tool";
    std::string unique = name;
    // The bare name is tried first, then "WordCount1", "WordCount2" and so on until the menu has
    // no item of that name.
    for (int number = 1; FindMenuItem(menu, unique); ++number)
        unique = name + std::to_string(number);
    return unique;
}

// Everything that follows the marker in its menu is taken out and built again from the list, so a
// fixed menu item has to stand before the marker.
void BuildMenu() {
    QAction* marker = LastMarker;
    TMenu* menu = nullptr;
    // The marker may be shown in several places; the first TMenu among them is used. A marker that
    // is unset or already deleted gives no menu, and nothing is built.
    for (QObject* shown : marker ? marker->associatedObjects() : QList<QObject*>())
        if (!menu)
            menu = dynamic_cast<TMenu*>(shown);
    if (!menu)
        return;
    // This is a copy of the menu's actions, so removing some from the menu does not shift the
    // indexes. With the marker at 3 the loop starts at 4; if it were not found, the start would be
    // 0 and the loop would not run.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype index = actions.indexOf(marker) + 1; index > 0 && index < actions.size(); ++index) {
        menu->removeAction(actions[index]);
        // Only actions that belong to the menu are deleted; one owned elsewhere is just taken out
        // of it.
        if (actions[index]->parent() == menu)
            delete actions[index];
    }
    if (TransferList().Items().empty())
        return;
    // The separator stands after the marker too, so the next rebuild removes it with the tools. An
    // empty list gets none.
    auto* separator = NewSeparator(menu, "ToolsUserSeparator");
    menu->addAction(separator);
    for (const TTransferItem& item : TransferList().Items()) {
        const std::string name = item.Name();
        // The item keeps copies of the name and path, not a pointer into the list, whose entries
        // may move or go. A changed path therefore shows in the menu only after a rebuild; a tool
        // without a path is disabled.
        TAction* action = menu->Add({.Name = ItemNameFor(name, menu),
                                     .Caption = item.Title,
                                     .Execute = [name] { ExecuteTransferItemName(name); },
                                     .Enabled = [path = item.Path] { return !path.empty(); }});
        action->setProperty("HelpContext", ToolHelpContext);
    }
}

/// Rebuilds the items after the marker, or the one that was last given, and saves the list.
void ListEdited(QAction* marker) {
    // Null keeps the marker given earlier, so an edit that does not come from the menu's owner
    // still rebuilds the right menu.
    if (marker)
        LastMarker = marker;
    BuildMenu();
    TransferList().Save(AppIniFile());
}

/// A tool that runs, and the thread that reads what it writes. Ending it kills the tool and waits for the thread.
struct TToolRun {
    std::shared_ptr<TChildProcess> Child;
    // Declared after Child, so it is destroyed first and the process object is still there while
    // the thread ends.
    std::unique_ptr<TWorkerThread> Reader;

    ~TToolRun() {
        // Killing the tool ends its output, which lets the reader leave its loop. Without this,
        // destroying the reader would wait for as long as the tool cares to run.
        if (Reader && !Reader->Finished())
            Child->Kill();
    }
};

/// The tools started from the menu; those that have ended are let go when the next one starts.
std::vector<std::unique_ptr<TToolRun>>& ToolRuns() {
    static std::vector<std::unique_ptr<TToolRun>> runs;
    return runs;
}

/// Shows what the tool writes in a group of the message view named after it, as it comes.
void RunWithOutput(const std::string& title, const TToolLaunch& launch) {
    // Reader can be used without a test, because a run enters the list only at the end of this
    // function, when its reader is set.
    std::erase_if(ToolRuns(), [](const auto& run) { return run->Reader->Finished(); });
    // The process is started before anything else is touched: if this throws, the message group
    // keeps its old lines, no run is stored, and LaunchTransferItem reports the error.
    auto child =
        std::make_shared<TChildProcess>(TProcessOptions{.Arguments = launch.Arguments, .Directory = launch.Directory});
    const auto messages = Service<IOTAMessageServices>();
    if (messages) {
        // Emptied at the start, so that the group shows this run's output only.
        messages->ClearMessageGroup(messages->AddMessageGroup(title));
        messages->ShowMessageView(messages->GetGroup(title));
    }
    auto run = std::make_unique<TToolRun>();
    run->Child = child;
    // The thread holds its own share of the child and a copy of the title, and so depends on
    // nothing local to this function.
    run->Reader = std::make_unique<TWorkerThread>("Tool output", [child, title](TWorkerThread&) {
        // Called on the reader thread, so it only posts the line. The service and the group are
        // looked up when the posted call runs, as they may have changed since.
        auto show = [title](std::string line) {
            Post(nullptr, [title, line = std::move(line)] {
                if (const auto messages = Service<IOTAMessageServices>())
                    messages->AddTitleMessage(line, messages->GetGroup(title));
            });
        };
        // Output arrives in pieces that need not end at a line's end. After "ab\ncd" the line "ab"
        // is shown and "cd" stays here; a following "e\n" completes it to "cde".
        std::string pending;
        while (const std::optional<std::string> output = child->Read()) {
            pending += *output;
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                show(pending.substr(0, end));
        }
        // The last line may lack its line break and would otherwise be lost.
        if (!pending.empty())
            show(pending);
        // Asked for only after the output has ended, so the message about the code is posted after
        // the tool's own lines. A code of 0, or none at all, adds nothing.
        const std::optional<int> code = child->Wait();
        if (code && *code != 0)
            show(Format("%s ended with code %d", title, *code));
    });
    ToolRuns().push_back(std::move(run));
}

}  // namespace

// "&Grep" and "&grep" both give 'G'. "Save && Run" gives 0, as a doubled "&" is a literal one, and
// so does "Grep&", where nothing follows.
char AcceleratorOf(std::string_view title) {
    const size_t at = title.find('&');
    if (at == std::string_view::npos || at + 1 >= title.size() || title[at + 1] == '&')
        return 0;
    const char c = title[at + 1];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int TTransferList::Load(const TRegistryIniFile& settings) {
    FItems.clear();
    TStrings sections = settings.ReadSubSections(Section);
    // Each section found is removed from `sections`, so a key listed twice is read once. With
    // sections a, b and c, the order "b;x;a" gives b, a and then c: x has no section and is
    // skipped, and c follows as a section that the order does not name.
    for (const std::string& key : Split(settings.ReadString(Section, "Order"), ";")) {
        const auto found = std::ranges::find_if(sections, [&](const std::string& name) { return SameText(name, key); });
        if (key.empty() || found == sections.end())
            continue;
        // The key takes the section's own spelling, not that of the order, since the two are
        // matched without regard to case.
        FItems.push_back(ReadItem(settings, *found));
        sections.erase(found);
    }
    for (const std::string& key : sections)
        FItems.push_back(ReadItem(settings, key));
    // Settings of the older form: numbered values in the section itself.
    const int count = settings.ReadInteger(Section, "Count", 0);
    // A count of 2 reads "Title0" and "Title1" with their companions. A title that is in the list
    // already is skipped, so a tool stored in both forms appears once.
    for (int index = 0; index < count; ++index) {
        const std::string number = std::to_string(index), title = settings.ReadString(Section, "Title" + number);
        if (std::ranges::any_of(FItems, [&](const TTransferItem& item) { return item.Title == title; }))
            continue;
        TTransferItem item{"", title, settings.ReadString(Section, "Path" + number),
                           settings.ReadString(Section, "WorkingDir" + number),
                           settings.ReadString(Section, "Params" + number)};
        // The key is made while the tools read so far are in the list, so it differs from theirs.
        item.Key = UniqueKey(item.Title);
        FItems.push_back(std::move(item));
    }
    return static_cast<int>(std::ranges::count_if(FItems, Faulty));
}

void TTransferList::Save(TCustomIniFile& settings) const {
    // Clears the section's values, the numbered ones of the older form included, so that the next
    // Load does not meet them again.
    settings.EraseSection(Section);
    TStrings keys;
    for (const TTransferItem& item : FItems) {
        const std::string section = ItemSection(item.Key);
        settings.WriteString(section, "Title", item.Title);
        settings.WriteString(section, "Path", item.Path);
        settings.WriteString(section, "WorkingDir", item.WorkingDir);
        settings.WriteString(section, "Params", item.CommandLine);
        keys.push_back(item.Key);
    }
    // Load splits this at ";", which is why UniqueKey keeps that character out of the keys.
    settings.WriteString(Section, "Order", Join(keys, ";"));
    settings.UpdateFileAside();
}

const TTransferItem* TTransferList::Find(std::string_view name) const {
    const std::string wanted = StripHotkey(name);
    const auto found = std::ranges::find_if(FItems, [&](const TTransferItem& item) { return item.Name() == wanted; });
    // The pointer leads into the vector and holds only until the list is changed.
    return found == FItems.end() ? nullptr : &*found;
}

std::string TTransferList::UniqueKey(std::string_view title, const TTransferItem* except) const {
    std::string base = StripHotkey(title);
    // Both would break the list of keys or the section's path.
    std::ranges::replace(base, ';', '_');
    std::ranges::replace(base, '\\', '_');
    if (base.empty())
        base = "Tool";
    // Keys are compared without regard to case, as Load matches them. `except` is recognised by
    // its address, so it must point to the entry in the list; a copy of it would find its own key
    // taken.
    auto taken = [&](const std::string& key) {
        return std::ranges::any_of(
            FItems, [&](const TTransferItem& item) { return &item != except && SameText(item.Key, key); });
    };
    std::string key = base;
    // With "Grep" and "grep (2)" taken, the title "&Grep" gets the key "Grep (3)".
    for (int number = 2; taken(key); ++number)
        key = Format("%s (%d)", base, number);
    return key;
}

bool TTransferList::TitleTaken(std::string_view title, const TTransferItem* except) const {
    // Compared with case, as Find does: the menu runs a tool by this name, and of two equal names
    // Find would reach only the first.
    const std::string name = StripHotkey(title);
    return std::ranges::any_of(FItems,
                               [&](const TTransferItem& item) { return &item != except && item.Name() == name; });
}

bool TTransferList::AcceleratorConflicts(const TTransferItem& item) const {
    // A title without an accelerator conflicts with nothing. The tool itself is told apart by its
    // address, so a copy of an entry conflicts with that entry.
    const char accelerator = AcceleratorOf(item.Title);
    return accelerator && std::ranges::any_of(FItems, [&](const TTransferItem& other) {
               return &other != &item && AcceleratorOf(other.Title) == accelerator;
           });
}

void LoadTransfer(QAction* marker) {
    LastMarker = marker;
    const int faulty = TransferList().Load(AppIniFile());
    // The menu is complete before the message is shown. Tools with faulty lines are in it too;
    // running one leads to the offer to edit it.
    BuildMenu();
    if (faulty > 0)
        MessageDlg(Format("%d transfer item(s) contain syntax errors.", faulty), TMsgDlgType::Information);
}

void EditTransferList(const std::function<void(TTransferList& list)>& edit, QAction* marker) {
    edit(TransferList());
    ListEdited(marker);
}

void SetTransferItemEditor(TTransferItemEditor editor) {
    ItemEditor = std::move(editor);
}

void ListTransfer(TStrings& names) {
    names.clear();
    for (const TTransferItem& item : TransferList().Items())
        names.push_back(item.Name());
}

bool TransferItemExists(std::string_view name) {
    return TransferList().Find(name) != nullptr;
}

// `launch` is filled step by step, so after a result other than CommandValid it may be half done
// and is not to be used.
int PrepareTool(const TTransferItem& item, ITransferState* state, TToolLaunch& launch, bool execute) {
    const std::string program = StripQuotes(ExpandRootMacro(item.Path));
    const std::string found = FindProgram(program);
    // A program that is not found stays as written, so that the message about a failed start can
    // still name it.
    launch.Arguments = {found.empty() ? program : found};
    if (!item.CommandLine.empty()) {
        TStrings parameters;
        if (const int result = ValidateCommand(item.CommandLine, &parameters, execute, state); result != CommandValid)
            return result;
        launch.Arguments.insert(launch.Arguments.end(), parameters.begin(), parameters.end());
    }
    // The folder may name the edited file's, as in $PATH($EDNAME): one value, never split.
    TStrings directory;
    if (const int result = ValidateCommand(ExpandRootMacro(item.WorkingDir), &directory, execute, state);
        result != CommandValid)
        return result;
    // The parts are put together again with a blank: "/my work", read as two parts, is one folder
    // once more.
    launch.Directory = Join(directory, " ");
    // "/work/src/" becomes "/work/src", while the root "/" is kept by the test of the size.
    while (launch.Directory.size() > 1 && launch.Directory.back() == '/')
        launch.Directory.pop_back();
    return CommandValid;
}

namespace {

/// Makes the saves that a tool asks for as File > Save and File > Save All make them, the window going on meanwhile,
/// and runs `then` once their files are on the disk. Nothing runs when the user cancels a save, nor when one fails,
/// which is shown as those commands show it.
void SaveThen(const TWantedSaves& wanted, std::function<void()> then) {
    // The active document matters only when it alone is wanted, since saving all covers it. When
    // no save is wanted, or there is no document to save, `then` runs at once, before this
    // returns.
    TDocModule* document = wanted.Current && !wanted.All ? ActiveModule() : nullptr;
    if (!wanted.All && !document)
        return then();
    auto onTheDisk = [then = std::move(then)] {
        WhenSavesHaveReachedTheDisk([then](bool saved) {
            if (saved)
                then();
        });
    };
    // An undo going on in parts ends between the window's turns first, and the save writes the text it leaves.
    if (wanted.All)
        return AfterEveryPendingEdit([onTheDisk] {
            if (SaveModifiedModules())
                onTheDisk();
        });
    // Held weakly, because the document may be closed before its pending edits have ended.
    document->AfterPendingEdits([document = TWeak<TDocModule>(document), onTheDisk] {
        if (!document)
            return;
        // This may run later still, after a build has been stopped, and so it tests the document
        // again.
        auto save = [document, onTheDisk] {
            if (document && document->Save(false, true))
                onTheDisk();
        };
        // A name still to be asked for stops a running build first, as File > Save does.
        static const bool waiter = false;
        if (document->IsUnnamed)
            return CancelBackgroundCompileThen(std::move(save), &waiter, true);
        save();
    });
}

/// Runs the tool, once what it saves is on the disk.
void LaunchTransferItem(std::string_view name) {
    // Looked up by name again, because the list may have changed while the saves were going on.
    const TTransferItem* item = TransferList().Find(name);
    if (!item)
        return;
    TIDETransferState state;
    TToolLaunch launch;
    const int result = PrepareTool(*item, &state, launch, true);
    // These two results end the run without a message and are tested first, so that neither is
    // taken for a syntax error.
    if (result == CommandAbandoned || result == CommandDebuggerSetup)
        return;
    if (result > 0) {
        if (ItemEditor && Confirm(
                Format("The %s transfer macro contains syntax errors. Would you like to edit it now?", item->Title))) {
            // The dialog works on a copy, so cancelling it leaves the entry as it was. Accepted
            // changes overwrite the entry in place, which keeps its position in the menu.
            TTransferItem edited = *item;
            if (ItemEditor(TransferList(), edited)) {
                *const_cast<TTransferItem*>(item) = std::move(edited);
                ListEdited(nullptr);
            }
        }
        // The tool does not start after an edit; the user runs it again from the rebuilt menu.
        return;
    }
    // An empty folder is allowed and goes to the process as it is.
    if (!launch.Directory.empty() && !DirectoryExists(launch.Directory)) {
        MessageDlg(Format("Working directory (%s) does not exist.", launch.Directory), TMsgDlgType::Error);
        return;
    }
    try {
        RunWithOutput(item->Name(), launch);
    } catch (const EOSError& error) {
        MessageDlg(Format("Unable to execute '%s' (Error %d)", Join(launch.Arguments, " "), error.ErrorCode()),
                   TMsgDlgType::Error);
    }
}

}  // namespace

void ExecuteTransferItemName(std::string_view name) {
    // This lookup only serves to learn which saves the parameters and the folder ask for. The name
    // is copied for the later launch, as the caller's text need not live that long.
    const TTransferItem* item = TransferList().Find(name);
    if (!item)
        return;
    // The tool reads its files from the disk: it starts once they are there, and its line is read then, with the
    // names that the saves gave.
    SaveThen(WantedSaves(item->CommandLine) | WantedSaves(ExpandRootMacro(item->WorkingDir)),
             [name = std::string(name)] { LaunchTransferItem(name); });
}

void InitTransfer() {}

void DoneTransfer() {
    // No tool outlives the IDE, nor a thread that reads one.
    ToolRuns().clear();
    // By now the readers have ended, since clearing the runs waits for them.
    LastMarker = nullptr;
    ItemEditor = nullptr;
    // Nothing is saved here, because ListEdited saves at each edit.
    TheList.reset();
}

}  // namespace tavrin
