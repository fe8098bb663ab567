#include <QLabel>
#include <QScreen>

#include "base/Files.h"
#include "controls/VirtualTree.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/forms/WindowedPrograms.h"
#include "tests/journeys/inspector/Hovering.h"
#include "ui/Components.h"
#include "ui/Hints.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

struct TPlace {
    int X, Y;
};

/// The example converter, copied from the examples into the user's home.
struct ConverterExample : WindowedPrograms {
    ConverterExample() {
        const std::string examples = JoinPath(LINTERA_SOURCE_DIR, "examples");
        for (const char* file : {"Converter/Converter.sproj", "Converter/Converter.spr", "Converter/ConverterMain.pas",
                                 "Converter/ConverterMain.sfm"}) {
            ForceDirectories(ExtractFileDir(Path(file)));
            CopyFile(JoinPath(examples, file), Path(file));
        }
    }

    /// A place of the form's client area in the window, whose menu bar above it is as high as the desktop makes it.
    TPlace Below(const std::string& window, int x, int y) const {
        return {x, y + Desktop.Size(window).second - ClientHeight};
    }
    static constexpr int ClientHeight = 156;
};

TEST_F(ConverterExample, ConvertsOnAClickStopsInItsHandlerAndShowsABadValueWithoutEnding) {
    const std::string unit = Path("Converter/ConverterMain.pas");
    Run({"-NS", Path("Converter/Converter.sproj")}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        const std::string window = RunWithBreakpointAt(unit, "ResultLabel.Caption := Description", "Temperature Converter");
        // As wide as its form file says, menu bar or not.
        EXPECT_EQ(Desktop.Size(window).first, 352);
        const auto [convertX, convertY] = Below(window, 281, 30);
        ClickToStop(window, convertX, convertY);
        EXPECT_EQ(CurrentLine(), LineOf(unit, "ResultLabel.Caption := Description"));
        EXPECT_THAT(CurrentDebugger().Evaluate({.Expression = "Description"}).Text, HasSubstr("= 68 "));
        Press("F5");
        Press("F9");
        WaitFor(Running);

        // A value that is no temperature, converted by Return, which runs the default button: the debugger asks,
        // then the program says so and goes on.
        const auto [editX, editY] = Below(window, 160, 28);
        Desktop.Click(window, editX, editY);
        Desktop.Press(window, "ctrl+a w a r m");
        std::string asked;
        ExpectDialog("Debugger Exception Notification", [&](QWidget&) {
            asked = Get<QLabel>("lbExceptionMessage").text().toStdString();
            Click("ContinueButton");
        });
        Desktop.Press(window, "Return");
        WaitForDialogs();
        EXPECT_THAT(asked, HasSubstr("\"warm\" is not a temperature"));
        const std::string message = AwaitWindow("Converter");
        Desktop.Press(message, "Return");
        AwaitNoWindow("Converter");

        // File > Exit ends it.
        Desktop.Press(window, "alt+f");
        Desktop.Press(window, "x");
        WaitFor(Ended);
        AwaitNoWindow("Temperature Converter");
    });
}

TEST_F(ConverterExample, StoppedInItsHandlerTheClassLibrarysCallsAndFieldsReadAsDeclared) {
    const std::string unit = Path("Converter/ConverterMain.pas");
    Run({"-NS", Path("Converter/Converter.sproj")}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        const std::string window = RunWithBreakpointAt(unit, "Description := DescribeConversion", "Temperature Converter");
        const auto [convertX, convertY] = Below(window, 281, 30);
        ClickToStop(window, convertX, convertY);

        // The calls that led to the handler, the class library's among them, as its sources name them: the handler
        // and the calls that led to it from the class library's event.
        const TStrings headers = TopCalls();
        EXPECT_THAT(headers, Contains(HasSubstr("Controls.TControl.Click"))) << Join(headers, "\n");
        EXPECT_THAT(headers, Contains(HasSubstr("StdCtrls.TCustomButton.Click"))) << Join(headers, "\n");
        EXPECT_THAT(headers, Contains(HasSubstr("Controls.ControlEvent("))) << Join(headers, "\n");
        EXPECT_THAT(Join(headers, "\n"), Not(HasSubstr("CONTROLS.")));

        // The edit under the mouse: its fields as declared, its long value kept inside the screen.
        const std::string source = ReadFile(unit);
        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        const auto [line, column] = Hovering::PlaceOf(source, "DescribeConversion(ValueEdit.Text");
        const QPoint point(editor.Geometry().XFromCol(column + 20), editor.Geometry().LineRect(line).center().y());
        QCursor::setPos(editor.viewport()->mapToGlobal(point));
        tessel::ActivateHint(editor.viewport(), point);
        WaitFor([] { return Hovering::ValueWindows().size() == 1; });
        TVirtualTree& tip = *Hovering::ValueWindows().front();
        const std::string row = Hovering::Rows(tip).front();
        EXPECT_THAT(row, HasSubstr("FName: 'ValueEdit'"));
        EXPECT_THAT(row, Not(HasSubstr("FNAME")));
        const QRect screen = tip.screen()->availableGeometry(), shown = tip.window()->geometry();
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                            << shown.height();
        EXPECT_GT(shown.x(), screen.left()) << "the value starts where the mouse points";
        Screenshot("converter-value");
        tessel::CancelHint();
        tip.window()->close();

        Press("F9");
        WaitFor(Running);
        Desktop.Press(window, "alt+f");
        Desktop.Press(window, "x");
        WaitFor(Ended);
    });
}

}  // namespace
