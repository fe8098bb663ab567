/*
 * Takes the Custom Gestures form through creating, exporting, importing and deleting, and then
 * through the verb that opens it for a gesture manager. Answers to dialogs are queued before the
 * call that opens them, and DrawInNextEditor queues the one for the gesture editor. New gestures
 * count their identifiers down from -1 and the list shows the highest first, so the first row is
 * the oldest gesture here. The form works on its own list, and the manager's property changes when
 * the form is left with OK.
 */
#include <QTreeWidget>

#include "base/Files.h"
#include "design-runtime/DesignLibrary.h"
#include "ui/QtText.h"
#include "tamsel/GestureEditor.h"
#include "tamsel/GestureForms.h"
#include "tamsel/GestureMgrEdit.h"
#include "tests/support/DesignFakes.h"
#include "tests/tamsel/Fixture.h"

namespace tamsel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// The gesture editor's answer: draws the corners and takes OK, continuing past conflicts.
void DrawInNextEditor(TGesturePoints stroke, std::string* caption = nullptr, std::string* name = nullptr) {
    // The handler runs after this function has returned, so it copies the stroke and the two
    // pointers. The strings behind the pointers must still exist when the editor opens.
    OnNextDialog([=](QWidget& dialog) {
        auto& editor = dynamic_cast<TGestureEditorForm&>(dialog);
        if (caption)
            *caption = FromQt(editor.windowTitle());
        if (name)
            *name = editor.Gesture().Name;
        // An empty stroke leaves the gesture as the editor received it, which is how an import is
        // accepted unchanged.
        if (!stroke.empty())
            editor.Record(stroke);
        // The conflicts dialog opens within EndModal, so its answer has to be waiting by then. It
        // is queued just when conflicts exist, as no such dialog comes otherwise.
        if (editor.GestureConflictsExist())
            OnNextDialog([](QWidget& conflicts) { ClickButton(conflicts, "ContinueButton"); });
        editor.EndModal(Ok);
    });
}

TStrings Names(const TGestureItems& gestures) {
    TStrings names;
    for (const auto& gesture : gestures)
        names.push_back(gesture.Name);
    return names;
}

void SelectAll(TGestureManagerEditorForm& form) {
    for (int i = 0; i < form.List()->topLevelItemCount(); ++i)
        form.List()->topLevelItem(i)->setSelected(true);
}

TEST_F(GestureEditors, CustomGesturesAreCreatedExportedAndImportedAgain) {
    TGestureManagerEditorForm form("GestureManager1");
    EXPECT_EQ(FromQt(form.windowTitle()), "Custom Gestures - GestureManager1");
    form.SetCustomGestures({});
    DrawInNextEditor(Stroke({{10, 10}, {210, 10}}));
    form.CreateGesture();
    DrawInNextEditor(Stroke({{10, 10}, {110, 210}, {210, 10}}));
    form.CreateGesture();
    ASSERT_THAT(Names(form.GetCustomGestures()), ElementsAre("Untitled", "Untitled1"));
    EXPECT_EQ(form.GetCustomGestures()[1].Id, -2);
    EXPECT_EQ(FromQt(form.List()->topLevelItem(0)->text(0)), "Untitled");  // the higher identifier first

    SelectAll(form);
    // The extension chooses the format, and ".PAS" in capitals still gives a Pascal unit.
    const std::string both = Temporary / "both.sgf", one = Temporary / "one.sgf", unit = Temporary / "MyGestures.PAS";
    form.ExportFile(both);
    form.ExportFile(unit);
    // The unit takes the file's name without its extension, and its lines end in CR LF.
    EXPECT_THAT(ReadFile(unit), testing::StartsWith("unit MyGestures;\r\n"));
    EXPECT_THAT(ReadFile(unit), HasSubstr("TUntitled1GestureItem.Register;"));
    ASSERT_EQ(Runtime.Library().ReadGestureFile(ReadFile(both)).size(), 2u);

    // Two gestures join the list as they are, under names and identifiers of their own.
    form.ImportFile(both);
    const auto& gestures = form.GetCustomGestures();
    // A taken name gets the first free number at its end. "Untitled" finds 1 in use and becomes
    // "Untitled2"; "Untitled1" is kept whole and becomes "Untitled11".
    ASSERT_THAT(Names(gestures), ElementsAre("Untitled", "Untitled1", "Untitled2", "Untitled11"));
    EXPECT_EQ(gestures[2].Points, gestures[0].Points);
    EXPECT_EQ(gestures[3].Id, -4);

    // A single one goes through the editor first; Cancel there adds nothing.
    form.List()->clearSelection();
    form.List()->topLevelItem(3)->setSelected(true);  // the lowest identifier: Untitled11
    form.ExportFile(one);
    std::string caption, name;
    OnNextDialog([&](QWidget& dialog) {
        caption = FromQt(dialog.windowTitle());
        name = dynamic_cast<TGestureEditorForm&>(dialog).Gesture().Name;
        ClickButton(dialog, "CancelButton");
    });
    form.ImportFile(one);
    EXPECT_EQ(caption, "Import Custom Gesture");
    // "Untitled11" is still in the list, so the editor already opens with the free name
    // "Untitled111".
    EXPECT_EQ(name, "Untitled111");
    EXPECT_EQ(form.GetCustomGestures().size(), 4u);
    // No stroke is given, so the path from the file stays and OK alone adds the fifth gesture.
    DrawInNextEditor({});
    form.ImportFile(one);
    EXPECT_EQ(form.GetCustomGestures().size(), 5u);

    // A file that holds no gestures adds nothing and says why.
    WriteFile(Temporary / "bad.sgf", "TPF0junk");
    EXPECT_THROW(form.ImportFile(Temporary / "bad.sgf"), Exception);
    EXPECT_EQ(form.GetCustomGestures().size(), 5u);
}

TEST_F(GestureEditors, DeletingWalksTheSelectionFromTheLastRowAndNoToAllKeepsTheRest) {
    TGestureManagerEditorForm form("GestureManager1");
    TGestureItems gestures(3);
    // The identifiers are -1, -2 and -3, which puts G3 in the last row, where the deletion begins.
    for (int i = 0; i < 3; ++i)
        gestures[i].Id = -1 - i, gestures[i].Name = "G" + std::to_string(i + 1);
    form.SetCustomGestures(gestures);
    SelectAll(form);
    std::string first;
    // The answers are used in this order: Yes removes G3, No to All at G2 ends the walk, and G1 is
    // never asked about.
    AnswerNextMessage("YesButton", &first);
    AnswerNextMessage("NoToAllButton");
    form.DeleteGestures();
    EXPECT_EQ(first, "Are you sure you want to delete custom gesture \"G3\"?");
    EXPECT_THAT(Names(form.GetCustomGestures()), ElementsAre("G1", "G2"));
}

TEST_F(GestureEditors, TheManagersCustomGesturesVerbEditsItsGesturesOnlyOnOK) {
    fake::TDesigner designer("Form1");
    auto manager = designer.Add("GestureManager1", "TGestureManager", false);
    manager->Values["Gestures"] = "<>";
    // Two dialogs are nested here. While the manager's form is open, its handler queues the answer
    // for the gesture editor, and CreateGesture then opens that editor.
    OnNextDialog([](QWidget& dialog) {
        DrawInNextEditor(Stroke({{10, 10}, {210, 10}}));
        dynamic_cast<TGestureManagerEditorForm&>(dialog).CreateGesture();
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(ShowGestureManagerEditor(manager));
    // The gesture was created in the form, yet Cancel leaves the manager with the empty collection
    // it had.
    EXPECT_EQ(manager->Values["Gestures"], "<>");

    OnNextDialog([](QWidget& dialog) {
        DrawInNextEditor(Stroke({{10, 10}, {210, 10}}));
        dynamic_cast<TGestureManagerEditorForm&>(dialog).CreateGesture();
        ClickButton(dialog, "OKButton");
    });
    EXPECT_TRUE(ShowGestureManagerEditor(manager));
    // No standard gestures are needed to read this text, since a recorded gesture brings its own
    // name and path along.
    const auto stored = GesturesFromCollection(manager->Values["Gestures"], {});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Name, "Untitled");
    EXPECT_GE(stored[0].Points.size(), 3u);
}

}  // namespace
}  // namespace tamsel
