#include "ui/Dialogs.h"

#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <private/qfilesystemmodel_p.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/FileTypes.h"
#include "ui/Forms.h"
#include "ui/Images.h"

inline namespace tessel {
namespace {

constexpr struct {
    const char *Caption, *Icon;
} MessageTypes[] = {{"Warning", "dialog-warning"},
                    {"Error", "dialog-error"},
                    {"Information", "dialog-information"},
                    {"Confirm", "dialog-question"}};

/// A text that would not fit the screen scrolls.
QWidget* MessageText(std::string_view message) {
    constexpr int MinWidth = 240, MaxWidth = 560, MaxHeight = 400;
    const std::string text = AdjustLineBreaks(message, "\n");
    const QRect needed =
        QFontMetrics(QApplication::font()).boundingRect({0, 0, MaxWidth, 0}, Qt::TextWordWrap, ToQt(text));
    if (needed.height() > MaxHeight || needed.width() > 2 * MaxWidth) {
        auto* memo = Memo("Message", text);
        memo->setReadOnly(true);
        memo->setMinimumSize(MaxWidth, std::min(MaxHeight, 3 * needed.height()));
        return memo;
    }
    auto* label = Note("Message", text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(std::max(MinWidth, needed.width() + label->fontMetrics().averageCharWidth()));
    return label;
}

class TMessageDialog : public TDialog {
public:
    explicit TMessageDialog(TMessageBox& box) : TDialog(box.Caption, box.HelpContext) {
        constexpr int IconSize = 32, IconGap = 8;
        const auto& type = MessageTypes[static_cast<int>(box.Type)];
        if (box.Caption.empty())
            SetCaption(type.Caption);
        auto* icon = Label("Icon");
        // The theme's small versions are plain outlines.
        QPixmap picture = ThemeIcon(type.Icon).pixmap(2 * IconSize);
        picture.setDevicePixelRatio(2 * picture.devicePixelRatio());
        icon->setPixmap(picture);
        icon->setAlignment(Qt::AlignTop);
        icon->setContentsMargins(0, 0, IconGap, 0);

        Column contents{MessageText(box.Text)};
        if (!box.CheckBoxCaption.empty()) {
            auto* check = CheckBox("CheckBox", box.CheckBoxCaption, box.Checked);
            OnChange({check}, [&box, check] { box.Checked = check->isChecked(); });
            contents.Layout->addWidget(check);
        }
        SetBody(Column{Row{icon, Stretch(contents)}, Buttons(box.Buttons)});
        layout()->setSizeConstraint(QLayout::SetFixedSize);

        for (auto result : {box.Default, Ok, Yes, TModalResult::Retry})
            if (auto* button = StandardButton(result)) {
                button->setDefault(true);
                button->setFocus();
                break;
            }
    }

protected:
    /// A question has nothing to type into: the letter of a button presses it, with Alt or without, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override {
        constexpr auto Chords = Qt::ControlModifier | Qt::MetaModifier;
        if (!(event->modifiers() & Chords) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            for (QPushButton* button : findChildren<QPushButton*>())
                if (button->isVisible() && button->isEnabled() &&
                    QKeySequence::mnemonic(button->text()) == QKeySequence(Qt::ALT | Qt::Key(event->key()))) {
                    button->click();
                    return;
                }
        TDialog::keyPressEvent(event);
    }
};

/// "Units (*.pas)|*.pas;*.pp" becomes Qt's "Units (*.pas) (*.pas *.pp)", of which the dialog shows the first half.
QStringList NameFilters(std::string_view filter) {
    QStringList filters;
    const TStrings parts = Split(filter, "|");
    for (size_t index = 0; index + 1 < parts.size(); index += 2) {
        TStrings masks = SplitList(parts[index + 1]);
        std::ranges::replace(masks, std::string("*.*"), std::string("*"));
        filters << ToQt(parts[index] + " (" + Join(masks, " ") + ")");
    }
    return filters;
}

/// Qt's file dialog, made for one kind of question ("OpenDialog", "SaveDialog" or "FolderDialog") and asked it again
/// and again: each question sets all that it asks of the dialog, and what Qt keeps between them (the folder, the
/// history, the view) is what a new dialog would have read from Qt's settings.
class TQtFileDialog : public QFileDialog {
public:
    TQtFileDialog(std::string_view name, AcceptMode purpose, FileMode mode) {
        SetComponentName(this, name);
        setOptions(DontUseNativeDialog | HideNameFilterDetails);
        setFileMode(mode);
        setAcceptMode(purpose);
        setIconProvider(&FileTypes());
        // As they are before any question sets them.
        FDefaultTitle = windowTitle();
        FDefaultFilter = filter();
        FollowOnlyWhileShown();
        StayInFolder();
        CompleteOnlyWhileShown();
    }

    /// The dialog as a new one would show it, with the title and the mode.
    void Prepare(std::string_view title, FileMode mode) {
        setOptions(DontUseNativeDialog | HideNameFilterDetails);
        setFileMode(mode);
        setWindowTitle(title.empty() ? FDefaultTitle : ToQt(title));
        setFilter(FDefaultFilter);
        if (mode != Directory)
            setNameFilter(QFileDialog::tr("All Files (*)"));
        setDefaultSuffix({});
        FAsking = true;
        Wake();
        if (auto* name = FindComponent<QLineEdit>(this, "fileNameEdit"))
            name->clear();
        if (auto* files = FindComponent<QAbstractItemView>(this, "listView"); files && files->selectionModel())
            files->selectionModel()->clear();
        if (FEncodings)
            ShowEncodings(false);
        resize(800, 500);
        FitColumns();
    }

    TStrings Run(std::string_view directory) {
        if (DirectoryExists(directory))
            setDirectory(ToQt(directory));
        return Run();
    }

    TStrings Run(TFileDialog& options) {
        const QStringList filters = NameFilters(options.Filter);
        if (!filters.isEmpty()) {
            setNameFilters(filters);
            selectNameFilter(filters.value(options.FilterIndex - 1, filters.front()));
        }
        QMetaObject::Connection showingExecutables;
        if (options.ExecutablesFirst) {
            const QDir::Filters all = QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot;
            auto show = [this, all, first = filters.value(0)](const QString& chosen) {
                setFilter(chosen == first ? all | QDir::Executable : all);
            };
            show(selectedNameFilter());
            showingExecutables = Connect(this, &QFileDialog::filterSelected, this, show);
        }
        TFinally forget([&] { disconnect(showingExecutables); });
        setDefaultSuffix(ToQt(options.DefaultExt));
        setOption(DontConfirmOverwrite, !options.OverwritePrompt);
        for (const auto& directory : {options.InitialDir, ExtractFileDir(options.FileName)})
            if (IsAbsolutePath(directory) && DirectoryExists(directory))
                setDirectory(ToQt(directory));
        if (!options.FileName.empty())
            selectFile(ToQt(ExtractFileName(options.FileName)));

        const QComboBox* encodings = AddEncodings(options);

        TStrings files = Run();
        if (!files.empty()) {
            if (encodings)
                options.EncodingIndex = encodings->currentIndex();
            options.FileName = files.front();
            // selectedNameFilter answers only the half that is shown.
            if (auto* types = FindComponent<QComboBox>(this, "fileTypeCombo"))
                options.FilterIndex = types->currentIndex() + 1;
        }
        return files;
    }

protected:
    void done(int result) override {
        if (QWidget* popup = CompletionPopup())
            popup->hide();
        QFileDialog::done(result);
    }

private:
    QWidget* CompletionPopup() const {
        const auto* name = FindComponent<QLineEdit>(this, "fileNameEdit");
        return name && name->completer() ? name->completer()->popup() : nullptr;
    }

    /// The list of names that complete the one typed is a window of its own, which closing the dialog leaves as it
    /// is. Qt also shows it once the folder has been read, where it had none to show before: a name typed fast and
    /// Enter left it floating over the editor after the dialog had gone, until the next click.
    void CompleteOnlyWhileShown() {
        if (QWidget* popup = CompletionPopup())
            popup->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !isVisible())
            if (QWidget* popup = CompletionPopup(); popup && watched == popup)
                // Hidden once it has finished showing, which it is doing here; the call goes with the popup.
                QMetaObject::invokeMethod(popup, [this, popup] { HideUnlessShown(*popup); }, Qt::QueuedConnection);
        return QFileDialog::eventFilter(watched, event);
    }

    void HideUnlessShown(QWidget& popup) const {
        if (!isVisible())
            popup.hide();
    }

    QComboBox* AddEncodings(const TFileDialog& options) {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid || options.Encodings.empty())
            return nullptr;
        if (!FEncodings) {
            FEncodings = ComboBox("EncodingBox");
            FEncodingLabel = Label("EncodingLabel", "&Encoding:");
            FEncodingLabel->setBuddy(FEncodings);
            const int row = grid->rowCount();
            grid->addWidget(FEncodingLabel, row, 0);
            grid->addWidget(FEncodings, row, 1);
        }
        FEncodings->clear();
        for (const auto& encoding : options.Encodings)
            FEncodings->addItem(ToQt(encoding));
        FEncodings->setCurrentIndex(options.EncodingIndex);
        ShowEncodings(true);
        return FEncodings;
    }

    void ShowEncodings(bool shown) {
        FEncodings->setVisible(shown);
        FEncodingLabel->setVisible(shown);
    }

    /// Left to itself, Qt clips the places, the sizes, the types and the dates, and keeps the clipped widths for the
    /// next time. The name takes what the others leave, and they are as wide as what they show.
    void FitColumns() {
        if (auto* splitter = findChild<QSplitter*>())
            splitter->setSizes({width() / 5, width() * 4 / 5});
        if (auto* files = FindComponent<QTreeView>(this, "treeView")) {
            QHeaderView& header = *files->header();
            header.setStretchLastSection(false);
            header.setMinimumSectionSize(header.fontMetrics().averageCharWidth() * MinimumColumnChars);
            for (int column = 0; column < header.count(); ++column)
                header.setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
        }
    }

    static constexpr int MinimumColumnChars = 6;

    TStrings Run() {
        TModalScope modal(*this);
        const TFinally asked([this] { FAsking = false; });
        return exec() == Accepted ? InNamedOrder(FromQt(selectedFiles())) : TStrings{};
    }

    /// Several files come back in the order the name box lists them, which is the order the user typed or picked
    /// them in. Qt answers them in the order of its folder's rows once it has read the folder, and in the typed order
    /// before: the one depended on how soon its reading thread was done.
    TStrings InNamedOrder(TStrings files) const {
        const auto* box = FindComponent<QLineEdit>(this, "fileNameEdit");
        if (files.size() < 2 || !box)
            return files;
        const std::string named = FromQt(box->text());
        auto place = [&](const std::string& file) {
            return std::min(named.find(QuotedStr(ExtractFileName(file), '"')), named.size());
        };
        std::ranges::stable_sort(files, {}, place);
        return files;
    }

    /// Hidden, the dialog follows no folder once it changes: Qt's model would read each change of the one it was in,
    /// on the main thread, as a build writes there. It stays in that folder, which Qt keeps as the last one visited.
    /// It lets go of each path it watches but keeps what watched them: Qt's way to stop watching destroys that, and
    /// closing it waits for the kernel to be done with all it watched, on the main thread, as a build goes on.
    void FollowOnlyWhileShown() {
        auto* model = findChild<QFileSystemModel*>();
        // Without the slot that Wake parts the dialog from, the dialog could not read the folder anew.
        if (!model || metaObject()->indexOfSlot(FollowingSlot) < 0)
            return;
        auto rest = [this, model] {
            if (FAsking || isVisible())
                return;
            FResting = true;
            // What the model watches anew while hidden goes as its first change comes.
            QFileInfoGatherer& reader = static_cast<QFileSystemModelPrivate*>(QObjectPrivate::get(model))->fileInfoGatherer;
            if (const QStringList watched = reader.watchedDirectories() + reader.watchedFiles(); !watched.isEmpty())
                reader.unwatchPaths(watched);
        };
        Connect(model, &QAbstractItemModel::rowsInserted, this, rest);
        Connect(model, &QAbstractItemModel::rowsRemoved, this, rest);
        Connect(model, &QAbstractItemModel::dataChanged, this, rest);
    }

    /// Qt's model drops the row of a folder when a listing of its parent that was read before the folder was made
    /// comes in late, as it does where other programs make and delete folders all the time, as in the temporary
    /// folder. The views lose their root with that row and list the top of the tree, while the dialog still names the
    /// folder, so that setDirectory with it does nothing. The views go back to the folder once the model is done.
    void StayInFolder() {
        auto* model = findChild<QFileSystemModel*>();
        if (!model)
            return;
        Connect(model, &QAbstractItemModel::rowsRemoved, this, [this, model] {
            if (FolderLost(*model))
                QMetaObject::invokeMethod(
                    this, [this, model] { Guarded([&] { FindFolderAgain(*model); }); }, Qt::QueuedConnection);
        });
    }

    bool FolderLost(const QFileSystemModel& model) const {
        const auto* files = FindComponent<QAbstractItemView>(this, "listView");
        return files && !files->rootIndex().isValid() && !model.rootPath().isEmpty();
    }

    void FindFolderAgain(QFileSystemModel& model) {
        if (!FolderLost(model))
            return;
        // Invalid where the folder itself is gone: the views stay at the top then.
        const QModelIndex folder = model.index(model.rootPath());
        if (!folder.isValid())
            return;
        for (const char* name : {"listView", "treeView"})
            if (auto* view = FindComponent<QAbstractItemView>(this, name))
                view->setRootIndex(folder);
    }

    /// Shown again, the dialog watches again and reads its folder anew, as a new one would: the model forgets what it
    /// read there as it leaves for the top of the tree, which joins neither the dialog's history nor the folders last
    /// visited, and reads it again as it comes back.
    void Wake() {
        auto* model = findChild<QFileSystemModel*>();
        if (!model || !std::exchange(FResting, false))
            return;
        const QString folder = directory().absolutePath();
        const QByteArray following = QByteArray::number(QSLOT_CODE) + FollowingSlot;
        disconnect(model, SIGNAL(rootPathChanged(QString)), this, following.constData());
        model->setRootPath({});
        ReconnectQtSlot(model, SIGNAL(rootPathChanged(QString)), this, following.constData());
        setDirectory(folder);
    }

    /// Qt's own slot, through which the dialog follows its model from folder to folder.
    static constexpr char FollowingSlot[] = "_q_pathChanged(QString)";

    QString FDefaultTitle;
    QDir::Filters FDefaultFilter;
    QComboBox* FEncodings = nullptr;
    QLabel* FEncodingLabel = nullptr;
    /// Made ready for a question, or showing it.
    bool FAsking = false;
    /// Hidden, and no longer watching its folder.
    bool FResting = false;
};

/// Qt's file dialog reads Qt's settings file when it is made, and when it is destroyed writes that file, waits for
/// the disk to take it and waits for the thread that reads its folders, all on the main thread. So each kind of
/// dialog is made once, when first asked for, and kept until the application ends; a question asked while that one
/// is open, from within it, gets a dialog of its own.
class TFileDialogs {
public:
    /// Answers the dialog, and keeps it if it is the kept one.
    template <class F>
    static TStrings Ask(std::string_view name, QFileDialog::AcceptMode purpose, QFileDialog::FileMode mode,
                        std::string_view title, F ask) {
        // Qt's file dialog takes its icons from the theme that is set when it is made.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
            QIcon::setThemeName("breeze");
        QPointer<TQtFileDialog>& kept = Kept()[std::string(name)];
        if (kept && kept->isVisible()) {
            TQtFileDialog once(name, purpose, mode);
            once.Prepare(title, mode);
            return ask(once);
        }
        if (!kept)
            kept = new TQtFileDialog(name, purpose, mode);
        kept->Prepare(title, mode);
        return ask(*kept);
    }

private:
    using TKept = std::map<std::string, QPointer<TQtFileDialog>, std::less<>>;

    /// Those of the application that runs, which frees them as it ends.
    static TKept& Kept() {
        static TKept kept;
        static bool freedAtEnd = false;
        if (!std::exchange(freedAtEnd, true))
            Application().Ending.Add([] {
                freedAtEnd = false;
                for (auto& [name, dialog] : std::exchange(kept, {}))
                    delete dialog.data();
            });
        return kept;
    }
};

TStrings AskForFiles(TFileDialog& options, QFileDialog::AcceptMode purpose, QFileDialog::FileMode mode) {
    return TFileDialogs::Ask(purpose == QFileDialog::AcceptSave ? "SaveDialog" : "OpenDialog", purpose, mode,
                             options.Title, [&](TQtFileDialog& dialog) { return dialog.Run(options); });
}

/// Set by a script that answers the modal windows, such as a test's.
bool ModalsAnsweredByScript = false;

std::optional<std::string> First(const TStrings& files) {
    return files.empty() ? std::nullopt : std::optional(files.front());
}

}  // namespace

bool ModalsAnswered() {
    if (!HasApplication())
        return false;
    const QString platform = QGuiApplication::platformName();
    return ModalsAnsweredByScript || (platform != "offscreen" && platform != "minimal");
}

void SetModalsAnswered(bool answered) {
    ModalsAnsweredByScript = answered;
}

TModalResult TMessageBox::Show() {
    Application();  // Qt would abort where this throws.
    TMessageDialog dialog(*this);
    if (Prepare)
        Prepare(dialog);
    const TModalResult result = dialog.ShowModal();
    if (result != Cancel)
        return result;
    for (auto escape : {Cancel, No, TModalResult::Abort, TModalResult::Close, Ok})
        if (Buttons.Has(escape))
            return escape;
    return Cancel;
}

TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TButtons buttons, int helpContext,
                        TModalResult defaultButton) {
    return TMessageBox{.Text = std::string(text),
                       .Type = type,
                       .Buttons = buttons,
                       .Default = defaultButton,
                       .HelpContext = helpContext}
        .Show();
}

void ShowMessage(std::string_view text) {
    MessageDlg(text, TMsgDlgType::Information);
}

void ShowWarning(std::string_view text, int helpContext) {
    MessageDlg(text, TMsgDlgType::Warning, Ok, helpContext);
}

void ShowError(std::string_view text, int helpContext) {
    MessageDlg(text, TMsgDlgType::Error, Ok, helpContext);
}

bool Confirm(std::string_view question, int helpContext) {
    return MessageDlg(question, TMsgDlgType::Confirmation, Yes | No, helpContext) == Yes;
}

std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt, std::string_view value) {
    TDialog dialog(caption);
    SetComponentName(&dialog, "InputDialog");
    auto* edit = Edit("InputEdit", value);
    edit->setMinimumWidth(340);
    edit->selectAll();
    dialog.SetBody(Column{Label("Prompt", prompt), edit, Stretch(), Buttons(Ok | Cancel)});
    return dialog.Execute() ? std::optional(Text(edit)) : std::nullopt;
}

std::optional<std::string> TFileDialog::Open() {
    return First(
        AskForFiles(*this, QFileDialog::AcceptOpen, FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
}

TStrings TFileDialog::OpenMany() {
    return AskForFiles(*this, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

std::optional<std::string> TFileDialog::Save() {
    return First(AskForFiles(*this, QFileDialog::AcceptSave, QFileDialog::AnyFile));
}

bool BrowseForProgram(QLineEdit& program, QLineEdit& workingDirectory) {
    TFileDialog dialog{.Title = "Select Program", .Filter = "Programs (*)|*|Any file (*.*)|*.*"};
    dialog.FileName = FromQt(program.text());
    dialog.ExecutablesFirst = true;
    const std::optional<std::string> chosen = dialog.Open();
    if (!chosen)
        return false;
    program.setText(ToQt(*chosen));
    if (workingDirectory.text().isEmpty())
        workingDirectory.setText(ToQt(ExcludeTrailingPathDelimiter(ExtractFilePath(*chosen))));
    return true;
}

std::optional<std::string> SelectDirectory(std::string_view title, std::string_view initialDir) {
    return First(TFileDialogs::Ask("FolderDialog", QFileDialog::AcceptOpen, QFileDialog::Directory, title,
                                   [&](TQtFileDialog& dialog) {
                                       dialog.setOption(QFileDialog::ShowDirsOnly);
                                       return dialog.Run(initialDir);
                                   }));
}

}  // namespace tessel
