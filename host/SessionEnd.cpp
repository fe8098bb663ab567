#include "host/SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "base/TextDiff.h"
#include "base/Threads.h"
#include "host/Documents.h"
#include "host/MainForm.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/files/Recovery.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace host {
namespace {

using namespace tavrin;

constexpr int EndingSignals[] = {SIGTERM, SIGHUP};

/// The signal handler only writes the signal's number here; the main thread does the rest.
int SignalPipe[2] = {-1, -1};

void NoteSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    std::ignore = write(SignalPipe[1], &number, 1);
    errno = saved;
}

void CloseModalDialogs() {
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = dynamic_cast<QDialog*>(modal);
        if (!dialog)
            break;
        dialog->reject();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
}

/// Questions about debug sessions and unsaved files are answered unasked from here on.
void EndSession(TMainForm& form) {
    static bool ending = false;
    if (std::exchange(ending, true))
        return;
    WriteRecoveryCopies();
    SessionEnding = true;
    CloseModalDialogs();
    // A dialog's own event loop ends only once this call has returned.
    Post(nullptr, [&form] {
        Guarded([&form] { form.close(); });
        if (form.isVisible())
            Application().exit();
    });
}

class TCompareDialog : public TDialog {
public:
    TCompareDialog(const TRecoveryCopy& copy) : TDialog("Compare Recovery Copy") {
        const std::string saved = FileExists(copy.Original) ? ReadFile(copy.Original) : "";
        std::string differences = UnifiedDiff(copy.Original, saved, copy.Copy, ReadFile(copy.Copy));
        if (differences.empty())
            differences = "The recovery copy is the same as the saved file.";
        auto* text = Memo("DifferencesMemo", differences);
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        SetBody(Column{Stretch(text), Buttons(TModalResult::Close)});
        resize(800, 500);
    }
};

class TRecoveryDialog : public TDialog {
public:
    explicit TRecoveryDialog(std::vector<TRecoveryCopy> copies)
        : TDialog("Recover Unsaved Edits"), FCopies(std::move(copies)) {
        FList = ListBox("RecoveryList");
        for (const auto& copy : FCopies)
            FList->addItem(ToQt(Format("%s  (%s)", copy.Original, FormatDateTime("%x %X", copy.Written))));
        FList->setCurrentRow(0);
        SetBody(Column{"These edits had not been saved when the IDE was ended:", Stretch(FList),
                       Row{Button("OpenButton", "&Open", [this] { Act(&TRecoveryDialog::Open); }),
                           Button("CompareButton", "&Compare", [this] { Act(&TRecoveryDialog::Compare); }),
                           Button("DiscardButton", "&Discard", [this] { Act(&TRecoveryDialog::Discard); }),
                           Stretch(), Buttons(TModalResult::Close)}});
        resize(700, 300);
    }

private:
    void Act(void (TRecoveryDialog::*action)(const TRecoveryCopy&)) {
        const int row = FList->currentRow();
        if (row < 0 || row >= static_cast<int>(FCopies.size()))
            return;
        Guarded([&] { (this->*action)(FCopies[row]); });
    }

    void Forget(const TRecoveryCopy& copy) {
        const auto found = std::ranges::find(FCopies, copy.Copy, &TRecoveryCopy::Copy);
        const int row = static_cast<int>(found - FCopies.begin());
        delete FList->takeItem(row);
        FCopies.erase(found);
        if (FCopies.empty())
            EndModal(TModalResult::Close);
    }

    /// The edits come back in the original's editor, unsaved; without the original, the copy itself opens.
    void Open(const TRecoveryCopy& copy) {
        if (!FileExists(copy.Original)) {
            OpenFile(copy.Copy);
            return;
        }
        const TRecoveryCopy taken = copy;
        OpenFile(taken.Original);
        TEditBuffer* buffer = FindEditBuffer(taken.Original);
        if (!buffer)
            throw Exception(Format("Cannot open \"%s\" to recover its edits", taken.Original));
        buffer->SetText(ReadFile(taken.Copy));
        buffer->MarkModified();
        DiscardRecoveryCopy(taken);
        Forget(taken);
    }

    void Compare(const TRecoveryCopy& copy) {
        TCompareDialog(copy).ShowModal();
    }

    void Discard(const TRecoveryCopy& copy) {
        const TRecoveryCopy taken = copy;
        DiscardRecoveryCopy(taken);
        Forget(taken);
    }

    std::vector<TRecoveryCopy> FCopies;
    QListWidget* FList;
};

}  // namespace

struct TSessionGuard::TState {
    std::unique_ptr<QSocketNotifier> Notifier;
    struct sigaction Previous[std::size(EndingSignals)]{};
};

TSessionGuard::TSessionGuard(TMainForm& form) : FState(std::make_unique<TState>()) {
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EOSError("Cannot watch for the end of the session", errno);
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
#ifndef QT_NO_SESSIONMANAGER
    Connect(qApp, &QGuiApplication::commitDataRequest, FState->Notifier.get(),
            [&form](QSessionManager&) { EndSession(form); });
#endif
}

TSessionGuard::~TSessionGuard() {
    for (size_t index = 0; index < std::size(EndingSignals); ++index)
        sigaction(EndingSignals[index], &FState->Previous[index], nullptr);
    FState->Notifier.reset();
    for (int& end : SignalPipe)
        close(std::exchange(end, -1));
}

int WriteRecoveryCopies() {
    int written = 0;
    for (TEditBuffer* buffer : EditBufferList())
        if (buffer->GetIsModified())
            written += Guarded([buffer] {
                TMemoryStream text;
                buffer->WriteToStreamUTF8(text);
                WriteRecoveryCopy(buffer->FileName(), text.Bytes());
            });
    return written;
}

void OfferRecoveryCopies() {
    if (auto copies = RecoveryCopies(); !copies.empty())
        TRecoveryDialog(std::move(copies)).ShowModal();
}

}  // namespace host
