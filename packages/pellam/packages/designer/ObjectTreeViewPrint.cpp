/*
 * Turns the rows of the Object TreeView into one picture and sends it to the printer or to a file.
 * PrintObjectTree collects the choices in one dialog and hands them to a second, whose PopulateIt
 * is the callback that MetaPrint and MetaSave get the picture from. PopulateIt calls RenderTree,
 * which has TreePrintLines flatten the tree into lines first and then paints them with the cells
 * of ConnectorCells. Columns and connectors are settled in that list, so the painting only scales
 * them to pixels. The choices go back to the environment options last, after the printing or
 * saving.
 */
#include "pellam/packages/designer/ObjectTreeViewPrint.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cmath>

#include "base/Errors.h"
#include "base/Threads.h"
#include "controls/VirtualTree.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Layout.h"
#include "ui/Printing.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int PrintFormHelp = 3276;
constexpr int TextGap = 5, LineEndGap = 10;
constexpr char SampleText[] = "Wg";

// With several rows selected the topmost one wins, and only its branch prints. Null, when none is
// selected, leaves TreePrintLines starting at the tree's first row.
TVirtualNode* FirstSelectedInTreeOrder(TVirtualTree& tree) {
    for (TVirtualNode* node = tree.First(); node; node = tree.Next(node))
        if (tree.IsSelected(node))
            return node;
    return nullptr;
}

bool IsOdd(int value) {
    return value % 2 != 0;
}

/// The eight connector cells, each one indent wide and one line high, by TTreeConnector.
std::array<QPicture, 8> ConnectorCells(int width, int height, int button) {
    std::array<QPicture, 8> cells;
    const QPen silver(QColor(192, 192, 192)), black(Qt::black);
    for (int index = 0; index < int(cells.size()); ++index) {
        const auto kind = TTreeConnector(index);
        // The picture records what this painter does. The recording ends when the painter leaves
        // scope, which each continue below brings about too.
        QPainter painter(&cells[index]);
        // Every cell brings its own white ground, so Blank needs nothing more, and a cell covers
        // whatever was painted beneath it.
        painter.fillRect(0, 0, width, height, Qt::white);
        if (kind == TTreeConnector::Blank)
            continue;
        painter.setPen(silver);
        // Relies on the enum's order: the three Last kinds come first, so anything beyond
        // LastClosed that gets this far is a Middle kind or Continuation.
        const bool last = index <= int(TTreeConnector::LastClosed);
        if (kind == TTreeConnector::Continuation) {
            painter.drawLine(width / 2, 0, width / 2, height);
            continue;
        }
        // Down to the middle for the last child, all the way for a middle one; then across to the item.
        painter.drawLine(width / 2, 0, width / 2, last ? height / 2 : height);
        painter.drawLine(width / 2, height / 2, width, height / 2);
        const bool open = kind == TTreeConnector::LastOpen || kind == TTreeConnector::MiddleOpen;
        const bool closed = kind == TTreeConnector::LastClosed || kind == TTreeConnector::MiddleClosed;
        if (!open && !closed)
            continue;
        // The button size is even, which gives the box a middle pixel to put on the connector
        // lines. With width 20, height 16 and button 8 it covers 6 to 14 across and 4 to 12 down,
        // centred on 10 and 8.
        const QRect box(width / 2 - button / 2, height / 2 - button / 2, button + 1, button + 1);
        painter.setPen(black);
        painter.setBrush(Qt::white);
        // A one-pixel outline reaches one pixel further right and down than the rectangle's size,
        // hence the smaller rectangle.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        // The bar keeps two pixels clear of the frame, 8 to 12 in a box that starts at 6. Alone it
        // is the minus of an open row; the upright below makes it the plus of a closed one.
        painter.drawLine(box.left() + 2, height / 2, box.left() + button - 2, height / 2);
        if (closed)
            painter.drawLine(width / 2, box.top() + 2, width / 2, box.top() + button - 2);
    }
    return cells;
}

}  // namespace

std::vector<TTreePrintLine> TreePrintLines(TVirtualTree& tree, TTreePrintFlags flags) {
    std::vector<TTreePrintLine> lines;
    TVirtualNode* first = tree.First();
    if (!first)
        return lines;
    TVirtualNode* start = first;
    if (flags.Selected)
        if (TVirtualNode* selected = FirstSelectedInTreeOrder(tree))
            start = selected;
    // A selected row prints with what it holds only; its own level sits one column further left.
    const int minLevel = start->Level() + (flags.Selected ? 1 : 0);
    // Together baseLevel and shift put the starting row in column 0, wherever it sits in the tree.
    // Starting at level 2 below the first row, baseLevel is 1 and shift is 1, so a child at level
    // 3 gets column 3 - 1 - 1 = 1.
    const int baseLevel = start->Level() - (start != first ? 1 : 0);
    const int shift = start != first ? 1 : 0;
    const auto column = [&](const TVirtualNode* node) { return node->Level() - baseLevel - shift; };
    const TWalk walk = flags.Visible ? TWalk::Visible : TWalk::Existing;
    // The starting row is let through by name because, with Selected set, its own level is below
    // minLevel. The walk ends at the first later row that is not deeper than it, which is where
    // its branch is over.
    for (TVirtualNode* node = start; node && (node == start || node->Level() >= minLevel); node = tree.Next(node, walk)) {
        TTreePrintLine& line = lines.emplace_back(TTreePrintLine{.Node = node, .Column = column(node)});
        // The first line keeps no connector and no cells, as no printed row stands above it to
        // link to.
        if (node == start)
            continue;
        // The connector is reckoned as an offset into the enum: 0 for a last child or 3 for one
        // with a sibling after it, plus 1 if it has children, plus 1 more if it prints closed. A
        // collapsed row with a later sibling gives 3 + 1 + 1 = 5, MiddleClosed, when only visible
        // rows print, and 4, MiddleOpen, otherwise.
        int index = node->Parent() && node->NextSibling() ? int(TTreeConnector::MiddleChild) : 0;
        if (node->HasChildren()) {
            ++index;
            // Printing every row, a collapsed one prints open, with all it holds below it.
            if (!node->Expanded() && flags.Visible)
                ++index;
        }
        line.Connector = TTreeConnector(index);
        // The lines of the ancestors that have rows after this one pass by it, each in its ancestor's column.
        for (const TVirtualNode* ancestor = node->Parent(); ancestor && ancestor->Parent() && ancestor->Level() >= minLevel;
             ancestor = ancestor->Parent())
            line.Cells.emplace_back(column(ancestor) - 1, ancestor->NextSibling() ? TTreeConnector::Continuation
                                                                                  : TTreeConnector::Blank);
    }
    return lines;
}

TMetafile RenderTree(TVirtualTree& tree, TTreePrintFlags flags, const QPaintDevice& reference) {
    const std::vector<TTreePrintLine> lines = TreePrintLines(tree, flags);
    QFont font = tree.font();
    // A font set in pixels reports no point size, so its points are worked back from the pixels at
    // the reference's resolution. At 96 dots per inch, 9 points and 12 pixels are the same font.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / reference.logicalDpiY();
    // In pixels, so that the picture's text keeps its size wherever it is played.
    font.setPixelSize(std::max(1, int(std::lround(points * reference.logicalDpiY() / 72.0))));
    const QFontMetrics metrics(font, &reference);
    const int indent = std::max(1, tree.indentation());
    const QSize image = tree.iconSize().isValid() ? tree.iconSize() : QSize(16, 16);

    // A line is as high as the icon or the text with some air, whichever is more: a 9 point font
    // of 12 pixels needs 12 + 4 = 16. Rounding up to an even number, here and for the button,
    // keeps the halves taken in ConnectorCells exact.
    int lineHeight = std::max(image.height(), font.pixelSize() + int(points) / 2);
    lineHeight += IsOdd(lineHeight) ? 1 : 0;
    int button = std::min(lineHeight, indent) / 2;
    button += IsOdd(button) ? 1 : 0;

    int width = 1;
    for (const auto& line : lines) {
        const std::string text = tree.OnGetText ? tree.OnGetText(*line.Node, 0) : std::string();
        // Room for two images is counted although one is drawn; the spare one also takes up
        // TextGap. In column 1, with an indent of 20, images of 16 and a text of 50, the line asks
        // for 40 + 32 + 50 + 10 = 132, while the text ends at 20 + 16 + 5 + 50 = 91.
        width = std::max(width, (line.Column + 1) * indent + 2 * image.width() +
                                    metrics.horizontalAdvance(ToQt(text)) + LineEndGap);
    }
    TMetafile metafile;
    // A tree without rows still gives a picture of one pixel by one, not an empty size.
    metafile.Size = QSize(width, std::max<int>(1, int(lines.size()) * lineHeight));
    metafile.Dpi = reference.logicalDpiY();
    metafile.LineHeight = lineHeight;

    const auto cells = ConnectorCells(indent, lineHeight, button);
    // Measured once on a sample with a capital and a descender, so that all lines share the same
    // baseline offset whatever letters their texts have.
    const int textOffset = (lineHeight - metrics.boundingRect(SampleText).height()) / 2;
    QPainter painter(&metafile.Picture);
    painter.fillRect(QRect(QPoint(), metafile.Size), Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 0;
    for (const auto& line : lines) {
        int x = line.Column * indent;
        // A cell's column is one less than its ancestor's, which is where that ancestor's own
        // connector was drawn. For a row in column 3, its parent's line passes in column 1. The
        // cells go first because their white ground would wipe out an icon or a text.
        for (const auto& [cellColumn, cell] : line.Cells)
            painter.drawPicture(cellColumn * indent, y, cells[size_t(cell)]);
        if (line.Connector)
            painter.drawPicture(x - indent, y, cells[size_t(*line.Connector)]);
        if (const QIcon icon = tree.OnGetImage ? tree.OnGetImage(*line.Node, 0) : QIcon(); !icon.isNull()) {
            const QRect place(x, y + (lineHeight - image.height()) / 2, image.width(), image.height());
            painter.fillRect(place, Qt::white);
            icon.paint(&painter, place);
            // Only a row with an icon moves its text along; without one the text starts where the
            // icon would have been.
            x += image.width();
        }
        const std::string text = tree.OnGetText ? tree.OnGetText(*line.Node, 0) : std::string();
        painter.setClipRect(QRect(x, y, width - x, lineHeight));
        painter.drawText(QPoint(x + TextGap, y + textOffset + metrics.ascent()), ToQt(text));
        // Clipping must be off again before the next line, whose connectors lie to the left of
        // this text's clip rectangle.
        painter.setClipping(false);
        y += lineHeight;
    }
    painter.end();
    // Done after the recording has ended, so that these bounds replace the ones Qt works out from
    // the drawing and the margins count as part of the picture.
    metafile.Picture.setBoundingRect(QRect(QPoint(), metafile.Size));
    return metafile;
}

// ---------------------------------------------------------------------------------------------------------------

TObjectTreeViewPrintForm::TObjectTreeViewPrintForm()
    : TDialog("Print Object TreeView", PrintFormHelp),
      PrintSelected(CheckBox("PrintSelected", "Print only the selected &item and its children")),
      PrintVisible(CheckBox("PrintVisible", "Print only &visible and expanded items")),
      PrintHeader(CheckBox("PrintHeader", "Print header && &page numbers (if needed)")),
      PrintBorder(CheckBox("PrintBorder", "Print page &borders")),
      PrintToSingle(CheckBox("PrintToSingle", "Print on a &single page")),
      PrintToFile(CheckBox("PrintToFile", "Print to &file")),
      SetupBtn(Button("SetupBtn", "Se&tup...", [] { Printer().Setup(); })) {
    SetComponentName(this, "ObjectTreeViewPrintForm");
    OnChange({PrintToFile}, [this] { PrintToFileClick(); });
    SetBody(Column{Group(" Options ", Column{PrintSelected, PrintVisible, HorizontalLine(), PrintHeader, PrintBorder,
                                             PrintToSingle, PrintToFile}),
                   Buttons(Ok | Cancel | Help, {SetupBtn})});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Puts the controls in step with the unticked box before anything has changed it.
    PrintToFileClick();
}

void TObjectTreeViewPrintForm::PrintToFileClick() {
    // A file has no pages: what pages are made of is the printer's business only.
    const bool printing = !PrintToFile->isChecked();
    // Disabling leaves the ticks as they are, so PrintObjectTree still stores these choices after
    // writing to a file.
    for (QWidget* control : std::initializer_list<QWidget*>{PrintHeader, PrintToSingle, PrintBorder, SetupBtn})
        control->setEnabled(printing);
}

// ---------------------------------------------------------------------------------------------------------------

TObjectTreeViewPrintOMPForm::TObjectTreeViewPrintOMPForm(TVirtualTree& treeView, std::string headerCaption,
                                                         bool printHeader, bool printBorders, bool printToSingle,
                                                         TTreePrintFlags flags)
    : TDialog("Printing Object TreeView"),
      FTreeView(treeView),
      FHeaderCaption(std::move(headerCaption)),
      FPrintHeader(printHeader),
      FPrintBorders(printBorders),
      FPrintToSingle(printToSingle),
      FFlags(flags),
      FProgress(Named<QProgressBar>("ProgressBar")) {
    SetComponentName(this, "ObjectTreeViewPrintOMPForm");
    // Customized hints with only a title leave the window without a close button; StartPrinting is
    // what ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FProgress->setRange(1, 100);
    SetBody(Column{Label("Label1", "One moment please, printing..."), FProgress});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The dialog itself is the reference device, so text is measured at its resolution. This works
// without the dialog being shown, which is how SaveIt is used.
TMetafile TObjectTreeViewPrintOMPForm::PopulateIt() {
    return RenderTree(FTreeView, FFlags, *this);
}

int TObjectTreeViewPrintOMPForm::Step() const {
    return FProgress->value();
}

void TObjectTreeViewPrintOMPForm::SetStep(int step) {
    FProgress->setValue(step);
    // Printing holds the event loop: the bar paints now, not when printing is over.
    FProgress->repaint();
}

int TObjectTreeViewPrintOMPForm::Steps() const {
    return FProgress->maximum();
}

void TObjectTreeViewPrintOMPForm::SetSteps(int steps) {
    // The maximum never drops below the minimum of 1. A maximum of 0 would pull the minimum down
    // with it, and Qt shows a range of 0 to 0 as a busy bar without progress.
    FProgress->setMaximum(std::max(steps, FProgress->minimum()));
}

void TObjectTreeViewPrintOMPForm::ProgressIt(int step, int steps) {
    // The maximum goes first because QProgressBar ignores a value outside its range: step 120 of
    // 150 would be lost while the maximum is still 100.
    SetSteps(steps);
    SetStep(step);
}

bool TObjectTreeViewPrintOMPForm::SaveIt(std::string& path) {
    return MetaSave([this] { return PopulateIt(); }, path, FHeaderCaption);
}

void TObjectTreeViewPrintOMPForm::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    // A dialog can get more than one show event; the flag lets just the first of them start a
    // print.
    if (std::exchange(FStarted, true))
        return;
    // Once the window is on screen.
    Post(this, [this] { StartPrinting(); });
}

void TObjectTreeViewPrintOMPForm::StartPrinting() {
    Guarded([this] {
        MetaPrint([this] { return PopulateIt(); }, FHeaderCaption,
                  {.Header = FPrintHeader, .Borders = FPrintBorders, .ToSingle = FPrintToSingle},
                  [this](int step, int steps) { ProgressIt(step, steps); }, FTreeView.font());
    });
    EndModal(Ok);
}

// ---------------------------------------------------------------------------------------------------------------

void PrintObjectTree(TVirtualTree& tree, const std::string& title) {
    auto& options = tavrin::EnvironmentOptions();
    TObjectTreeViewPrintForm dialog;
    // Pairs each box with the option that remembers it. The same table fills the dialog and later
    // stores it, so the two directions cannot drift apart.
    const std::pair<QCheckBox*, TBooleanPropField*> boxes[] = {
        {dialog.PrintSelected, &options.MetaPrintSelected}, {dialog.PrintVisible, &options.MetaPrintVisible},
        {dialog.PrintHeader, &options.MetaPrintHeader},     {dialog.PrintBorder, &options.MetaPrintBorder},
        {dialog.PrintToSingle, &options.MetaPrintToSingle}, {dialog.PrintToFile, &options.MetaPrintToFile},
    };
    for (const auto& [box, field] : boxes)
        box->setChecked(field->Value());
    if (!dialog.Execute())
        return;

    const TTreePrintFlags flags{.Selected = dialog.PrintSelected->isChecked(),
                                .Visible = dialog.PrintVisible->isChecked()};
    TObjectTreeViewPrintOMPForm progress(tree, title, dialog.PrintHeader->isChecked(), dialog.PrintBorder->isChecked(),
                                         dialog.PrintToSingle->isChecked(), flags);
    // The file branch never shows the progress dialog; it only uses it to make and save the
    // picture.
    if (dialog.PrintToFile->isChecked()) {
        std::string path = options.MetaPrintFile.Value();
        // Cancelling here leaves before any option is set, just as cancelling the first dialog
        // does. Otherwise path comes back as the one to offer next time.
        if (!progress.SaveIt(path))
            return;
        options.MetaPrintFile.Set(path);
    } else {
        progress.ShowModal();
    }
    for (const auto& [box, field] : boxes)
        field->Set(box->isChecked());
    options.MetaPrintOptions.SavePropValues();
}

}  // namespace pellam
