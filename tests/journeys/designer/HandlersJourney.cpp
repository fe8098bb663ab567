#include <QTest>

#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/Sanitized.h"

namespace {

/// A user who gives the controls of a new form their handlers and builds the program.
class HandlersJourney : public DesignerUser {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
};

/// The first thing many write in a handler is a message box: a new form's unit uses what it needs.
TEST_F(HandlersJourney, AHandlerOfANewFormShowsAMessage) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", {61, 43});
        ASSERT_TRUE(button);
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, Where(button));
        WaitFor([] { return UnitText().find("procedure TForm1.Button1Click") != std::string::npos; });
        Settle();
        Type("ShowMessage('Hello');");
        EXPECT_TRUE(Compile()) << BuildMessages();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
