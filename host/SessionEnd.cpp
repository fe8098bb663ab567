#include "host/SessionEnd.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "base/DesignHooks.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/TextDiff.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"
#include "controls/InspListBox.h"
#include "host/MainForm.h"
#include "host/RecoveryWatch.h"
#include "host/RecoveryWatchRestore.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/files/Recovery.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/workbench/differences/DiffView.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/DesktopWindows.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace host {
namespace {

using namespace tavrin;

constexpr int EndingSignals[] = {SIGTERM, SIGHUP};

/// The signal handler only writes the signal's number here, for the main thread, and to the watcher's pipe.
int SignalPipe[2] = {-1, -1}, WatcherPipe[2] = {-1, -1};

/// How long the main thread has to take up an ending signal before the watcher ends the process without it.
constexpr TMilliseconds ServeLimit(5000);
/// The watcher's pipe carries this when the guard goes.
constexpr char StopWatching = 0;
/// And this where the X server went, which sends no signal: no signal has this number.
constexpr char DisplayLost = 0x7f;

TSignal SignalServed;
TRecoveryWatch* LiveRecovery = nullptr;

/// The search for the copies that earlier sessions left: it compares each copy with its file, which for a large unit
/// takes as long as reading both, so it runs aside and the offer shows when its answer comes.
struct TRecoverySearch : virtual TObject {
    std::unique_ptr<TKeptJob> Job;
    /// From the search's start until its answer has been taken up.
    bool Pending = false;
};
TRecoverySearch* LiveSearch = nullptr;

void NoteSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    std::ignore = write(SignalPipe[1], &number, 1);
    std::ignore = write(WatcherPipe[1], &number, 1);
    errno = saved;
}

/// The design library builds under way are killed, and none starts any more. Safe on any thread: it only raises a
/// flag that the builds' own threads watch.
void StopDesignLibraryBuilds() {
    if (const auto stopBuilds = design::DesignHooks().StopLibraryBuilds.load())
        stopBuilds();
}

/// A main thread that does not answer (a component's setter that loops for ever) cannot write anything: the process
/// ends as the signal asked, with the recovery copies of the last snapshot.
void WatchForAStuckMainThread() {
    NameCurrentThread("session watcher");
    for (;;) {
        char number = StopWatching;
        if (TEMP_FAILURE_RETRY(read(WatcherPipe[0], &number, 1)) != 1 || number == StopWatching)
            return;
        // Stopped here, a build does not run on for as long as the main thread is busy elsewhere (a form that
        // opens). Its end, which may reach the main thread before the signal does, tells of a stopped build, which
        // nobody is shown; the recovery copies are written when the main thread takes the signal up, or are as the
        // last snapshot left them when it does not.
        StopDesignLibraryBuilds();
        if (SignalServed.Wait(ServeLimit))
            continue;
        const char* name = sigabbrev_np(number);
        std::string note = Format(
            "orvo: the IDE did not answer %s within five seconds and ends; the recovery copies are as the last "
            "snapshot left them\n",
            number == DisplayLost ? std::string("the loss of its display") : "SIG" + std::string(name ? name : "TERM"));
        // The stall may lie in a design package's component: say which one holds the main thread.
        char stalled[512];
        if (const auto stalledCall = design::DesignHooks().StalledCall.load();
            stalledCall && stalledCall(stalled, sizeof stalled, ServeLimit) > 0)
            note += "orvo: " + std::string(stalled) + "\n";
        std::ignore = write(STDERR_FILENO, note.data(), note.size());
        // Where the display went, with the status that Qt ends with then.
        _exit(number == DisplayLost ? 1 : 128 + number);
    }
}

/// The X server goes with the desktop session, also at a logout that the IDE did not answer because its main thread
/// was held elsewhere. Qt notices only on the main thread, so an IDE whose main thread no longer comes back would stay
/// without a display, holding the copies that the next start is to offer: the connection's hang-up, which this thread
/// waits for, hands the end to the watcher of a stuck main thread. Qt ends the process itself where the main thread
/// answers.
void WatchTheDisplay(int connection, int stop) {
    NameCurrentThread("display watcher");
    pollfd watched[] = {{.fd = connection, .events = 0, .revents = 0}, {.fd = stop, .events = POLLIN, .revents = 0}};
    if (TEMP_FAILURE_RETRY(poll(watched, std::size(watched), -1)) <= 0 || watched[1].revents != 0)
        return;
    if ((watched[0].revents & (POLLHUP | POLLERR)) != 0)
        std::ignore = write(WatcherPipe[1], &DisplayLost, 1);
}

/// Ends the dialog as OK would, asking nothing: a box that a refused value or a question opens meanwhile is
/// answered as Escape would answer it. Answers whether it closed.
bool AcceptUnasked(TDialog& dialog) {
    const QPointer<TDialog> target(&dialog);
    const QMetaObject::Connection answering =
        Connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &dialog, [target] {
            if (auto* box = dynamic_cast<QDialog*>(QApplication::activeModalWidget()); box && box != target)
                box->reject();
        });
    dialog.EndModal(Ok);
    QObject::disconnect(answering);
    return target && !target->isVisible();
}

/// Cancels the dialogs that are open, but ends those that keep what they hold as OK would; answers whether one did,
/// as its caller has yet to do what OK asks once its loop has returned.
bool CloseModalDialogs() {
    bool accepted = false;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = dynamic_cast<QDialog*>(modal);
        if (!dialog)
            break;
        if (auto* keeping = dynamic_cast<TDialog*>(dialog);
            keeping && keeping->KeepsAtSessionEnd && AcceptUnasked(*keeping)) {
            accepted = true;
            continue;
        }
        dialog->reject();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    return accepted;
}

void CloseMainWindow(TMainForm& form, bool dialogsAccepted) {
    // What the dialogs ended as OK changed is in the copies with the rest.
    if (dialogsAccepted)
        WriteRecoveryCopies();
    Guarded([&form] { form.close(); });
    // A window that waits for a build to stop closes once it has.
    if (form.isVisible() && !tavrin::CompileThreadAwaited(&form))
        Application().exit();
}

/// Whether the windows may close now: not while the signal came into a wait for a design library that is being
/// stopped, since the document that was being opened there would be freed under its opener, nor before the callers
/// of the dialogs that ended as OK have done what it asks.
bool MayCloseNow(bool dialogsAccepted) {
    if (QThread::currentThread()->loopLevel() <= 1)
        return true;
    const auto buildsRunning = design::DesignHooks().LibraryBuildsRunning.load();
    return !dialogsAccepted && (!buildsRunning || !buildsRunning());
}

/// The windows close once the dialogs that were open have ended, and the wait for a design library, whose build was
/// stopped, has returned to the loop that it was called from.
void CloseWhenUnwound(TMainForm& form, bool dialogsAccepted) {
    if (MayCloseNow(dialogsAccepted)) {
        // A dialog's own event loop ends only once this call has returned.
        Post(nullptr, [&form, dialogsAccepted] { CloseMainWindow(form, dialogsAccepted); });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = Connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &form,
                          [&form, connection, dialogsAccepted] {
                              if (!MayCloseNow(dialogsAccepted))
                                  return;
                              QObject::disconnect(*connection);
                              CloseMainWindow(form, dialogsAccepted);
                          });
}

/// What the user is typing into a field that takes its text as the field is left, such as a caption in the Menu
/// Designer, is taken as leaving it would take it, so that the copies hold it: the dialogs that close unasked next
/// would let it go. A row of the Object Inspector or of the project's options stores its text only a turn after it
/// is left, when nothing would be there to take it, and not at all when another program's window took the focus:
/// each that holds typed text stores it here, and a value that a row refuses is let go without a word, as nobody is
/// there to answer one.
void TakeWhatIsBeingTyped() {
    std::vector<QPointer<TInspListBox>> lists;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* rows = dynamic_cast<TInspListBox*>(widget))
            lists.emplace_back(rows);
    // Storing one value may remake the rows of another list.
    for (const QPointer<TInspListBox>& rows : lists)
        if (rows && rows->isVisible() && rows->EditModified())
            Guarded([&rows] { rows->SetPropValue(false); });
    if (QWidget* focused = QApplication::focusWidget())
        Guarded([focused] { focused->clearFocus(); });
}

/// Questions about debug sessions and unsaved files are answered unasked from here on.
void EndSession(TMainForm& form) {
    static bool ending = false;
    if (std::exchange(ending, true))
        return;
    SignalServed.Set();
    // A design library that is being built would hold up the end by seconds, for nothing that will be designed.
    StopDesignLibraryBuilds();
    TakeWhatIsBeingTyped();
    WriteRecoveryCopies();
    SessionEnding = true;
    CloseWhenUnwound(form, CloseModalDialogs());
}

/// Qt says this on the main thread just before it ends the process with exit() where its connection to the X server
/// is lost, as when the server goes with the session: no signal comes, and the main thread never returns to its loop.
constexpr QLatin1String ConnectionLost("The X11 connection broke");

QtMessageHandler OtherMessages = nullptr;

/// Qt's messages go on as before; the one of the lost connection is the last moment at which the copies can be
/// brought up to date with what was typed since the last snapshot. The windows, which nobody sees any more, are left
/// as they are.
void HearQt(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (OtherMessages)
        OtherMessages(type, context, message);
    if (type != QtWarningMsg || !message.startsWith(ConnectionLost) || !IsMainThread() || !LiveRecovery ||
        std::exchange(SessionEnding, true))
        return;
    SignalServed.Set();
    try {
        LiveRecovery->Flush();
    } catch (const std::exception& error) {
        const std::string note =
            Format("orvo: the recovery copies could not be brought up to date: %s\n", error.what());
        std::ignore = write(STDERR_FILENO, note.data(), note.size());
    }
}

/// How the list tells the other kinds from text.
constexpr const char* KindNames[] = {
    "", "form, ", "project options, ", "project resources, ", "project group, ", "breakpoints and watches, "};

/// The section of the copy of a desktop file's debugger state that holds the bookmarks; the desktop file itself keeps
/// them in each view's section.
constexpr std::string_view BookmarksSection = "Bookmarks";

/// The sections of a desktop file that the copy of its breakpoints and watches holds, as lines.
std::string DebugSections(std::string_view desktop, const TMemIniFile& copy) {
    TMemIniFile whole, sections;
    whole.SetText(desktop);
    for (const std::string& section : copy.ReadSections())
        for (const std::string& name : whole.ReadSection(section))
            sections.WriteString(section, name, whole.ReadString(section, name, ""));
    return sections.Text();
}

/// What a copy of the breakpoints, watches and bookmarks stands for: its bookmarks alone where its breakpoints and
/// watches are as the desktop file keeps them, and those where it has no bookmarks.
std::string DebugKindName(const TRecoveryCopy& copy) {
    TMemIniFile kept;
    kept.SetText(ReadFile(copy.Copy));
    const bool bookmarks = !kept.ReadSection(BookmarksSection).empty();
    kept.EraseSection(BookmarksSection);
    const bool debugger = !FileExists(copy.Original) || DebugSections(ReadFile(copy.Original), kept) != kept.Text();
    if (debugger && bookmarks)
        return "breakpoints, watches and bookmarks, ";
    return bookmarks && !debugger ? "bookmarks, " : "breakpoints and watches, ";
}

/// How the list names the kind of a copy.
std::string KindName(const TRecoveryCopy& copy) {
    if (copy.Kind == TRecoveryKind::Debug)
        try {
            return DebugKindName(copy);
        } catch (const std::exception&) {
            // A copy that cannot be read says so when it is opened or compared.
        }
    return KindNames[static_cast<int>(copy.Kind)];
}

/// A resource file as lines that show what differs: each resource by type and name, with its size and a checksum.
std::string ResourceListing(std::string bytes) {
    if (bytes.empty())
        return {};
    TResFile file;
    TMemoryStream stream(std::move(bytes));
    file.LoadFromStream(stream);
    std::string lines;
    for (int index = 0; index < file.GetCount(); ++index) {
        const TResEntry& entry = file.GetEntries(index);
        uint32_t sum = 2166136261u;  // FNV-1a
        for (const unsigned char byte : entry.Data())
            sum = (sum ^ byte) * 16777619u;
        lines += Format("type %s, name %s: %d bytes, checksum %s\n", entry.ResType().ToString(),
                        entry.Name().ToString(), entry.Data().size(), IntToHex(sum, 8));
    }
    return lines;
}

/// What the copy holds that its file does not, as the lines that differ, or a note that they are alike. It reads both
/// files whole: for a large unit, as long as that takes.
std::string RecoveryDifferences(const TRecoveryCopy& copy) {
    std::string saved = FileExists(copy.Original) ? ReadFile(copy.Original) : "", kept = ReadFile(copy.Copy);
    // A resource file shows as the list of its resources.
    if (copy.Kind == TRecoveryKind::Resources) {
        saved = ResourceListing(std::move(saved));
        kept = ResourceListing(std::move(kept));
    }
    // Of the desktop file, what the copy stands for.
    if (copy.Kind == TRecoveryKind::Debug) {
        TMemIniFile state;
        state.SetText(kept);
        saved = DebugSections(saved, state);
        kept = state.Text();
    }
    // A form shows as text, as View as Text shows it.
    if (copy.Kind == TRecoveryKind::Form) {
        kept = AdjustLineBreaks(ObjectBinaryToText(kept), "\n");
        if (TestStreamFormat(saved) == TStreamOriginalFormat::Binary)
            saved = ObjectBinaryToText(saved);
        saved = AdjustLineBreaks(saved, "\n");
    }
    // A byte order mark is no line of text, and the copy of a project's file, made from its tree in memory, has
    // none where the file that the IDE wrote begins with one.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    for (std::string* side : {&saved, &kept})
        if (side->starts_with(ByteOrderMark))
            side->erase(0, ByteOrderMark.size());
    std::string differences = UnifiedDiff(copy.Original, saved, copy.Copy, kept);
    return differences.empty() ? "The recovery copy is the same as the saved file." : differences;
}

/// The copy beside its file. Both are read and compared aside, the dialog saying so meanwhile, and the lines that
/// differ fill the memo in turns once they are known: a large unit holds up nothing.
class TCompareDialog : public TDialog {
public:
    TCompareDialog(const TRecoveryCopy& copy) : TDialog("Compare Recovery Copy") {
        auto* comparing = Note("ComparingLabel", "Comparing...");
        auto* text = Memo("DifferencesMemo");
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        SetBody(Column{comparing, Stretch(text), Buttons(TModalResult::Close)});
        resize(800, 500);
        RunAside([dialog = QPointer(this), text, comparing, copy] {
            QString differences;
            std::string failure;
            try {
                differences = ToQt(RecoveryDifferences(copy));
            } catch (const std::exception& error) {
                failure = error.what();
            }
            Post(nullptr, [dialog, text, comparing, differences = std::move(differences),
                           failure = std::move(failure)]() mutable {
                if (!dialog)
                    return;
                // A copy or a file that cannot be read says why, and leaves the memo empty.
                if (!failure.empty()) {
                    comparing->hide();
                    throw Exception(failure);
                }
                FillPanesInTurns(
                    dialog, {{text, std::move(differences), {}}}, [] { return true; },
                    [comparing] { comparing->hide(); });
            });
        });
    }
};

/// The copies still on offer: those that the bar and its dialog have neither opened nor discarded.
using TPendingCopies = std::vector<TRecoveryCopy>;

/// What hears how the copies of a set that was opened ended: those that came back into their editors are no longer on
/// offer.
using TCameBack = std::function<void(const std::vector<TRecoveryCopy>& set, std::vector<TRecoveryCopy> back)>;

class TRecoveryDialog : public TDialog {
public:
    TRecoveryDialog(TPendingCopies& copies, TStrings& opening, TCameBack cameBack)
        : TDialog("Recover Unsaved Edits"), FCopies(copies), FOpening(opening), FCameBack(std::move(cameBack)) {
        FList = ListBox("RecoveryList");
        for (const auto& copy : FCopies)
            FList->addItem(ToQt(Format("%s  (%s%s)", copy.Original, KindName(copy), FormatUserDateTime(copy.Written))));
        FList->setCurrentRow(0);
        SetBody(Column{"These edits had not been saved when the IDE was ended:", Stretch(FList),
                       Buttons(TModalResult::Close,
                               {Button("OpenButton", "&Open", [this] { Act(&TRecoveryDialog::Open); }),
                                Button("CompareButton", "&Compare", [this] { Act(&TRecoveryDialog::Compare); }),
                                Button("DiscardButton", "&Discard", [this] { Act(&TRecoveryDialog::Discard); })})});
        resize(700, 300);
    }

    /// Takes the copy out of the list.
    void Forget(const TRecoveryCopy& copy) {
        const auto found = std::ranges::find(FCopies, copy.Copy, &TRecoveryCopy::Copy);
        if (found == FCopies.end())
            return;
        const int row = static_cast<int>(found - FCopies.begin());
        delete FList->takeItem(row);
        FCopies.erase(found);
        if (FCopies.empty())
            EndModal(TModalResult::Close);
    }

private:
    void Act(void (TRecoveryDialog::*action)(const TRecoveryCopy&)) {
        const int row = FList->currentRow();
        if (row < 0 || row >= static_cast<int>(FCopies.size()))
            return;
        // A copy of its own: the action takes it out of the list that it is in.
        const TRecoveryCopy copy = FCopies[row];
        Guarded([&] { (this->*action)(copy); });
    }

    /// The edits come back in the original's editor, unsaved, with those of their set: a unit with its form and
    /// the options of its project. An original that is gone comes back in its place. A form comes back once the
    /// design library is ready, and the list shows its copy until then. What came back is no longer on offer, and
    /// what did not stays, told of: opened again, the set brings back no copy over the edits made since. The copies
    /// go from the disk once this session's own hold the edits: a kill before that offers them again.
    void Open(const TRecoveryCopy& copy) {
        std::vector<TRecoveryCopy> set;
        for (const TRecoveryCopy& member : FCopies)
            if ((member.Copy == copy.Copy || (!copy.Manifest.empty() && member.Manifest == copy.Manifest)) &&
                std::ranges::find(FOpening, member.Copy) == FOpening.end())
                set.push_back(member);
        if (set.empty())
            return;
        for (const TRecoveryCopy& member : set)
            FOpening.push_back(member.Copy);
        try {
            RestoreRecoveryCopies(
                set, [set, cameBack = FCameBack](std::vector<TRecoveryCopy> back, std::exception_ptr failure) {
                    cameBack(set, std::move(back));
                    // Told once the form's opening, which may be what ended last, is over.
                    if (failure)
                        Post(nullptr, [failure] { std::rethrow_exception(failure); });
                });
        } catch (...) {
            // Stopped at once, as out of memory: the whole set stays on offer, to be opened again.
            FCameBack(set, {});
            throw;
        }
    }

    void Compare(const TRecoveryCopy& copy) { TCompareDialog(copy).ShowModal(); }

    void Discard(const TRecoveryCopy& copy) {
        DiscardRecoveryCopy(copy);
        Forget(copy);
    }

    TPendingCopies& FCopies;
    /// The copies on their way back, which a second Open leaves alone.
    TStrings& FOpening;
    TCameBack FCameBack;
    QListWidget* FList;
};

/// Across the main window, above its work area, while copies that an earlier session left are on offer: it holds up
/// nothing, and the user opens the list of them, or discards them all, when it suits. It goes once none is left.
class TRecoveryBar : public TFrame {
public:
    /// `missing` are the copies whose files were gone from the recovery folder: the bar tells which, and offers the
    /// rest of their sets; with nothing else to offer, it only tells, until it is closed.
    TRecoveryBar(TPendingCopies copies, const std::vector<TRecoveryCopy>& missing) : FCopies(std::move(copies)) {
        SetComponentName(this, "RecoveryBar");
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        auto* note = Note("RecoveryNote", NoteText(missing));
        note->setForegroundRole(QPalette::ToolTipText);
        note->setWordWrap(true);
        if (FCopies.empty()) {
            auto* close = Button("RecoveryCloseButton", "Close", [this] {
                hide();
                deleteLater();
            });
            close->setFocusPolicy(Qt::TabFocus);
            SetBody(Row{Stretch(note), close}, TMargins::Usual);
            return;
        }
        auto* show = Button("RecoveryShowButton", "Recover...", [this] { Show(); });
        auto* discard = Button("RecoveryDiscardAllButton", "Discard All", [this] { DiscardAll(); });
        // A click leaves the focus in the editor that has it; Tab still reaches the buttons.
        for (QPushButton* button : {show, discard})
            button->setFocusPolicy(Qt::TabFocus);
        SetBody(Row{Stretch(note), show, discard}, TMargins::Usual);
    }

private:
    void Show() {
        TRecoveryDialog dialog(
            FCopies, FOpening,
            [bar = QPointer(this)](const std::vector<TRecoveryCopy>& set, std::vector<TRecoveryCopy> back) {
                if (bar)
                    bar->CameBack(set, back);
                if (!back.empty())
                    Post(nullptr, [back = std::move(back)]() mutable {
                        if (LiveRecovery)
                            LiveRecovery->Replaces(std::move(back));
                        else
                            DiscardRecoveryCopies(back);
                    });
            });
        FDialog = &dialog;
        dialog.ShowModal();
        FDialog = nullptr;
        GoneIfNoneLeft();
    }

    /// The copies are back in their editors, whether or not the list that opened them still shows; the others of
    /// their set, which failed, stay on offer.
    void CameBack(const std::vector<TRecoveryCopy>& set, const std::vector<TRecoveryCopy>& back) {
        for (const TRecoveryCopy& copy : back)
            if (FDialog)
                FDialog->Forget(copy);
            else
                std::erase_if(FCopies, [&](const TRecoveryCopy& pending) { return pending.Copy == copy.Copy; });
        std::erase_if(FOpening, [&](const std::string& opening) {
            return std::ranges::find(set, opening, &TRecoveryCopy::Copy) != set.end();
        });
        if (!FDialog)
            GoneIfNoneLeft();
    }

    void DiscardAll() {
        if (!Confirm("Discard every edit that was not saved when the IDE was last ended? It cannot be recovered "
                     "afterwards."))
            return;
        // The copies that could not be deleted stay on offer.
        std::vector<TRecoveryCopy> kept;
        Guarded([&] { DiscardRecoveryCopies(FCopies, &kept); });
        FCopies.assign(kept.begin(), kept.end());
        GoneIfNoneLeft();
    }

    std::string NoteText(const std::vector<TRecoveryCopy>& missing) const {
        constexpr std::string_view offered = "Edits that were not saved when the IDE was last ended can be recovered.";
        if (missing.empty())
            return std::string(offered);
        // "form /home/me/unit1.lfm", "/home/me/unit1.pas".
        TStrings names;
        for (const TRecoveryCopy& copy : missing) {
            std::string_view kind = KindNames[static_cast<int>(copy.Kind)];
            kind.remove_suffix(std::min<size_t>(kind.size(), 2));
            names.push_back(kind.empty() ? copy.Original : Concat({kind, " ", copy.Original}));
        }
        const std::string lost = Format(names.size() == 1 ? "The recovery copy of %s is missing from the recovery "
                                                            "folder: its edits cannot be recovered."
                                                          : "The recovery copies of %s are missing from the recovery "
                                                            "folder: their edits cannot be recovered.",
                                        Join(names, ", "));
        return FCopies.empty() ? lost : Concat({offered, " ", lost});
    }

    void GoneIfNoneLeft() {
        if (!FCopies.empty())
            return;
        hide();
        deleteLater();
    }

    TPendingCopies FCopies;
    TStrings FOpening;
    TRecoveryDialog* FDialog = nullptr;
};

}  // namespace

struct TSessionGuard::TState {
    std::unique_ptr<QSocketNotifier> Notifier;
    struct sigaction Previous[std::size(EndingSignals)]{};
    struct sigaction PreviousOverLimit{};
    TRecoveryWatch Recovery;
    TRecoverySearch Search;
    std::thread Watcher;
    /// Its pipe, written when the guard goes, ends it.
    std::thread DisplayWatcher;
    int DisplayStop[2] = {-1, -1};
    std::unique_ptr<TLostWindowWatch> LostWindow;
};

TSessionGuard::TSessionGuard(TMainForm& form) : FState(std::make_unique<TState>()) {
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(WatcherPipe, O_CLOEXEC) != 0 ||
        fcntl(WatcherPipe[1], F_SETFL, O_NONBLOCK) != 0)
        throw EOSError("Cannot watch for the end of the session", errno);
    LiveRecovery = &FState->Recovery;
    LiveSearch = &FState->Search;
    OtherMessages = qInstallMessageHandler(HearQt);
    design::DesignHooks().ChangeBeginning = []() noexcept {
        if (LiveRecovery)
            Guarded([] { LiveRecovery->CatchUp(); });
    };
    design::DesignHooks().ComponentCodeBeginning = []() noexcept {
        if (LiveRecovery && IsMainThread())
            Guarded([] { LiveRecovery->CatchUpTyping(); });
    };
    FState->Watcher = std::thread(WatchForAStuckMainThread);
    FState->Notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    Connect(FState->Notifier.get(), &QSocketNotifier::activated, FState->Notifier.get(), [&form] {
        char numbers[16];
        while (read(SignalPipe[0], numbers, sizeof numbers) > 0) {
        }
        EndSession(form);
    });
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t index = 0; index < std::size(EndingSignals); ++index)
        sigaction(EndingSignals[index], &action, &FState->Previous[index]);
    // A file that would grow past the size limit of the process fails to be written, as on a full disk, and the save
    // or copy that wrote it says so, where the signal ended the IDE with everything unsaved. A handler, unlike an
    // ignored signal, is not handed on to the programs that the IDE starts.
    struct sigaction overLimit{};
    overLimit.sa_handler = [](int) {};
    overLimit.sa_flags = SA_RESTART;
    sigemptyset(&overLimit.sa_mask);
    sigaction(SIGXFSZ, &overLimit, &FState->PreviousOverLimit);
    // A main window that another program destroyed leaves an IDE that nobody can reach, which holds the edits that
    // the next start would offer: it ends as the session does.
    FState->LostWindow = std::make_unique<TLostWindowWatch>(form, [&form] { EndSession(form); });
    if (const int connection = DisplayConnectionHandle(); connection >= 0) {
        if (pipe2(FState->DisplayStop, O_CLOEXEC) != 0)
            throw EOSError("Cannot watch for the end of the session", errno);
        FState->DisplayWatcher = std::thread(WatchTheDisplay, connection, FState->DisplayStop[0]);
    }
#ifndef QT_NO_SESSIONMANAGER
    Connect(qApp, &QGuiApplication::commitDataRequest, FState->Notifier.get(),
            [&form](QSessionManager&) { EndSession(form); });
#endif
}

TSessionGuard::~TSessionGuard() {
    FState->LostWindow.reset();
    if (FState->DisplayWatcher.joinable()) {
        const char stop = StopWatching;
        std::ignore = write(FState->DisplayStop[1], &stop, 1);
        FState->DisplayWatcher.join();
        for (const int end : FState->DisplayStop)
            close(end);
    }
    for (size_t index = 0; index < std::size(EndingSignals); ++index)
        sigaction(EndingSignals[index], &FState->Previous[index], nullptr);
    sigaction(SIGXFSZ, &FState->PreviousOverLimit, nullptr);
    FState->Notifier.reset();
    const char stop = StopWatching;
    std::ignore = write(WatcherPipe[1], &stop, 1);
    FState->Watcher.join();
    design::DesignHooks().ChangeBeginning = nullptr;
    design::DesignHooks().ComponentCodeBeginning = nullptr;
    qInstallMessageHandler(std::exchange(OtherMessages, nullptr));
    LiveRecovery = nullptr;
    LiveSearch = nullptr;
    // A search that a file holds up, one on a server that does not answer, is left to end by itself, kept until the
    // process ends: its answer is for a session that is gone, and is dropped.
    if (FState->Search.Job && !FState->Search.Job->Finished()) {
        static auto& left = *new std::vector<std::unique_ptr<TKeptJob>>;
        FState->Search.Job->Terminate();
        left.push_back(std::move(FState->Search.Job));
    }
    for (int* pipe : {SignalPipe, WatcherPipe})
        for (int end : {0, 1})
            close(std::exchange(pipe[end], -1));
}

bool WriteRecoveryCopies() {
    return LiveRecovery && Guarded([] { LiveRecovery->Flush(); });
}

bool RecoveryCopiesSettled() {
    return !LiveRecovery || LiveRecovery->Settled();
}

bool RecoveryOfferPending() {
    return LiveSearch && LiveSearch->Pending;
}

void OfferRecoveryCopies(TMainForm& form) {
    const auto offer = [&form](std::vector<TRecoveryCopy> copies, const std::vector<TRecoveryCopy>& missing) {
        if ((!copies.empty() || !missing.empty()) && !SessionEnding)
            form.AddBar(new TRecoveryBar(std::move(copies), missing));
    };
    if (!LiveSearch) {
        std::vector<TRecoveryCopy> missing;
        std::vector<TRecoveryCopy> copies = TakeRecoveryCopies(&missing);
        return offer(std::move(copies), missing);
    }
    LiveSearch->Pending = true;
    // The worker touches neither the guard nor the window, either of which may be gone by the time it has looked:
    // the answer goes to the search that asked, as long as it is there.
    const TWeak<TRecoverySearch> search(LiveSearch);
    LiveSearch->Job = SharedWorkers().Run("Recovery copies", [search, offer](const TKeptJob&) {
        std::vector<TRecoveryCopy> copies, missing;
        std::exception_ptr failure;
        try {
            copies = TakeRecoveryCopies(&missing);
        } catch (...) {
            failure = std::current_exception();
        }
        Post(nullptr, [search, offer, copies = std::move(copies), missing = std::move(missing), failure]() mutable {
            // After the session, nobody is there to take the offer up.
            if (!search)
                return;
            search->Pending = false;
            if (failure)
                Guarded([&] { std::rethrow_exception(failure); });
            offer(std::move(copies), missing);
        });
    });
}

}  // namespace host
