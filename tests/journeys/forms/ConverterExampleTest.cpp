#include <QLabel>

#include "base/Files.h"
#include "tests/journeys/forms/WindowedPrograms.h"

namespace {

using testing::HasSubstr;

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
        OpenAt(unit, "ResultLabel.Caption := Description");
        Press("F5");
        Press("F9");
        const std::string window = AwaitWindow("Temperature Converter");
        // As wide as its form file says, menu bar or not.
        EXPECT_EQ(Desktop.Size(window).first, 352);
        const auto [convertX, convertY] = Below(window, 281, 30);
        Desktop.Click(window, convertX, convertY);
        WaitFor(Stopped);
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

}  // namespace
