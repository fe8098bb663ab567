#include "tavrin/workbench/history/HistoryView.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/EditorSubViews.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/workbench/differences/DiffView.h"
#include "tavrin/workbench/history/LocalFileHistory.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr std::string_view DateFormat = "%Y-%m-%d %H:%M:%S";  // a strftime pattern

}  // namespace

THistoryFrame::THistoryFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("HistoryFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The Contents pane may hold a version of tens of MB: it is freed aside.
THistoryFrame::~THistoryFrame() {
    if (FContents)
        EmptyPane(FContents);
}

void THistoryFrame::showEvent(QShowEvent* event) {
    Build();
    QWidget::showEvent(event);
}

// Every editor window has the page, and few users open it: its controls are made when it is first shown or filled.
void THistoryFrame::Build() {
    if (FList)
        return;
    FList = new QTreeWidget(this);
    FTabs = new QTabWidget(this);
    FContents = new TNoWrapPane(this);
    FReadingLabel = new QLabel("Reading...", this);
    FInfo = new QLabel(this);
    FLeft = new QComboBox(this);
    FRight = new QComboBox(this);
    FDifferences = new TDifferenceFrame(this);
    FList->setObjectName("VersionList");
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels({"Version", "Date", "Label", "Author"});
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FTabs->setObjectName("HistoryTabs");
    FContents->setObjectName("ContentsPane");
    FContents->setReadOnly(true);
    FContents->setLineWrapMode(QPlainTextEdit::NoWrap);
    FContents->setFont(EnvironmentOptions().GetEdFont().FontRecord().Font({}));
    FReadingLabel->setObjectName("ReadingLabel");
    FReadingLabel->setTextFormat(Qt::PlainText);
    FReadingLabel->hide();
    FInfo->setObjectName("InfoLabel");
    FInfo->setTextFormat(Qt::PlainText);
    FInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    FInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FLeft->setObjectName("LeftVersion");
    FRight->setObjectName("RightVersion");

    auto* differences = new QWidget(this);
    auto* differencesLayout = new QVBoxLayout(differences);
    differencesLayout->addLayout(Row{"&Left:", Stretch(FLeft), "Ri&ght:", Stretch(FRight)}.Layout);
    differencesLayout->addWidget(FDifferences);
    auto* contents = new QWidget(this);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->addWidget(FReadingLabel);
    contentsLayout->addWidget(FContents);
    FTabs->addTab(contents, "&Contents");
    FTabs->addTab(FInfo, "&Info");
    FTabs->addTab(differences, "&Differences");

    auto* tools = new QToolBar(this);
    auto* refresh = tools->addAction("Re&fresh");
    refresh->setObjectName("HistoryRefreshAction");
    auto* revert = tools->addAction("Re&vert");
    revert->setObjectName("HistoryRevertAction");
    Connect(refresh, &QAction::triggered, this, [this] { ShowFile(FFileName); });
    Connect(revert, &QAction::triggered, this, [this] { RevertSelected(); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(FList);
    splitter->addWidget(FTabs);
    layout()->addWidget(tools);
    layout()->addWidget(splitter);

    Connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    Connect(FLeft, &QComboBox::currentIndexChanged, this, [this](int) { UpdateDifferences(); });
    Connect(FRight, &QComboBox::currentIndexChanged, this, [this](int) { UpdateDifferences(); });
}

std::string THistoryFrame::Caption(int version) const {
    const TVersion& entry = FVersions[version];
    return Concat(
        {entry.History->GetIdent(entry.Index), "  ", FormatDateTime(DateFormat, entry.History->GetDate(entry.Index))});
}

std::string THistoryFrame::Content(int version) const {
    if (version < 0 || version >= VersionCount())
        return {};
    const TVersion& entry = FVersions[version];
    return entry.History->GetContent(entry.Index);
}

void THistoryFrame::ShowFile(const std::string& fileName) {
    Build();
    FFileName = fileName;
    FVersions.clear();
    const QSignalBlocker blockList(FList), blockLeft(FLeft), blockRight(FRight);
    FList->clear();
    FLeft->clear();
    FRight->clear();
    const auto manager = Service<IOTAFileHistoryManager>();
    for (int provider = 0; manager && !fileName.empty() && provider < manager->GetCount(); ++provider) {
        const auto source = manager->GetFileHistoryProvider(provider);
        const auto history = source ? source->GetFileHistory(fileName) : nullptr;
        for (int index = 0; history && index < history->GetCount(); ++index)
            FVersions.push_back({history, index});
    }
    for (int version = 0; version < VersionCount(); ++version) {
        const TVersion& entry = FVersions[version];
        auto* item = new QTreeWidgetItem(FList);
        item->setText(0, ToQt(entry.History->GetIdent(entry.Index)));
        item->setText(1, ToQt(FormatDateTime(DateFormat, entry.History->GetDate(entry.Index))));
        item->setText(2, ToQt(Join(entry.History->GetLabels(entry.Index), ", ")));
        item->setText(3, ToQt(entry.History->GetAuthor(entry.Index)));
        FLeft->addItem(ToQt(Caption(version)));
        FRight->addItem(ToQt(Caption(version)));
    }
    if (VersionCount() > 0)
        FList->setCurrentItem(FList->topLevelItem(0));
    SelectionChanged();
}

void THistoryFrame::SelectionChanged() {
    const int version = FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : -1;
    if (version < 0) {
        FInfo->clear();
    } else {
        const TVersion& entry = FVersions[version];
        FInfo->setText(ToQt(Format("File: %s\nVersion: %s\nDate: %s\nAuthor: %s\nComment: %s\nLabels: %s", FFileName,
                                   entry.History->GetIdent(entry.Index),
                                   FormatDateTime(DateFormat, entry.History->GetDate(entry.Index)),
                                   entry.History->GetAuthor(entry.Index), entry.History->GetComment(entry.Index),
                                   Join(entry.History->GetLabels(entry.Index), ", "))));
        // The selected version against the next newer one, or against the file for the file itself.
        const QSignalBlocker blockLeft(FLeft), blockRight(FRight);
        FLeft->setCurrentIndex(version + 1 < VersionCount() && version == 0 ? 1 : version);
        FRight->setCurrentIndex(0);
    }
    ReadVersions(true);
}

void THistoryFrame::UpdateDifferences() {
    ReadVersions(false);
}

void THistoryFrame::ReadVersions(bool contents) {
    // A version is a file of any size: it is read, and made the pane's text, on a worker.
    struct TChosen {
        Ref<IOTAFileHistory> History;
        int Index = -1;
        std::string Read() const { return History ? History->GetContent(Index) : std::string(); }
    };
    const auto chosen = [this](int version) {
        return version >= 0 && version < VersionCount() ? TChosen{FVersions[version].History, FVersions[version].Index}
                                                        : TChosen{};
    };
    struct TRead {
        QString Contents;
        std::string Left, Right;
        std::string Failure;
    };
    const int shown = FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : -1;
    const int left = FLeft->currentIndex(), right = FRight->currentIndex();
    const uint64_t contentsRequest = contents ? ++FRequests->Contents : 0,
                   differencesRequest = ++FRequests->Differences;
    FReadingContents = FReadingContents || contents;
    FReadingDifferences = true;
    FReadingLabel->setVisible(FReadingContents);
    RunAside([frame = QPointer(this), requests = FRequests, contentsRequest, differencesRequest, shown = chosen(shown),
              left = chosen(left), right = chosen(right), leftName = left >= 0 ? Caption(left) : "",
              rightName = right >= 0 ? Caption(right) : ""]() mutable {
        auto read = std::make_shared<TRead>();
        try {
            // A user going down the list asks for many versions at once: only the last is worth reading.
            if (contentsRequest && contentsRequest == requests->Contents)
                read->Contents = ToQt(shown.Read());
            if (differencesRequest == requests->Differences) {
                read->Left = left.Read();
                read->Right = right.Read();
            }
        } catch (const std::exception& error) {
            read->Failure = error.what();
        }
        // The versions' histories are let go of here, with what they hold.
        shown = left = right = {};
        Post(nullptr, [frame, contentsRequest, differencesRequest, read, leftName = std::move(leftName),
                       rightName = std::move(rightName)] {
            if (!frame)
                return;
            const bool current = (contentsRequest && contentsRequest == frame->FRequests->Contents) ||
                                 differencesRequest == frame->FRequests->Differences;
            if (contentsRequest && contentsRequest == frame->FRequests->Contents)
                FillPanesInTurns(
                    frame, {{frame->FContents, std::move(read->Contents), {}}},
                    [frame, contentsRequest] { return contentsRequest == frame->FRequests->Contents; },
                    [frame] {
                        frame->FReadingContents = false;
                        frame->FReadingLabel->hide();
                    });
            if (differencesRequest == frame->FRequests->Differences) {
                frame->FDifferences->SetTexts(leftName, std::move(read->Left), rightName, std::move(read->Right));
                frame->FReadingDifferences = false;
            }
            // A version that could not be read shows as empty, and says why, unless the user has gone on to another.
            if (current && !read->Failure.empty())
                throw Exception(read->Failure);
        });
    });
}

void THistoryFrame::RevertSelected() {
    const int version = FList && FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : -1;
    if (version <= 0 || FFileName.empty())
        return;
    // Unsaved changes in the editor are saved first, so that they stay as a version of their own.
    const bool unsaved = OpenEditorContent(FFileName, true) != nullptr;
    const std::string question = Format("Revert %s to version %s?", ExtractFileName(FFileName), Caption(version)) +
                                 (unsaved ? "\n\nIts unsaved changes are saved first and kept in its history." : "");
    if (!Confirm(question))
        return;
    // The version is a file of any size: it is read aside, after the saves on their way to the disk, and nothing is
    // written until it is there. Of reverts asked for one after the other only the last is made.
    const uint64_t request = ++FRequests->Revert;
    RunAside([frame = QPointer(this), requests = FRequests, request, fileName = FFileName,
              history = FVersions[version].History, index = FVersions[version].Index]() mutable {
        if (request != requests->Revert)
            return;
        auto text = std::make_shared<std::string>(history->GetContent(index));
        history = {};
        Post(nullptr, [frame, requests, request, fileName, text] {
            if (request == requests->Revert)
                Revert(frame, fileName, std::move(*text));
        });
    });
}

void THistoryFrame::Revert(QPointer<THistoryFrame> frame, const std::string& fileName, std::string text) {
    if (const auto content = OpenEditorContent(fileName, false)) {
        // Saving keeps what was on disk as a backup. The saves go on to the disk as the user's own do, the window
        // answering meanwhile, and the versions are read anew once they are there.
        TDocModule* module = FindDocModule(fileName);
        if (OpenEditorContent(fileName, true))
            module->Save(false, true);
        TMemoryStream stream(text);
        content->SetContent(stream);
        module->Save(false, true);
        WhenSavesHaveReachedTheDisk([frame, fileName](bool) {
            if (frame)
                frame->Reverted(fileName);
        });
        return;
    }
    // The old content becomes the backup at once, under a number that no other copy holds, and the version takes the
    // file's place on the thread that writes aside; the versions are read anew once it is on the disk.
    KeepAsBackup(fileName, MakeBackupFileName(fileName, true));
    WriteFileWhollyAside(fileName, std::move(text));
    RunAside([frame, fileName]() mutable {
        Post(nullptr, [frame = std::move(frame), fileName] {
            if (frame)
                frame->Reverted(fileName);
        });
    });
}

void THistoryFrame::Reverted(const std::string& fileName) {
    if (const auto manager = Service<IOTAFileHistoryManager>())
        manager->UpdateProviders();
    // The frame may show another file by now.
    if (fileName == FFileName)
        ShowFile(FFileName);
}

namespace {

/// The file whose text the page shows: a project's page shows its program's source, where the module's own file is
/// the project file.
std::string ShownFileName(const Ref<IInterface>& context) {
    const auto module = ContextToModule(context);
    if (!module)
        return {};
    for (int index = 0; index < module->GetModuleFileCount(); ++index)
        if (const auto source = Supports<IOTASourceEditor>(module->GetModuleFileEditor(index)))
            return source->GetFileName();
    return module->GetFileName();
}

class THistoryView : public INTACustomEditorSubView {
public:
    std::string GetViewIdentifier() override { return "Olvanta.FileHistoryView"; }
    std::string GetCaption() override { return "History"; }
    bool Handles(const Ref<IInterface>& context) override { return FileExists(ShownFileName(context)); }
    QWidget* CreateFrame() override { return new THistoryFrame; }
    void Display(const Ref<IInterface>& context, QWidget* view) override {
        if (auto* frame = dynamic_cast<THistoryFrame*>(view))
            frame->ShowFile(ShownFileName(context));
    }
};

int ViewHandle = -1;

}  // namespace

void InitHistoryView() {
    ViewHandle = RegisterEditorSubView(New<THistoryView>());
}

void DoneHistoryView() {
    UnregisterEditorSubView(std::exchange(ViewHandle, -1));
}

}  // namespace tavrin
