/*
 * These tests follow the printing of an object tree from its rows to a file. A small fixed tree is
 * laid out as lines with connectors, drawn as a picture, written in three formats and cut into
 * pages. The last tests drive the print form and the whole command, answering its dialogs through
 * handlers that must be queued before the command opens them. The choices made there are read back
 * from the shared environment options.
 */
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "controls/VirtualTree.h"
#include "pellam/packages/designer/ObjectTreeViewPrint.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using enum TTreeConnector;

// As a base class it is constructed before the fixture's members, so the application object exists
// by the time Tree, a widget, is made.
struct TApplicationFirst {
    TApplicationFirst() { NeedApplication(); }
};

/// Form1 ( Panel1 ( Button1, Edit1 ), Timer1 ( Item ) ), with Timer1 collapsed.
struct TreePrinting : testing::Test, TApplicationFirst {
    TreePrinting() {
        // Each node carries a pointer to a string literal, which outlives the tree, so the text
        // needs no owner.
        Tree.OnGetText = [](TVirtualNode& node, int) { return std::string(node.DataOr<const char*>()); };
        TVirtualNode* form = Tree.AddChild(nullptr, "Form1");
        Panel = Tree.AddChild(form, "Panel1");
        Tree.AddChild(Panel, "Button1");
        Tree.AddChild(Panel, "Edit1");
        Timer = Tree.AddChild(form, "Timer1");
        Tree.AddChild(Timer, "Item");
        Tree.SetExpanded(form, true);
        Tree.SetExpanded(Panel, true);
    }

    /// "text@column:connector[cells]" for each line.
    std::vector<std::string> Lines(TTreePrintFlags flags) {
        std::vector<std::string> result;
        for (const auto& line : TreePrintLines(Tree, flags)) {
            std::string text = Tree.OnGetText(*line.Node, 0) + "@" + std::to_string(line.Column);
            // The top row has no connector and gets no colon part: "Form1@0".
            if (line.Connector)
                text += ":" + std::to_string(int(*line.Connector));
            // The cells are the columns to the left that a line passes through or leaves blank.
            // Button1 gets "[0|]" because Panel1 above it has a later sibling, Timer1; Item gets
            // "[0 ]" because Timer1 is the last child.
            for (const auto& [column, cell] : line.Cells)
                text += "[" + std::to_string(column) + (cell == Continuation ? "|" : " ") + "]";
            result.push_back(text);
        }
        return result;
    }

    TVirtualTree Tree{"TreeView"};
    TVirtualNode *Panel, *Timer;
};

// The connector's number depends on the row's place and state. Panel1, open with a sibling after
// it, has 4; Button1, a leaf with a sibling after it, 3; Edit1, a last leaf, 0. Timer1, the last
// child, has 1 when laid out as open and 2 when closed.
TEST_F(TreePrinting, LaysOutTheRowsWithTheirConnectors) {
    // Every row, the collapsed one as if open.
    EXPECT_THAT(Lines({}), ElementsAre("Form1@0", "Panel1@1:4", "Button1@2:3[0|]", "Edit1@2:0[0|]", "Timer1@1:1",
                                       "Item@2:0[0 ]"));
    // Only what can be seen: the collapsed row closed, without its child.
    EXPECT_THAT(Lines({.Visible = true}),
                ElementsAre("Form1@0", "Panel1@1:4", "Button1@2:3[0|]", "Edit1@2:0[0|]", "Timer1@1:2"));
    // With nothing selected, all of the first row.
    EXPECT_THAT(Lines({.Selected = true}), ElementsAre("Form1@0", "Panel1@1:4", "Button1@2:3[0|]", "Edit1@2:0[0|]",
                                                       "Timer1@1:1", "Item@2:0[0 ]"));
    // The selected row and what it holds, at the left edge; its sibling is left out.
    Tree.SelectOnly(Panel);
    // Each column is one less than in the full tree, and the cells for column 0 are gone, since
    // Panel1 is now the top row and has no sibling line to carry down.
    EXPECT_THAT(Lines({.Selected = true}), ElementsAre("Panel1@0", "Button1@1:3", "Edit1@1:0"));
}

TEST_F(TreePrinting, DrawsOneLinePerRowAndWritesItToAFile) {
    QWidget reference;
    const TMetafile all = RenderTree(Tree, {}, reference);
    ASSERT_GT(all.LineHeight, 0);
    // An even height can be halved without a remainder.
    EXPECT_EQ(all.LineHeight % 2, 0);
    // Six rows are laid out with no flags, against five below, where Item is hidden under the
    // collapsed Timer1.
    EXPECT_EQ(all.Size.height(), 6 * all.LineHeight);
    const TMetafile visible = RenderTree(Tree, {.Visible = true}, reference);
    EXPECT_EQ(visible.Size.height(), 5 * visible.LineHeight);
    // The deepest rows start at column 2, so the picture has to be wider than two indentations.
    EXPECT_GT(all.Size.width(), 2 * Tree.indentation());

    const TTempDirectory folder;
    // The picture has its name at once, and the disk is waited for aside.
    const uint64_t syncs = MainThreadDiskSyncs();
    MetaWrite(all, folder / "tree.svg", "Unit1.sfm");
    EXPECT_EQ(MainThreadDiskSyncs(), syncs);
    // The row's text can be found in the SVG as text, so it was not turned into outlines or
    // pixels.
    EXPECT_THAT(ReadFile(folder / "tree.svg"), HasSubstr("Button1"));
    MetaWrite(all, folder / "tree.png", "Unit1.sfm");
    // The file name's extension picks the format. A PNG starts with a byte that is not a letter,
    // so the name is looked for from offset 1.
    EXPECT_EQ(ReadFile(folder / "tree.png").substr(1, 3), "PNG");
    MetaWrite(all, folder / "tree.pdf", "Unit1.sfm");
    EXPECT_EQ(ReadFile(folder / "tree.pdf").substr(0, 5), "%PDF-");
}

// The picture is 300 by 1000 at 100 dpi with lines of 30. A page 610 high holds 20 whole lines, a
// band of 600, so 1000 needs two rows of pages. At 200 dpi the scale is 2, a page 600 high holds
// 300 of the picture, and four rows are needed. Fitting on one page takes the smaller ratio, 500 /
// 1000 = 0.5, but stops at the scale the dpi gives.
TEST(MetaPages, CutsBetweenLinesOrFitsOnOnePage) {
    TMetafile metafile;
    metafile.Size = QSize(300, 1000);
    metafile.Dpi = 100;
    metafile.LineHeight = 30;
    const struct {
        QSize page;
        int dpi, header;
        bool toSingle;
        int columns, rows, band;
        double scale;
    } cases[] = {
        {{600, 610}, 100, 0, false, 1, 2, 600, 1.0},     // the band ends on a whole line
        {{600, 650}, 100, 40, false, 1, 2, 600, 1.0},    // the header takes its room from each page
        {{600, 600}, 200, 0, false, 1, 4, 300, 2.0},     // finer dots make more pages
        {{200, 3000}, 100, 0, false, 2, 1, 3000, 1.0},   // too wide: pages side by side
        {{600, 500}, 100, 0, true, 1, 1, 1000, 0.5},     // shrunk to fit one page
        {{600, 5000}, 100, 0, true, 1, 1, 1000, 1.0},    // a small picture is not blown up
    };
    for (const auto& c : cases) {
        const TMetaPages pages = MetaPaginate(metafile, c.page, c.dpi, c.header, c.toSingle);
        // The page size is different in each case, so printing it tells which one failed.
        EXPECT_EQ(pages.Columns, c.columns) << c.page.width() << "x" << c.page.height();
        EXPECT_EQ(pages.Rows, c.rows) << c.page.width() << "x" << c.page.height();
        EXPECT_EQ(pages.BandHeight, c.band) << c.page.width() << "x" << c.page.height();
        EXPECT_DOUBLE_EQ(pages.Scale, c.scale) << c.page.width() << "x" << c.page.height();
    }
}

TEST(TreePrintForm, PrintingToAFileLeavesThePagesOptionsOut) {
    NeedApplication();
    TObjectTreeViewPrintForm form;
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (QWidget* control : {(QWidget*)form.PrintHeader, (QWidget*)form.PrintToSingle, (QWidget*)form.PrintBorder,
                             (QWidget*)form.SetupBtn})
        EXPECT_TRUE(control->isEnabled());
    form.PrintToFile->setChecked(true);
    for (QWidget* control : {(QWidget*)form.PrintHeader, (QWidget*)form.PrintToSingle, (QWidget*)form.PrintBorder,
                             (QWidget*)form.SetupBtn})
        EXPECT_FALSE(control->isEnabled());
    // What to print still matters for a file, so this choice stays open.
    EXPECT_TRUE(form.PrintSelected->isEnabled());
}

TEST_F(TreePrinting, TheChoicesAreKeptOnlyWhenTheTreeWasWritten) {
    // The starting state is known: print to a file, the whole tree, no file name yet.
    auto& options = tavrin::EnvironmentOptions();
    options.MetaPrintToFile.Set(true);
    options.MetaPrintSelected.Set(false);
    options.MetaPrintFile.Set("");
    const TTempDirectory folder;
    // Queues the answer to the print form: it checks that the option for a file was taken over,
    // sets the selection box and accepts.
    const auto choose = [](bool selected) {
        OnNextDialog([selected](QWidget& dialog) {
            auto& form = dynamic_cast<TObjectTreeViewPrintForm&>(dialog);
            EXPECT_TRUE(form.PrintToFile->isChecked());
            form.PrintSelected->setChecked(selected);
            form.EndModal(Ok);
        });
    };

    // A cancelled file choice keeps everything as it was, the check boxes too.
    choose(true);
    // Handlers are used up in the order they are queued, so this one meets the file dialog that
    // follows the print form.
    OnNextDialog([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    PrintObjectTree(Tree, "Unit1.sfm");
    // The box was ticked in the accepted form, yet the option is still false.
    EXPECT_FALSE(options.MetaPrintSelected.Value());
    EXPECT_EQ(options.MetaPrintFile.Value(), "");

    choose(true);
    const std::string path = folder / "tree.svg";
    OnNextDialog([&path](QWidget& dialog) {
        ASSERT_TRUE(dynamic_cast<QFileDialog*>(&dialog));
        // The name is the one Qt gives the line edit in its own, non-native file dialog.
        auto* name = FindComponent<QLineEdit>(&dialog, "fileNameEdit");
        SetText(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    PrintObjectTree(Tree, "Unit1.sfm");
    EXPECT_TRUE(options.MetaPrintSelected.Value());
    EXPECT_EQ(options.MetaPrintFile.Value(), path);
    // The selection was asked for but no row is selected, so the whole tree is written, Form1
    // included.
    EXPECT_THAT(ReadFile(path), HasSubstr("Form1"));
}

}  // namespace
}  // namespace pellam
