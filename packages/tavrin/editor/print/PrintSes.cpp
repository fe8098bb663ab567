/*
 * Prints a view as a chain of posted calls, each doing one slice of work and posting the next.
 * TPrintSession first runs the lines through TPrintLayout, then draws one page per call, reading
 * the lines again for their text and colours. The pending call owns the session: when a step posts
 * nothing more, the session goes, and with it the status window and the print job. Drawing can't
 * begin before the layout is complete, because the header shows the page count.
 */
#include "tavrin/editor/print/PrintSes.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <memory>
#include <tuple>

#include "base/Format.h"
#include "edit-engine/Queries.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/paint/CellText.h"
#include "tavrin/editor/print/PrintLayout.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "ui/Printing.h"

namespace tavrin {
namespace {

constexpr int HeaderRows = 2, LinesPerStep = 1000;

/// Shows for as long as it lives. The user's Cancel hides it.
class TPrintStatusDlg : public TDialog {
public:
    explicit TPrintStatusDlg(std::string_view caption) : TDialog("Print Status"), FModal(*this) {
        constexpr int InfoWidth = 280;
        SetComponentName(this, "PrintStatusDlg");
        QLabel* info = Note("lbInfo", Concat({"Printing ", caption}));
        info->setMinimumWidth(InfoWidth);
        SetBody(Column{info, Buttons(Cancel)});
        setModal(true);
        show();
    }

    // Whatever hides the window counts as a cancel, so the session must not hide it for another
    // reason.
    bool Cancelled() const { return isHidden(); }

private:
    TModalScope FModal;
};

/// The first and the last line. One that the text only ends at the start of does not count.
std::pair<int, int> LinesToPrint(const TEditorBuffer& buffer, bool printBlock) {
    const std::optional<TMarkedBlock> block = printBlock ? queries::MarkedBlock(buffer) : std::nullopt;
    const auto [start, after] = block ? block->Range : TCharRange{{0, 1}, buffer.Text().End()};
    const bool endsAtLineStart = after.Index == 0 && after.LineNum > start.LineNum && !(block && block->IsColumn());
    return {start.LineNum, after.LineNum - endsAtLineStart};
}

std::string Heading(TEditView& view) {
    // The date comes from the buffer of the top-level view if that is a TEditView, otherwise from
    // the view's own. Without a buffer or a date the heading is the caption alone.
    auto* top = dynamic_cast<TEditView*>(&view.TopLevelView());
    const TEditBuffer* buffer = (top ? top : &view)->GetEditBuffer();
    if (!buffer || buffer->GetEditorFileDate() == NoTime)
        return view.GetCaption();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(buffer->GetEditorFileDate() / NanosecondsPerSecond);
    return Concat({view.GetCaption(), "     ", FromQt(QLocale().toString(time, QLocale::ShortFormat))});
}

/// Everything on the page lies on a grid of character cells. It lays out and prints a slice at a time, each from a
/// posted call, so that the IDE goes on painting and Cancel answers in between; it lives as long as those calls.
class TPrintSession : public std::enable_shared_from_this<TPrintSession> {
public:
    TPrintSession(TEditView& view, const TPrintOptions& options, const TEditorFont& font)
        : FEditView(&view),
          FOptions(options),
          FColors(font.EdColors()),
          FEdFont(CreateFonts(FColors, font.Name(), font.Size(), &Printer().Device())),
          FColumns(Printer().PageSize().width() / FEdFont.AttrCharWidth),
          FFirstRow(options.HeaderPage ? HeaderRows : 0),
          FTextStart(TextStart()),
          FLayout(FColumns - FTextStart, Printer().PageSize().height() / FEdFont.AttrCharHeight - FFirstRow,
                  options.WrapLines),
          FHeading(Heading(view)) {
        // The stored option may still ask for colour when the printer chosen since has none.
        FOptions.UseColor &= !Printer().IsMonochrome();
        FText.SetFonts(FEdFont);
    }

    void Start(bool printBlock) {
        FCaption = FEditView->GetCaption();
        FStatus = std::make_unique<TPrintStatusDlg>(FCaption);
        std::tie(FNextLine, FLastLine) = LinesToPrint(*FEditView->EkView.Editor, printBlock);
        Next();
    }

private:
    /// What it throws ends the session, and the job prints nothing.
    void Next() {
        // The captured pointer keeps the session alive until the call has run. Nothing else holds
        // it once PrintEditView has returned.
        Post(nullptr, [self = shared_from_this()] { self->Step(); });
    }

    void Step() {
        // The user cancelled, or closed the file.
        if (FStatus->Cancelled() || !FEditView.Get())
            return;
        if (FNextLine <= FLastLine) {
            for (const int end = std::min(FNextLine + LinesPerStep, FLastLine + 1); FNextLine < end; ++FNextLine)
                FLayout.AddLine(FNextLine, ReadLine(FNextLine));
            return Next();
        }
        if (!FJob)
            FJob = std::make_unique<TPrintJob>(Printer(),
                                               FCaption.empty() ? Format("%s Print", ProductBaseName) : FCaption);
        if (FPage < FLayout.PageCount()) {
            FJob->DrawPage([this](QPainter& painter) { PrintPage(painter, FPage); });
            ++FPage;
            return Next();
        }
        FJob->Finish();
    }

    static std::string NumberText(int line) { return Format("%d: ", line); }

    /// The margin gives way where it would push the text off the page.
    int TextStart() const {
        // The last line of the text has the widest number, so its width is enough for all of them,
        // even when only a block is printed.
        const int numbers = FOptions.LineNumbers ? NumberText(FEditView->EkView.Editor->LastLine()).size() : 0;
        // With 80 columns, a margin of 5 and 1200 lines ("1200: " takes 6 cells) the text starts
        // at column 11. With only 10 columns it starts at 8, which leaves it two cells and cuts
        // the margin to 2. The numbers themselves are never cut.
        return std::max(std::min(FOptions.LeftMargin + numbers, FColumns - 2), numbers);
    }

    // Reads a line only when it isn't the one already held, so the rows of a wrapped line share
    // one read. The view returned, like FContext.AttrVec, holds only until another line is read.
    std::string_view ReadLine(int line) {
        if (std::exchange(FEditorLine, line) != line)
            GetLineContents(FEditView->EkView, line, FContext, false);
        return FContext.Buf;
    }

    void Draw(QPainter& painter, int column, int row, std::string_view text, TFontStyles styles = {},
              const QColor& color = Qt::black) {
        FText.Draw(painter, {column * FEdFont.AttrCharWidth, row * FEdFont.AttrCharHeight}, text, styles, color);
    }

    void PrintPage(QPainter& painter, int page) {
        if (FOptions.HeaderPage)
            PrintHeader(painter, page);
        int row = FFirstRow;
        for (const TPrintLayout::TRow& part : FLayout.RowsOf(page)) {
            // Only the first row of a wrapped line is numbered. The number ends where the text
            // starts: with the text at column 11, "42: " begins at column 7.
            if (const std::string number = NumberText(part.Line); FOptions.LineNumbers && part.Start == 0)
                Draw(painter, FTextStart - static_cast<int>(number.size()), row, number);
            PrintRuns(painter, row++, part);
        }
    }

    void PrintHeader(QPainter& painter, int page) {
        const std::string pages = Format("Page %d of %d", page + 1, FLayout.PageCount());
        const int pagesStart = FColumns - static_cast<int>(pages.size());
        // A layout of one unwrapped row cuts the heading by display width instead of bytes, so no
        // character is split. With 80 columns, "Page 3 of 12" starts at column 68 and the heading
        // gets 67, which leaves a blank cell between them.
        TPrintLayout heading(pagesStart - 1, 1, false);
        heading.AddLine(1, FHeading);
        Draw(painter, 0, 0, FHeading.substr(0, heading.RowsOf(0).front().End));
        Draw(painter, pagesStart, 0, pages);
    }

    void PrintRuns(QPainter& painter, int row, const TPrintLayout::TRow& part) {
        // Should the line be shorter now than when it was laid out, substr stops at its end, and a
        // row that starts beyond it draws nothing.
        const std::string_view text = ReadLine(part.Line).substr(0, part.End);
        size_t start = part.Start;
        int column = FTextStart;
        for (const TAttrEntry& run : FContext.AttrVec) {
            // Runs end at byte offsets of the whole line and have to be clipped to this row. For
            // bytes 10 to 20 and runs that end at 4, 15 and 30, the first is skipped and the
            // others draw 10 to 15 and 15 to 20.
            const size_t end = std::min<size_t>(run.ToCol, text.size());
            if (end <= start)
                continue;
            // A code beyond the colour table is drawn as plain text.
            const TSyntaxAttribute& look = FColors[run.SyntaxCode < FColors.size() ? run.SyntaxCode : +aiPlainText];
            const std::string_view segment = text.substr(start, end - start);
            Draw(painter, column, row, segment, FOptions.SyntaxPrint ? look.Modifier : TFontStyles(), InkFor(look));
            // Cells, not bytes: the two differ for wide and multibyte characters.
            column += CalcDisplayWidth(segment);
            start = end;
        }
    }

    /// Paper is white, whatever the colour scheme and the desktop are like.
    QColor InkFor(const TSyntaxAttribute& look) const {
        const QColor color = ToQColor(look.ForegroundColor);
        return FOptions.UseColor && !look.DefaultFG && color != Qt::white ? color : Qt::black;
    }

    // The order of these fields matters: the constructor's initialisers use the ones before them,
    // such as FColumns for FTextStart and both for FLayout.
    TWeak<TEditView> FEditView;
    TPrintOptions FOptions;
    // Only a reference: the colours must outlive the session, which goes on after PrintEditView
    // returns.
    const TSyntaxAttributes& FColors;
    TEdFontRecord FEdFont;
    int FColumns, FFirstRow, FTextStart;
    TPrintLayout FLayout;
    std::string FHeading;
    TCellText FText;
    /// Holds the line FEditorLine.
    TPaintContext FContext;
    // Lines count from 1, so 0 makes the first ReadLine fetch its line.
    int FEditorLine = 0;
    std::string FCaption;
    std::unique_ptr<TPrintStatusDlg> FStatus;
    int FNextLine = 0, FLastLine = -1, FPage = 0;
    /// Made once the layout is done; destroyed unfinished, it prints nothing.
    std::unique_ptr<TPrintJob> FJob;
};

}  // namespace

void PrintEditView(TEditView& view, const TPrintOptions& options, const TEditorFont& font, bool printBlock) {
    std::make_shared<TPrintSession>(view, options, font)->Start(printBlock);
}

}  // namespace tavrin
