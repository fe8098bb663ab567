#include <QApplication>
#include <QTabBar>

#include "base/Packages.h"
#include "base/Paths.h"
#include "form-designer/FormDesignerLibrary.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/workbench/messages/MessageTree.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who comes to a place in a unit with a form (a compiler's error, a declaration) before any form was
/// designed: the place shows at once, in the unit's code, and the unit's form joins it once the form designer's
/// library is mapped, leaving the user where they are.
class FormUnitPlaces : public DesignerUser {
protected:
    FormUnitPlaces() {
        Unit = WriteFormUnit();
        Program = WriteProgram("app/Hello.spr", "Greeter := nil;\n  Greet;", "Greeting in 'Greeting.pas'");
    }

    /// The first start with the program writes the cache of the design packages that it loads, which the next one
    /// answers from, loading none of the designer.
    void StartOnce() {
        Run({"-NS", Program}, [&] { Settle(); });
    }

    /// The line of the unit's text that holds the part, from 1.
    int LineOf(std::string_view part) const {
        const TStrings lines = SplitLines(Read("app/Greeting.pas"));
        const auto found = std::ranges::find_if(lines, [&](const std::string& line) { return ContainsStr(line, part); });
        if (found == lines.end())
            throw Exception(Format("The unit has no \"%s\"", part));
        return static_cast<int>(found - lines.begin()) + 1;
    }

    /// Whether the editor showed the unit at the line by the time the form designer's library loaded: what shows
    /// the unit's form loads it, so a place that waited for the form shows after it. Asked before the step.
    std::function<bool()> ShownBeforeTheLibrary(int line) {
        auto shown = std::make_shared<std::optional<bool>>();
        const auto use = tavrin::WhenFormDesignerLoads([this, shown, line](designer::IFormDesignerLibrary&) {
            TEditView* page = FindTopEditView();
            *shown = page && page->GetFileName() == Unit && page->EkView.Cursor.LineNum == line;
        });
        return [shown, use] {
            tavrin::ForgetFormDesignerUse(use);
            return shown->value_or(false);
        };
    }

    /// The captions of the edit window's view tabs, the one that shows marked with a star.
    static std::string ViewTabs() {
        const auto& tabs = Get<QTabBar>("ViewBar");
        TStrings captions;
        for (int index = 0; index < tabs.count(); ++index)
            captions.push_back(FromQt(tabs.tabText(index)) + (index == tabs.currentIndex() ? "*" : ""));
        return Join(captions, " ");
    }

    /// Once the library is mapped the form is there on the Design tab, while the code still shows at the line and
    /// the editor keeps the focus.
    void ExpectTheFormAfterTheCode(int line) const {
        Settle();
        EXPECT_TRUE(tavrin::LoadedFormDesigner());
        EXPECT_EQ(Page().GetFileName(), Unit);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, line);
        EXPECT_THAT(ViewTabs(), testing::StartsWith("Code* Design "));
        EXPECT_EQ(QApplication::focusWidget(), FindComponent<TEditControl>(&GetTopEditWindow(), "Editor"));
        const auto designer = ShowDesign();
        EXPECT_EQ(designer->GetRootComponent()->GetName(), "Greeter");
        EXPECT_TRUE(designer->FindComponent("Button1"));
        EXPECT_FALSE(Page().GetEditBuffer()->GetIsModified());
    }

    std::string Unit, Program;
};

// An error in the unit, double-clicked in the Messages window, shows its line at once, before the form designer's
// library is mapped; the unit's form follows on the Design tab.
TEST_F(FormUnitPlaces, AnErrorInAUnitWithAFormShowsItsLineBeforeTheDesignerIsMapped) {
    Write("app/Greeting.pas", ReplaceStr(Read("app/Greeting.pas"), "Writeln('hello');", "Writeln(Missing);"));
    // A build in the background leaves the user where they are: the error is theirs to go to.
    SetCompiling("BackgroundCompilation", true);
    StartOnce();
    Run({"-NS", Program}, [&] {
        EXPECT_FALSE(Compile());
        EXPECT_THAT(BuildMessages(), HasSubstr("Missing"));
        ASSERT_FALSE(tavrin::LoadedFormDesigner());
        ASSERT_FALSE(FindEditBuffer(Unit));
        Menu("ViewMessagesItem");
        TMessageTree& messages = dynamic_cast<TMessageViewForm&>(*GetDesktopForm("MessageView")).CurMessageView();
        messages.SelectLine(FirstError());
        const QPoint row = messages.CellRect(messages.FocusedNode()).center();
        QTest::mouseClick(messages.viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(messages.viewport(), Qt::LeftButton, {}, row);
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        EXPECT_TRUE(tavrin::FormDesignerMapping());
        EXPECT_EQ(Page().GetFileName(), Unit);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, LineOf("Missing"));
        ExpectTheFormAfterTheCode(LineOf("Missing"));
    });
}

// Find Declaration, with its key, leads from the program into the unit with a form: the declaration shows before the
// form designer's library is mapped, and the form follows.
TEST_F(FormUnitPlaces, FindDeclarationLandsOnTheDeclarationInAUnitWithAForm) {
    StartOnce();
    Run({"-NS", Program}, [&] {
        ASSERT_FALSE(tavrin::LoadedFormDesigner());
        const auto shownFirst = ShownBeforeTheLibrary(LineOf("Greeter: TGreeter;"));
        ASSERT_EQ(Page().GetFileName(), Program);
        TypeBefore("reeter := nil", "");
        Press("Alt+Up");
        WaitFor([&] { return Page().GetFileName() == Unit; });
        Settle();
        EXPECT_TRUE(shownFirst());
        ExpectTheFormAfterTheCode(LineOf("Greeter: TGreeter;"));
    });
}

// A form designer that cannot be loaded is told as the error's unit waits for it, and the unit stays as code, at the
// error's line, as a unit without a form.
TEST_F(FormUnitPlaces, AnErrorInAUnitWithAFormStaysAsCodeWhenTheDesignerCannotLoad) {
    Write("app/Greeting.pas", ReplaceStr(Read("app/Greeting.pas"), "Writeln('hello');", "Writeln(Missing);"));
    SetCompiling("BackgroundCompilation", true);
    StartOnce();
    Run({"-NS", Program}, [&] {
        ASSERT_FALSE(tavrin::LoadedFormDesigner());
        SetDesignersLoader({.Load = [] { throw EPackageError("The library liborvo-form-designer.so is damaged"); },
                            .Extensions = {"sfm"}});
        EXPECT_FALSE(Compile());
        ExpectMessage("The form designer could not be loaded: The library liborvo-form-designer.so is damaged");
        FirstError().GotoSource();
        EXPECT_EQ(Page().GetFileName(), Unit);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, LineOf("Missing"));
        Settle();
        EXPECT_FALSE(LoadedDesigners());
        EXPECT_EQ(Page().GetFileName(), Unit);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, LineOf("Missing"));
        EXPECT_THAT(ViewTabs(), Not(HasSubstr("Design")));
        EXPECT_FALSE(Page().GetEditBuffer()->GetIsModified());
        // Nor does the unit say that it has a form, which nothing could show: Toggle Form/Unit is off.
        EXPECT_FALSE(FindDocModule(Unit)->HasForm());
        EXPECT_FALSE(FindItem("ViewToggleFormItem")->isEnabled());
    });
}

// The IDE ends while what the user opened waits for the form designer's library to be mapped: the wait ends with the
// IDE, and nothing of it runs on as the IDE's services end.
TEST_F(FormUnitPlaces, TheIDEEndsWhileAUnitWaitsForTheDesignerToBeMapped) {
    StartOnce();
    Run({"-NS"}, [&] {
        ExpectFileDialog({Unit});
        FindItem("FileOpenItem")->trigger();
        EXPECT_TRUE(tavrin::FormDesignerMapping());
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        // Closed before the loop serves the end of the mapping.
        MainWindow().close();
        EXPECT_FALSE(MainWindow().isVisible());
    });
}

}  // namespace
