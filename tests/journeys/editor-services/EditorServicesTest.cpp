/*
 * Uses the editor through the plug-in interfaces and compares their answers with the text on the
 * disk. One test loads and unloads a real package, one walks a single view through moves, edits,
 * searches and replacement, and one writes file type options in a first run and reads them in a
 * second. Interface objects are fetched from the service inside each run.
 */
#include "plugin-api/EditorServices.h"

#include "base/Environment.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/Journey.h"

namespace {

using EditorServices = Journey;

TEST_F(EditorServices, APlugInsKeyAndPageGoWhenItUnloads) {
    Run({"-NS", Write("A.pas", "unit A;")}, [&] {
        TLibraryModule& plugIn = LoadPackage(JoinPath(InstallDirectory(), "tests/EditorPage.qpl"));
        Press("Ctrl+Alt+P");
        EXPECT_TRUE(Get("NotesLabel").isVisible());
        Screenshot("editor-plug-in-page");

        UnloadPackage(plugIn);
        // The same key must now do nothing: the file's own tab stays on top instead of the
        // package's page.
        Press("Ctrl+Alt+P");
        EXPECT_EQ(tavrin::GetTopEditView()->GetTabText(), "A");
    });
}

TEST_F(EditorServices, APlugInMovesEditsSearchesAndHearsOfIt) {
    // Overrides one notification and counts it; the test needs only to know that some change was
    // heard.
    struct TListener : INTAEditServicesNotifier {
        void EditorViewModified(INTAEditWindow&, IOTAEditView&) override { ++Changes; }
        int Changes = 0;
    };
    Run({"-NS", Write("A.pas", "one twö\r\nthree one\r\n")}, [&] {
        using enum TOTASearchOption;
        const auto listener = New<TListener>();
        Service<IOTAEditorServices>()->AddNotifier(listener);
        const auto view = Service<IOTAEditorServices>()->GetTopView();
        const auto cursor = view->GetPosition();
        const auto block = view->GetBlock();

        EXPECT_TRUE(cursor->Move(1, 5));
        EXPECT_EQ(cursor->Read(3), "twö");
        // A length of zero reads to the end of the line, line break included. Lengths count
        // characters: the three read above are four bytes in UTF-8.
        EXPECT_EQ(cursor->Read(0), "twö\r\n");
        // Only unaccented letters count as lower case here, so the rip stops before "ö".
        EXPECT_EQ(cursor->RipText("", TOTARipFlag::LowerCase), "tw");
        // The reads left the cursor at column 5, so this removes the space before "twö" and the
        // dash takes its place.
        EXPECT_TRUE(cursor->BackspaceDelete(1));
        cursor->InsertText("-");

        cursor->Move(2, 1);
        block->Reset();
        // Extends by no rows and five columns from the cursor, which covers "three" in row 2.
        EXPECT_TRUE(block->ExtendRelative(0, 5));
        EXPECT_EQ(block->GetText(), "three");
        block->UpperCase();

        EXPECT_TRUE(cursor->Search("one", {WholeFile, Forward}).Found);
        EXPECT_TRUE(cursor->SearchAgain().Found);
        EXPECT_EQ(cursor->GetRow(), 2);
        // Both matches are used up by now. Only the error text is checked: running out of matches
        // is not an error, while the broken expression below is.
        EXPECT_EQ(cursor->SearchAgain().Error, "");
        EXPECT_NE(cursor->Search("[", {WholeFile, Forward, RegularExpression}).Error, "");
        // Turning the prompt off lets the replacement run without a dialog; one match in each row
        // makes the count 2.
        cursor->GetReplaceOptions() = {.PromptOnReplace = false, .ReplaceAll = true};
        EXPECT_EQ(cursor->Replace("one", "1", {WholeFile, Forward}).ReplaceCount, 2);

        view->Paint();
        As<IOTAEditActions>(view)->Execute(TOTAEditAction::Save);
        Settle();
        EXPECT_EQ(Read("A.pas"), "1-twö\r\nTHREE 1\r\n");
        EXPECT_GT(listener->Changes, 0);

        Menu("FileCloseAllItem");
        // The file closes once its save is on the disk; then its cursor stands for nothing.
        WaitFor([&] {
            try {
                // The call throws once the view is gone, so the exception is the signal that ends
                // the wait.
                cursor->GetRow();
                return false;
            } catch (const Exception&) {
                return true;
            }
        });
        EXPECT_THROW(cursor->GetRow(), Exception);
    });
}

TEST_F(EditorServices, OptionsBelongToOneTypeOfFileAndAreSaved) {
    Run({"-NS"}, [&] {
        const auto services = Service<IOTAEditorServices>();
        const auto added = services->AddEditOptions("Test.Log");
        added->SetExtensions("log");
        added->SetBlockIndent(7);
        EXPECT_THROW(added->SetSpeedSetting("None"), Exception);
        EXPECT_THROW(services->DeleteEditOptions("None"), Exception);
    });
    Run({"-NS"}, [&] {
        const auto services = Service<IOTAEditorServices>();
        EXPECT_EQ(services->GetEditOptionsIDString("a.log"), "Test.Log");
        // The type is found although the case differs from the name it was added under.
        EXPECT_EQ(services->GetEditOptions("test.log")->GetBlockIndent(), 7);
        // The indent of 7 must not leak into the Pascal type, which keeps 2.
        EXPECT_EQ(services->GetEditOptionsForFile("a.pas")->GetBlockIndent(), 2);
    });
}

}  // namespace
