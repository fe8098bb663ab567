/*
 * Prints a generated unit to a PDF through the IDE's print dialogs, then reads the file back as
 * text and as SVG to check page headers, line numbers, wrapping and colour. Each test registers
 * its dialog handlers before it invokes the print command, then waits for the status window to go
 * before it looks at the file.
 */
#include <QApplication>
#include <algorithm>

#include "base/Process.h"
#include "tests/journeys/search/Searching.h"
#include "ui/Printing.h"

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

struct Print : Searching {
    Print() { Tolerate("PrintStatusDlg"); }

    void ExpectPrint(TStrings clicks) {
        Printer().SetOutputFile(Path("out.pdf"));
        // Captures by copy, since the handler runs after this function has returned and its
        // argument is gone.
        ExpectDialog("PrintSelDlg", [=](QWidget&) {
            Tick(clicks);
            Screenshot("search-print-options");
            Click("OKButton");
        });
        ExpectDialog("PrintDialog", [](QWidget& dialog) { static_cast<QDialog&>(dialog).accept(); });
    }

    /// The printing goes on while the IDE serves the user; its window stays until the end.
    static void WaitForPrinting() {
        WaitFor([] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::ranges::none_of(windows, [](const QWidget* window) {
                return window->objectName() == "PrintStatusDlg" && window->isVisible();
            });
        });
    }

    /// What a tool of poppler-utils makes of the printed file.
    std::string Convert(std::string_view tool, std::string_view option) const {
        std::string output;
        // The final "-" sends the result to standard output, which is what gets returned.
        Aside([&] { output = RunProcess({{std::string(tool), std::string(option), Path("out.pdf"), "-"}}).Output; });
        return output;
    }
};

std::string Source() {
    std::string text = "unit Unit1;\n// " + std::string(300, 'w') + "tail\n";
    for (int line = 3; line <= 140; ++line)
        text += Format("const\tName%d = 'größe';\n", line);
    return text;
}

TEST_F(Print, MakesAPdfWithHeaderNumbersColoursAndTruePageCount) {
    With(Source(), [&] {
        ExpectPrint({"cbHeader", "cbLineNumbers", "cbColor", "cbWrapLines"});
        Menu("FilePrintItem");
        WaitForPrinting();
        TStrings pages = Split(Convert("pdftotext", "-layout"), "\f");
        // Each page ends in a form feed, so the split leaves an empty piece that would raise the
        // expected page count by one.
        pages.pop_back();
        ASSERT_GT(pages.size(), 1u);
        for (size_t page = 0; page < pages.size(); ++page)
            EXPECT_THAT(pages[page], ContainsRegex(Format("Unit1.pas.* Page %d of %d", page + 1, pages.size())));
        EXPECT_THAT(pages.front(), ContainsRegex("wtail\n *3: +const +Name3"));
        EXPECT_THAT(pages.back(), ContainsRegex("140: +const +Name140 = 'größe';"));
        EXPECT_THAT(Convert("pdftocairo", "-svg"), ContainsRegex("rgb\\(0%, *0%, *50"));

        // Otherwise the checks below could read the first print's output.
        DeleteFile(Path("out.pdf"));
        Press("Down Down Shift+Down");
        // The options last from the first print, so this click turns colour off while header and
        // numbers stay on.
        ExpectPrint({"cbColor"});
        Menu("FilePrintItem");
        WaitForPrinting();
        EXPECT_THAT(Convert("pdftotext", "-layout"),
                    AllOf(HasSubstr("Page 1 of 1"), HasSubstr("Name3"), Not(HasSubstr(" 4:"))));
        EXPECT_THAT(Convert("pdftocairo", "-svg"), Not(ContainsRegex("rgb\\(0%, *0%, *50")));
    });
}

TEST_F(Print, CancelLeavesNoFile) {
    With(Source(), [&] {
        ExpectPrint({});
        ExpectDialog("PrintStatusDlg", [](QWidget&) { Click("CancelButton"); });
        Menu("FilePrintItem");
        WaitForPrinting();
        EXPECT_FALSE(FileExists(Path("out.pdf")));
    });
}

}  // namespace
