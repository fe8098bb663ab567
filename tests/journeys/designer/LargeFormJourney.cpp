#include "base/Files.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A unit whose form holds a label with a caption of many megabytes, as a user gets from pasting a long note.
class LargeForm : public DesignerUser {
protected:
    void SetUp() override {
        Write("Notes.pas",
              "unit Notes;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
              "  TNoteForm = class(TForm)\n    Label1: TLabel;\n  end;\n\nvar\n  NoteForm: TNoteForm;\n\n"
              "implementation\n\n{$R *.sfm}\n\nend.\n");
        for (int line = 0; FCaption.size() < 17 << 20; ++line)
            FCaption += Format("Line %d of a long note, with a letter \u00e9.\r\n", line);
        FForm = ObjectBinaryToText(ObjectTextToBinary(Format(
            "object NoteForm: TNoteForm\r\n  object Label1: TLabel\r\n    Caption = %s\r\n  end\r\nend\r\n",
            "'" + ReplaceStr(ReplaceStr(FCaption, "\r\n", "'#13#10'"), "''", "") + "'")));
    }

    bool IsOpen(std::string_view name) { return FindDocModule(Path(name)); }

    void OpenNotes() {
        ExpectFileDialog({Path("Notes.pas")});
        Menu("File|Open...");
    }

    std::string FCaption, FForm;
};

TEST_F(LargeForm, OpensBehindProgressKeepsItsTextAndCancelOpensNothing) {
    Write("Notes.sfm", FForm);
    Run({"-NS"}, [&] {
        // Cancelled while the form is read or converted, neither the unit nor its form opens.
        ExpectCancelledProgress(Path("Notes.pas"), "Opening Notes.sfm");
        Menu("File|Open...");
        WaitForDialogs();
        EXPECT_FALSE(IsOpen("Notes.pas"));

        Tolerate("LoadingDialog");
        OpenNotes();
        WaitFor([&] { return IsOpen("Notes.pas"); });
        const auto designer = ShowDesign();
        const auto label = designer->FindComponent("Label1");
        ASSERT_TRUE(label);
        // The caption whole, read at once and compared, is the test's check and not the user's: the inspector shows
        // the start of it on its row.
        Aside([&] { EXPECT_EQ(label->GetPropValue("Caption"), FCaption); });

        // Saved, the form stays text as the user keeps it.
        label->SetPropValue("Caption", "Short");
        designer->Modified();
        Menu("FileSaveAllItem");
    });
    EXPECT_TRUE(Read("Notes.sfm").starts_with("object NoteForm: TNoteForm\r\n"));
    EXPECT_TRUE(ContainsStr(Read("Notes.sfm"), "Caption = 'Short'"));
}

TEST_F(LargeForm, ViewAsTextWritesTheTextBehindProgressAndCancelKeepsTheDesign) {
    Write("Notes.sfm", FForm);
    Tolerate("LoadingDialog");
    Run({"-NS"}, [&] {
        OpenNotes();
        WaitFor([&] { return IsOpen("Notes.pas"); });
        const auto designer = ShowDesign();
        const auto root = Supports<IRoot>(FindDocModule(Path("Notes.pas")));
        ASSERT_TRUE(root);
        std::string expected;
        Aside([&] { expected = root->GetStream(true); });
        const auto shownAsText = [&] {
            const auto view = tavrin::FindTopEditView();
            return view && view->GetEditBuffer()->FileName() == Path("Notes.sfm");
        };

        // Cancelled while the text is written, the form stays in the designer as it was.
        ExpectCancelledProgress("", "Converting Notes.sfm to text");
        Press("Alt+F12");
        WaitForDialogs();
        Settle();
        EXPECT_FALSE(shownAsText());
        EXPECT_EQ(ActiveDesigner(), designer);
        EXPECT_TRUE(designer->FindComponent("Label1"));

        // Let be, the text shows once it is whole: the text that the form writes, the caption's lines cut as ever.
        Press("Alt+F12");
        WaitFor(shownAsText);
        Aside([&] { EXPECT_EQ(tavrin::FindTopEditView()->GetEditBuffer()->GetText(), expected); });

        // Back to the form: cancelled while the text is read, the text stays as it was.
        ExpectCancelledProgress("", "Converting Notes.sfm to a form");
        Press("Alt+F12");
        WaitForDialogs();
        Settle();
        EXPECT_TRUE(shownAsText());

        // Let be, the form is made of the text again, with the whole caption.
        Press("Alt+F12");
        WaitFor([&] { return !shownAsText() && ActiveDesigner(); });
        const auto label = ActiveDesigner()->FindComponent("Label1");
        ASSERT_TRUE(label);
        Aside([&] { EXPECT_EQ(label->GetPropValue("Caption"), FCaption); });
    });
    // Nothing was saved on the way.
    EXPECT_EQ(Read("Notes.sfm"), FForm);
}

TEST_F(LargeForm, ADamagedLargeFormSaysWhereAndIsKept) {
    const std::string damaged = ReplaceStr(FForm, "  end\r\nend\r\n", "  end\r\nend\r\nend\r\n");
    Write("Notes.sfm", damaged);
    const int lines = static_cast<int>(std::ranges::count(damaged, '\n'));
    Tolerate("LoadingDialog");
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Notes.pas")});
        ExpectMessage(Format("Error creating form: End of file expected on line %d, column 1", lines));
        Menu("File|Open...");
        WaitFor([&] { return IsOpen("Notes.pas"); });
        WaitForDialogs();
    });
    EXPECT_EQ(Read("Notes.sfm"), damaged);
}

// A place shown in the unit, before any form was designed, shows the unit's code at once; the large form follows it
// behind the progress window and its Cancel, after which the unit stays as code and offers its form again, on the
// Design tab and with Toggle Form/Unit.
TEST_F(LargeForm, APlaceInItsUnitShowsAtOnceAndTheFormFollowsBehindProgress) {
    Write("Notes.sfm", FForm);
    // The first start writes the design packages' cache, which the next ones answer from, loading none of the
    // designer.
    Run({"-NS"}, [&] { Settle(); });
    const auto showPlace = [&] {
        Call("ShowInEditor", [&] { ShowInEditor(Path("Notes.pas"), 13, 3); });
        EXPECT_EQ(Page().GetFileName(), Path("Notes.pas"));
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 13);
    };
    const auto designTab = [] {
        const auto& tabs = Get<QTabBar>("ViewBar");
        for (int index = 0; index < tabs.count(); ++index)
            if (FromQt(tabs.tabText(index)) == "Design")
                return true;
        return false;
    };
    Run({"-NS"}, [&] {
        ExpectCancelledProgress("", "Opening Notes.sfm");
        showPlace();
        WaitForDialogs();
        // The reader ends its thread after Cancel, and the Design tab is offered then.
        WaitFor(designTab);
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 13);

        // The Design tab reads the form, behind the progress window: cancelled again, the code shows.
        ExpectDialog("LoadingDialog", [](QWidget&) { Click("CancelButton"); });
        ClickViewTab("Design");
        WaitForDialogs();
        WaitFor([] { return Get<QTabBar>("ViewBar").currentIndex() == 0; });
        Settle();
        EXPECT_FALSE(ActiveDesigner());
        EXPECT_TRUE(designTab());
        EXPECT_EQ(Page().GetFileName(), Path("Notes.pas"));
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 13);

        // Toggle Form/Unit reads it, let be, and shows it.
        Tolerate("LoadingDialog");
        Press("F12");
        // The Design page shows the form's designer at once, and the form in it once read.
        Ref<IDesignComponent> label;
        WaitFor([&] {
            const auto designer = ActiveDesigner();
            return designer && (label = designer->FindComponent("Label1")) != nullptr;
        });
        Aside([&] { EXPECT_EQ(label->GetPropValue("Caption"), FCaption); });
    });
    Run({"-NS"}, [&] {
        Tolerate("LoadingDialog");
        showPlace();
        WaitFor(designTab);
        EXPECT_EQ(Page().GetFileName(), Path("Notes.pas"));
        EXPECT_EQ(Page().EkView.Cursor.LineNum, 13);
        const auto label = ShowDesign()->FindComponent("Label1");
        ASSERT_TRUE(label);
        Aside([&] { EXPECT_EQ(label->GetPropValue("Caption"), FCaption); });
    });
}

}  // namespace
