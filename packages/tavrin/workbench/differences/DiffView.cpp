#include "tavrin/workbench/differences/DiffView.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <mutex>

#include "base/Files.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/workbench/differences/DiffViewers.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

struct TDiffColors {
    QColor Text, Window, Added, Removed, Changed, Characters;
};

TDiffColors ColorsOfEditor() {
    const TSyntaxAttributes& colors = EnvironmentOptions().GetEdFont().EdColors();
    auto background = [&](TAttributeIndex index) { return ToQColor(colors[index].Background()); };
    TDiffColors result{ToQColor(colors[aiPlainText].Foreground()),
                       background(aiWhitespace),
                       background(aiDiffAddition),
                       background(aiDiffDeletion),
                       background(aiDiffMove),
                       {}};
    result.Characters = result.Changed.darker(130);
    return result;
}

/// A pane whose marks are painted from their rows, or, for one the user edits, kept as selections that move with the
/// edits.
QPlainTextEdit* NewPane(QWidget* parent, const char* name, bool edited = false) {
    auto* pane = edited ? new TNoWrapPane(parent) : new TMarkedPane(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(EnvironmentOptions().GetEdFont().FontRecord().Font({}));
    const TDiffColors colors = ColorsOfEditor();
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, colors.Window);
    palette.setColor(QPalette::Text, colors.Text);
    pane->setPalette(palette);
    return pane;
}

QLabel* NewName(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// Keeps the panes at the same line and column.
void ScrollTogether(const std::vector<QPlainTextEdit*>& panes, QWidget* owner) {
    for (QPlainTextEdit* pane : panes)
        for (QPlainTextEdit* other : panes)
            if (other != pane) {
                Connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, owner,
                        [other](int value) { other->verticalScrollBar()->setValue(value); });
                Connect(pane->horizontalScrollBar(), &QScrollBar::valueChanged, owner,
                        [other](int value) { other->horizontalScrollBar()->setValue(value); });
            }
}

QTextEdit::ExtraSelection ExtraSelectionOf(QPlainTextEdit* pane, const TPaneMark& mark) {
    QTextEdit::ExtraSelection selection;
    const QTextBlock block = pane->document()->findBlockByNumber(mark.Row);
    selection.cursor = QTextCursor(block);
    if (mark.Start < 0) {
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    } else {
        selection.cursor.setPosition(block.position() + mark.Start);
        selection.cursor.setPosition(block.position() + mark.Start + mark.Length, QTextCursor::KeepAnchor);
    }
    selection.format.setBackground(mark.Color);
    return selection;
}

TPaneMark CharMark(int row, std::string_view line, TTextRange range, const QColor& color) {
    return {row, static_cast<int>(ToQt(line.substr(0, range.Start)).size()),
            static_cast<int>(ToQt(line.substr(range.Start, range.Length)).size()), color};
}

/// How long a turn of the main thread fills the panes before it lets the window answer.
constexpr auto FillTurnTime = std::chrono::milliseconds(3);
/// The lines inserted between two looks at the clock.
constexpr int FillLines = 200;

}  // namespace

/// Two texts compared: the rows, each side's text as shown and its marks.
struct TDifferenceFrame::TCompared {
    uint64_t Request;
    std::unique_ptr<TSideBySide> Rows;
    QString Shown[2];
    std::vector<TPaneMark> Marks[2];
};

namespace {

void Compare(TDifferenceFrame::TCompared& compared, std::string_view leftText, std::string_view rightText,
             const TDiffColors& colors) {
    // Views into the texts: a copy of each line was a block of memory to make and to free, a million at 30 MB.
    const std::vector<std::string_view> left = DiffLineViewsOf(leftText), right = DiffLineViewsOf(rightText);
    compared.Rows = std::make_unique<TSideBySide>(left, right);
    std::string leftShown, rightShown;
    const auto& rows = compared.Rows->Rows();
    auto& leftMarks = compared.Marks[0];
    auto& rightMarks = compared.Marks[1];
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        const TDiffRow& row = rows[index];
        if (row.Left >= 0)
            leftShown += left[row.Left];
        if (row.Right >= 0)
            rightShown += right[row.Right];
        leftShown += '\n';
        rightShown += '\n';
        switch (row.Kind) {
            case TDiffRowKind::Same: break;
            case TDiffRowKind::Removed: leftMarks.push_back({index, -1, 0, colors.Removed}); break;
            case TDiffRowKind::Added: rightMarks.push_back({index, -1, 0, colors.Added}); break;
            case TDiffRowKind::Changed: {
                leftMarks.push_back({index, -1, 0, colors.Changed});
                rightMarks.push_back({index, -1, 0, colors.Changed});
                const TCharChanges changes = DiffCharacters(left[row.Left], right[row.Right]);
                for (TTextRange range : changes.Left)
                    leftMarks.push_back(CharMark(index, left[row.Left], range, colors.Characters));
                for (TTextRange range : changes.Right)
                    rightMarks.push_back(CharMark(index, right[row.Right], range, colors.Characters));
                break;
            }
        }
    }
    if (!leftShown.empty())
        leftShown.pop_back(), rightShown.pop_back();
    compared.Shown[0] = ToQt(leftShown);
    compared.Shown[1] = ToQt(rightShown);
}

/// The comparisons and merges that frames destroyed left running, and the texts that panes let go of as they are freed,
/// let go of once they have ended, so that no frame waits for one.
std::mutex LeftJobsMutex;
std::vector<std::unique_ptr<TKeptJob>>& LeftJobs() {
    static auto* jobs = new std::vector<std::unique_ptr<TKeptJob>>;
    return *jobs;
}

void DropFinished(std::vector<std::unique_ptr<TKeptJob>>& jobs) {
    std::erase_if(jobs, [](const auto& job) { return job->Finished(); });
}

/// The end of the application, or of the package, lets the jobs left end first: a text freed aside holds the
/// application's fonts, and a comparison runs the package's code.
void FinishLeftJobs() {
    std::vector<std::unique_ptr<TKeptJob>> left;
    {
        const std::lock_guard lock(LeftJobsMutex);
        left.swap(LeftJobs());
    }
    for (const auto& job : left)
        job->WaitFor();
}

/// The handler of the application's end that finishes the jobs left, while one is added; of the main thread.
TEventBase::THandlerId FinishAtEnd = 0;

/// With LeftJobsMutex held, on the main thread.
void LeaveJob(std::unique_ptr<TKeptJob> job) {
    if (!FinishAtEnd && HasApplication())
        FinishAtEnd = Application().Ending.Add([] {
            Application().Ending.Remove(std::exchange(FinishAtEnd, 0));
            FinishLeftJobs();
        });
    LeftJobs().push_back(std::move(job));
}

/// A comparison or a merge that its frame leaves running ends aside: the texts it works on are its own.
void LetJobsEndAside(std::vector<std::unique_ptr<TKeptJob>>& jobs) {
    const std::lock_guard lock(LeftJobsMutex);
    DropFinished(LeftJobs());
    for (auto& job : jobs)
        if (!job->Finished()) {
            job->Terminate();
            LeaveJob(std::move(job));
        }
}

/// Runs `free` on a worker: freeing a text of tens of MB takes about as long as making it did, several turns.
void FreeAside(std::function<void()> free) {
    const std::lock_guard lock(LeftJobsMutex);
    DropFinished(LeftJobs());
    LeaveJob(SharedWorkers().Run("Freeing a text", [free = std::move(free)](const TKeptJob&) { free(); }));
}

void FreeAside(QString text) {
    if (text.isEmpty())
        return;
    FreeAside([text = std::move(text)]() mutable { text = QString(); });
}

/// Texts on their way to their panes: how far each is filled, and whose marks come next.
struct TPaneFilling {
    std::vector<TPaneText> Texts;
    std::vector<qsizetype> Filled;
    /// The pane whose marks come next, or -1 while the panes are filled.
    int Marked = -1;
    std::function<bool()> Current;
    std::function<void()> Done;
};

void FillTurn(QPointer<QWidget> owner, std::shared_ptr<TPaneFilling> filling) {
    if (!owner || !filling->Current()) {
        for (TPaneText& text : filling->Texts)
            FreeAside(std::move(text.Text));
        return;
    }
    const auto next = [&] {
        Post(nullptr, [owner, filling = std::move(filling)]() mutable { FillTurn(owner, std::move(filling)); });
    };
    auto& texts = filling->Texts;
    if (filling->Marked < 0) {
        // Each turn appends a few hundred lines to every pane at a time, until its time is up.
        const auto turnEnd = std::chrono::steady_clock::now() + FillTurnTime;
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < turnEnd) {
            done = true;
            for (size_t side = 0; side < texts.size(); ++side) {
                const QString& shown = texts[side].Text;
                qsizetype& filled = filling->Filled[side];
                if (filled >= shown.size())
                    continue;
                qsizetype end = filled;
                for (int line = 0; line < FillLines && end >= 0; ++line)
                    if ((end = shown.indexOf('\n', end)) >= 0)
                        ++end;
                end = end < 0 ? shown.size() : end;
                QTextCursor cursor(texts[side].Pane->document());
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(shown.mid(filled, end - filled));
                filled = end;
                if (filled < shown.size())
                    done = false;
                else
                    FreeAside(std::move(texts[side].Text));
            }
        }
        filling->Marked = done ? 0 : -1;
        return next();
    }
    // Then the marks, a pane in a turn: where they are selections, Qt lays out each marked line to paint it.
    const size_t side = filling->Marked++;
    if (side < texts.size()) {
        QPlainTextEdit* pane = texts[side].Pane;
        if (auto* marked = dynamic_cast<TMarkedPane*>(pane)) {
            marked->SetMarks(std::move(texts[side].Marks));
        } else {
            QList<QTextEdit::ExtraSelection> marks;
            marks.reserve(static_cast<qsizetype>(texts[side].Marks.size()));
            for (const TPaneMark& mark : texts[side].Marks)
                marks.append(ExtraSelectionOf(pane, mark));
            pane->setExtraSelections(marks);
        }
        if (side + 1 < texts.size())
            return next();
    }
    filling->Done();
}

/// A double click leaves the pane's text control holding a cursor into the text shown until the next double click or
/// the pane's end, which the main thread lets go of then; a text that may be so held is not freed aside.
class TDoubleClickWatch : public QObject {
public:
    explicit TDoubleClickWatch(QPlainTextEdit* pane) : QObject(pane) { pane->viewport()->installEventFilter(this); }

    static TDoubleClickWatch& Of(QPlainTextEdit* pane) {
        for (QObject* child : pane->children())
            if (auto* watch = dynamic_cast<TDoubleClickWatch*>(child))
                return *watch;
        return *new TDoubleClickWatch(pane);
    }

    bool Clicked = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Clicked |= event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

}  // namespace

void TMarkedPane::SetMarks(std::vector<TPaneMark> marks) {
    std::ranges::stable_sort(marks, {}, &TPaneMark::Row);
    FMarks = std::move(marks);
    viewport()->update();
}

void TMarkedPane::paintEvent(QPaintEvent* event) {
    if (!FMarks.empty()) {
        QPainter painter(viewport());
        const QPointF offset = contentOffset();
        const qreal width = viewport()->width();
        QTextBlock block = firstVisibleBlock();
        qreal top = blockBoundingGeometry(block).translated(offset).top();
        auto mark = std::ranges::lower_bound(FMarks, block.blockNumber(), {}, &TPaneMark::Row);
        for (; block.isValid() && mark != FMarks.end() && top <= event->rect().bottom(); block = block.next()) {
            const qreal height = blockBoundingRect(block).height();
            for (; mark != FMarks.end() && mark->Row <= block.blockNumber(); ++mark) {
                if (mark->Row < block.blockNumber())
                    continue;  // a line folded away
                if (mark->Start < 0) {
                    painter.fillRect(QRectF(0, top, width, height), mark->Color);
                } else if (const QTextLine line = block.layout()->lineForTextPosition(mark->Start); line.isValid()) {
                    const qreal left = line.cursorToX(mark->Start), right = line.cursorToX(mark->Start + mark->Length);
                    painter.fillRect(QRectF(offset.x() + left, top + line.y(), right - left, line.height()),
                                     mark->Color);
                }
            }
            top += height;
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void TNoWrapPane::resizeEvent(QResizeEvent* event) {
    if (lineWrapMode() != NoWrap || event->oldSize().width() == event->size().width()) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
    // As a change of height alone: the scroll bars follow the new size and no line is laid out again.
    QResizeEvent heightOnly(event->size(), QSize(event->size().width(), event->oldSize().height()));
    QPlainTextEdit::resizeEvent(&heightOnly);
}

void EmptyPane(QPlainTextEdit* pane) {
    // Watched from the first fill on, before the user can click into the text.
    TDoubleClickWatch& watch = TDoubleClickWatch::Of(pane);
    if (auto* marked = dynamic_cast<TMarkedPane*>(pane))
        marked->SetMarks({});
    QTextDocument* old = pane->document();
    if (old->isEmpty()) {
        // Kept, and filled: a double click into it still holds it.
        pane->setExtraSelections({});
        old->setUndoRedoEnabled(false);
        return;
    }
    const bool heldByAClick = std::exchange(watch.Clicked, false);
    auto* fresh = new QTextDocument(pane);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(old->defaultFont());
    fresh->setUndoRedoEnabled(false);
    // The pane would delete a document of its own at once.
    old->setParent(nullptr);
    pane->setDocument(fresh);
    // Marks are cursors into the old text. Dropped while it is shown, each would have its line, and every line above
    // it, laid out to repaint where it was.
    pane->setExtraSelections({});
    if (heldByAClick) {
        delete old;
        return;
    }
    // Freeing a text takes about as long as making it did, and it goes with no other object: on a worker, with no
    // thread of its own meanwhile.
    old->moveToThread(nullptr);
    FreeAside([old] { delete old; });
}

void FillPanesInTurns(QWidget* owner, std::vector<TPaneText> texts, std::function<bool()> current,
                      std::function<void()> done) {
    for (const TPaneText& text : texts)
        EmptyPane(text.Pane);
    auto filling = std::make_shared<TPaneFilling>();
    filling->Filled.assign(texts.size(), 0);
    filling->Texts = std::move(texts);
    filling->Current = std::move(current);
    filling->Done = std::move(done);
    FillTurn(owner, std::move(filling));
}

TDifferenceFrame::TDifferenceFrame(QWidget* parent)
    : QWidget(parent),
      FLeftName(NewName(this, "LeftName")),
      FRightName(NewName(this, "RightName")),
      FComparingLabel(NewName(this, "ComparingLabel")),
      FLeft(NewPane(this, "LeftPane")),
      FRight(NewPane(this, "RightPane")),
      FRows(std::make_unique<TSideBySide>(TStrings{}, TStrings{})) {
    setObjectName("DifferenceFrame");
    auto* tools = new QToolBar(this);
    auto* previous = tools->addAction("&Previous Change");
    previous->setObjectName("PreviousChangeAction");
    previous->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    auto* next = tools->addAction("&Next Change");
    next->setObjectName("NextChangeAction");
    next->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    Connect(previous, &QAction::triggered, this, [this] { PreviousChange(); });
    Connect(next, &QAction::triggered, this, [this] { NextChange(); });
    FComparingLabel->setText("Comparing...");
    FComparingLabel->hide();

    auto* panes = new QHBoxLayout;
    for (auto [name, pane] : {std::pair{FLeftName, FLeft}, std::pair{FRightName, FRight}}) {
        auto* side = new QVBoxLayout;
        side->addWidget(name);
        side->addWidget(pane);
        panes->addLayout(side);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(FComparingLabel);
    layout->addLayout(panes);
    ScrollTogether({FLeft, FRight}, this);
}

TDifferenceFrame::~TDifferenceFrame() {
    LetJobsEndAside(FJobs);
    for (QPlainTextEdit* pane : {FLeft, FRight})
        EmptyPane(pane);
}

void TDifferenceFrame::SetTexts(std::string_view leftName, std::string leftText, std::string_view rightName,
                                std::string rightText) {
    FLeftName->setText(ToQt(leftName));
    FRightName->setText(ToQt(rightName));
    FComparing = true;
    FComparingLabel->show();
    DropFinished(FJobs);
    const uint64_t request = ++FRequest;
    FJobs.push_back(SharedWorkers().Run(
        "Comparison", [frame = QPointer(this), request, left = std::move(leftText), right = std::move(rightText),
                       colors = ColorsOfEditor()](const TKeptJob& job) {
            auto compared = std::make_shared<TCompared>();
            compared->Request = request;
            Compare(*compared, left, right, colors);
            if (!job.Terminated())
                Post(nullptr, [frame, compared = std::move(compared)]() mutable {
                    if (frame)
                        frame->Show(std::move(compared));
                });
        }));
}

void TDifferenceFrame::Show(std::shared_ptr<TCompared> compared) {
    if (compared->Request != FRequest)
        return;  // newer texts are being compared
    // Nothing to go to until the panes hold the new rows.
    FRows = std::make_unique<TSideBySide>(TStrings{}, TStrings{});
    FCurrentRow = -1;
    std::vector<TPaneText> texts;
    for (int side = 0; side < 2; ++side)
        texts.push_back(
            {side == 0 ? FLeft : FRight, std::move(compared->Shown[side]), std::move(compared->Marks[side])});
    const uint64_t request = compared->Request;
    FillPanesInTurns(
        this, std::move(texts), [this, request] { return request == FRequest; },
        [this, compared] {
            FRows = std::move(compared->Rows);
            FComparing = false;
            FComparingLabel->hide();
            FCurrentRow = -1;
            if (!FRows->Changes().empty())
                GoTo(FRows->Changes().front());
        });
}

std::string TDifferenceFrame::SideText(bool right) const {
    return FromQt((right ? FRight : FLeft)->toPlainText());
}

void TDifferenceFrame::GoTo(int row) {
    if (row < 0)
        return;
    FCurrentRow = row;
    for (QPlainTextEdit* pane : {FLeft, FRight}) {
        pane->setTextCursor(QTextCursor(pane->document()->findBlockByNumber(row)));
        pane->centerCursor();
    }
}

void TDifferenceFrame::NextChange() {
    GoTo(FRows->NextChange(FCurrentRow));
}

void TDifferenceFrame::PreviousChange() {
    GoTo(FRows->PreviousChange(FCurrentRow));
}

/// Three texts merged: each pane's text as shown and its marks, and the result with its conflicts marked.
struct TMergeFrame::TMerge {
    uint64_t Request;
    QString Shown[3];
    std::vector<TPaneMark> Marks[3];
    QString Result;
    std::vector<TPaneMark> ResultMarks;
    std::string Merged, LineEnd;
    int Conflicts = 0;
};

namespace {

void Merge(TMergeFrame::TMerge& merge, std::string_view mine, std::string_view base, std::string_view theirs,
           const TDiffColors& colors) {
    using TKind = TMergeRegion::TKind;
    std::string shown[3];
    merge.LineEnd = mine.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    int rowCount = 0, resultRow = 0;
    for (const TMergeRegion& region : MergeLines(DiffLinesOf(base), DiffLinesOf(mine), DiffLinesOf(theirs))) {
        const TStrings* lines[3] = {&region.Mine, &region.Base, &region.Theirs};
        const size_t height = std::max({region.Mine.size(), region.Base.size(), region.Theirs.size()});
        for (const std::string& line : region.Kind == TKind::Theirs ? region.Theirs : region.Mine) {
            merge.Merged += line + "\n";
            if (region.Kind == TKind::Conflict)
                merge.ResultMarks.push_back({resultRow, -1, 0, colors.Removed});
            ++resultRow;
        }
        merge.Conflicts += region.Kind == TKind::Conflict;
        for (int side = 0; side < 3; ++side) {
            const bool changed = (side == 0 && (region.Kind == TKind::Mine || region.Kind == TKind::Both)) ||
                                 (side == 2 && (region.Kind == TKind::Theirs || region.Kind == TKind::Both));
            const QColor color = region.Kind == TKind::Conflict ? colors.Removed : changed ? colors.Added : QColor();
            for (size_t row = 0; row < height; ++row) {
                if (row < lines[side]->size())
                    shown[side] += (*lines[side])[row];
                shown[side] += '\n';
                if (color.isValid())
                    merge.Marks[side].push_back({rowCount + static_cast<int>(row), -1, 0, color});
            }
        }
        rowCount += static_cast<int>(height);
    }
    for (int side = 0; side < 3; ++side) {
        if (!shown[side].empty())
            shown[side].pop_back();
        merge.Shown[side] = ToQt(shown[side]);
    }
    merge.Result = ToQt(std::string_view(merge.Merged).substr(0, merge.Merged.empty() ? 0 : merge.Merged.size() - 1));
}

}  // namespace

TMergeFrame::TMergeFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("MergeFrame");
    static const char* const names[3][2] = {
        {"MineName", "MinePane"}, {"BaseName", "BasePane"}, {"TheirName", "TheirPane"}};
    auto* sides = new QHBoxLayout;
    for (int side = 0; side < 3; ++side) {
        FNames[side] = NewName(this, names[side][0]);
        FPanes[side] = NewPane(this, names[side][1]);
        auto* column = new QVBoxLayout;
        column->addWidget(FNames[side]);
        column->addWidget(FPanes[side]);
        sides->addLayout(column);
    }
    ScrollTogether({FPanes[0], FPanes[1], FPanes[2]}, this);
    FResult = NewPane(this, "ResultPane", true);
    FResult->setReadOnly(false);
    QLabel* resultName = NewName(this, "ResultName");
    resultName->setText("&Result:");
    resultName->setTextFormat(Qt::AutoText);
    resultName->setBuddy(FResult);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(sides, 3);
    layout->addWidget(resultName);
    layout->addWidget(FResult, 2);
}

TMergeFrame::~TMergeFrame() {
    LetJobsEndAside(FJobs);
    for (QPlainTextEdit* pane : {FPanes[0], FPanes[1], FPanes[2], FResult})
        EmptyPane(pane);
}

std::string TMergeFrame::ResultText() const {
    std::string text = FromQt(FResult->toPlainText());
    if (!FMerged.empty() && FMerged.back() == '\n')
        text += '\n';
    return FLineEnd == "\n" ? text : ReplaceStr(text, "\n", FLineEnd);
}

void TMergeFrame::SetTexts(std::string_view mineName, std::string mine, std::string_view baseName, std::string base,
                           std::string_view theirName, std::string theirs) {
    const std::string_view shownNames[3] = {mineName, baseName, theirName};
    for (int side = 0; side < 3; ++side)
        FNames[side]->setText(ToQt(shownNames[side]));
    FMerging = true;
    FResult->setReadOnly(true);
    DropFinished(FJobs);
    const uint64_t request = ++FRequest;
    FJobs.push_back(
        SharedWorkers().Run("Merge", [frame = QPointer(this), request, mine = std::move(mine), base = std::move(base),
                                      theirs = std::move(theirs), colors = ColorsOfEditor()](const TKeptJob& job) {
            auto merge = std::make_shared<TMerge>();
            merge->Request = request;
            Merge(*merge, mine, base, theirs, colors);
            if (!job.Terminated())
                Post(nullptr, [frame, merge = std::move(merge)]() mutable {
                    if (frame)
                        frame->Show(std::move(merge));
                });
        }));
}

void TMergeFrame::Show(std::shared_ptr<TMerge> merge) {
    if (merge->Request != FRequest)
        return;  // newer texts are being merged
    std::vector<TPaneText> texts;
    for (int side = 0; side < 3; ++side)
        texts.push_back({FPanes[side], std::move(merge->Shown[side]), std::move(merge->Marks[side])});
    texts.push_back({FResult, std::move(merge->Result), std::move(merge->ResultMarks)});
    const uint64_t request = merge->Request;
    FillPanesInTurns(
        this, std::move(texts), [this, request] { return request == FRequest; },
        [this, merge] {
            FMerged = std::move(merge->Merged);
            FLineEnd = std::move(merge->LineEnd);
            FConflicts = merge->Conflicts;
            FResult->document()->setUndoRedoEnabled(true);
            FResult->setReadOnly(false);
            FMerging = false;
            Merged.Send();
        });
}

bool ShowMergeWindow(TMergeFrame* frame, const std::string& outputFileName, bool wait) {
    auto* window = new TDialog("Merge");
    window->setObjectName("MergeViewerWindow");
    window->setWindowFlag(Qt::WindowMaximizeButtonHint);
    frame->setParent(window);
    const bool saves = !outputFileName.empty();
    window->SetBody(Column{Stretch(frame), Buttons(saves ? Ok | Cancel : TButtons(TModalResult::Close))});
    if (saves) {
        QPushButton* save = window->StandardButton(Ok);
        save->setText("&Save");
        save->setToolTip(ToQt(outputFileName));
        // There is a result to save once the texts are merged.
        save->setEnabled(!frame->Merging());
        frame->Merged.Add([save = QPointer(save)] {
            if (save)
                save->setEnabled(true);
        });
        // A failed write shows its message and keeps the window, and with it the result. The file holds the result
        // as the window closes, and it reaches the disk aside: until it is there the frame outlives its window, and
        // should it not get there, the old file is back and the frame comes back in a window of its own.
        window->OnAccept([frame, outputFileName] {
            const QPointer<TMergeFrame> kept(frame);
            WriteFileAside(outputFileName, frame->ResultText(), TSafeFileStream::TAccess::Usual,
                           [kept, outputFileName] {
                               if (!kept)
                                   return;
                               ShowMergeWindow(kept, outputFileName, false);
                               kept->show();
                           });
            frame->setParent(nullptr);
            // After the save's own end, which shows the frame again if it failed.
            RunAside([kept] {
                Post(nullptr, [kept] {
                    if (kept && !kept->parent())
                        delete kept.data();
                });
            });
        });
    }
    window->resize(1000, 700);
    if (!wait) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setModal(false);
        window->show();
        return false;
    }
    const std::unique_ptr<TDialog> owned(window);
    return window->ShowModal() == Ok;
}

namespace {

std::string TextOf(const Ref<TStream>& stream, const std::string& fileName, TOTADiffFlag flag) {
    if (flag >= TOTADiffFlag::Stream) {
        if (!stream)
            return {};
        stream->Seek(0);
        return stream->ReadToEnd();
    }
    return FileExists(fileName) ? ReadFile(fileName) : std::string();
}

QWidget* NewViewerWindow(const char* name, const QString& caption, QWidget* frame) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(name);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(window);
    frame->setParent(window);
    layout->addWidget(frame);
    window->resize(1000, 700);
    window->show();
    return window;
}

/// The viewer that comes with the IDE, for differences and for merges.
class TDefaultDiffViewer : public IOTACustomDifferenceViewer, public IOTACustomMergeViewer {
public:
    std::string GetName() override { return std::string(DefaultViewerName); }
    std::string GetDisplayName() override { return "Default Viewer"; }

    void ShowDifference(const Ref<TStream>& left, const Ref<TStream>& right, const std::string& leftDisplayName,
                        const std::string& rightDisplayName, const std::string& leftFileName,
                        const std::string& rightFileName, TOTADiffFlag leftFlag, TOTADiffFlag rightFlag) override {
        auto* frame = new TDifferenceFrame;
        frame->SetTexts(leftDisplayName, TextOf(left, leftFileName, leftFlag), rightDisplayName,
                        TextOf(right, rightFileName, rightFlag));
        NewViewerWindow("DifferenceViewerWindow", "Differences", frame);
    }

    void ShowMerge(const Ref<TStream>& base, const Ref<TStream>& theirs, const Ref<TStream>& mine,
                   const std::string& baseDisplayName, const std::string& theirDisplayName,
                   const std::string& myDisplayName, const std::string& fileName, const std::string& baseFileName,
                   const std::string& theirFileName, const std::string& myFileName, bool wait) override {
        auto text = [](const Ref<TStream>& stream, const std::string& fileName) {
            return TextOf(stream, fileName, stream ? TOTADiffFlag::Stream : TOTADiffFlag::File);
        };
        auto* frame = new TMergeFrame;
        frame->SetTexts(myDisplayName, text(mine, myFileName), baseDisplayName, text(base, baseFileName),
                        theirDisplayName, text(theirs, theirFileName));
        ShowMergeWindow(frame, fileName, wait);
    }
};

int DiffIndex = -1, MergeIndex = -1;

}  // namespace

void InitDiffView() {
    auto viewer = New<TDefaultDiffViewer>();
    const auto viewers = Service<IDifferenceViewers>();
    DiffIndex = viewers->Differences().RegisterCustomDifferenceViewer(viewer);
    MergeIndex = viewers->Merges().RegisterCustomMerge(viewer);
}

void DoneDiffView() {
    if (FinishAtEnd && HasApplication())
        Application().Ending.Remove(std::exchange(FinishAtEnd, 0));
    FinishLeftJobs();
    if (const auto viewers = Service<IDifferenceViewers>()) {
        viewers->Differences().UnRegisterCustomDifferenceViewer(std::exchange(DiffIndex, -1));
        viewers->Merges().UnRegisterCustomMerge(std::exchange(MergeIndex, -1));
    }
}

}  // namespace tavrin
