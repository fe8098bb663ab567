#include <QApplication>

#include "controls/VirtualTree.h"
#include "form-designer/FormDesigner.h"
#include "host/SessionEnd.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who changes a form step by step, takes the steps back with Ctrl+Z and makes them again with Ctrl+Shift+Z,
/// and who deletes what the form refers to.
class HistoryJourney : public DesignerUser {
protected:
    static design::TDesignSurface& Surface() { return Get<design::TDesignSurface>("DesignSurface"); }
    /// The middle of a component on the surface, where a click selects it.
    static QPoint Where(std::string_view name) {
        for (const auto& item : Surface().Layout().Items())
            if (item.Component->GetName() == name) {
                const TRect& r = item.Bounds;
                return {r.Left + r.Width / 2, r.Top + r.Height / 2};
            }
        ADD_FAILURE() << name << " is not on the surface";
        return {};
    }
    /// The form's components as a line: "Button1@64 Label1@64:Name".
    static std::string Form() {
        std::string line;
        for (const auto& component : ActiveDesigner()->GetComponents()) {
            if (component->IsRoot())
                continue;
            line += (line.empty() ? "" : " ") + component->GetName() + "@" + component->GetPropValue("Left");
            if (component->GetClassName() == "TLabel")
                line += ":" + component->GetPropValue("Caption");
        }
        return line;
    }
    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
    /// How many times a form is written while an input is handled, before the loop serves anything else (such as
    /// the copy of unsaved work that a change asks for a second later); then the loop is served. The copy that an
    /// earlier moment asked for is taken first: text changed meanwhile other than by the form, as by the fold marks
    /// that the new unit's parse brings a while after File > New, has the next change of the form copy the form
    /// before it begins, which is a write of that moment and not of the input's.
    static uint64_t WritesOf(const Ref<IDesigner>& designer, const std::function<void()>& input) {
        WaitFor(host::RecoveryCopiesSettled);
        const auto& library = dynamic_cast<designer::TFormDesigner&>(*designer).Library();
        const uint64_t before = library.Writes();
        input();
        const uint64_t made = library.Writes() - before;
        Settle();
        return made;
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        Overlay().setFocus();
        QTest::keyClick(&Overlay(), key, modifiers);
    }

    /// The Object TreeView's tree, once View > Object TreeView has made it.
    static TVirtualTree* Tree() {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == "ObjectTree")
                if (auto* tree = dynamic_cast<TVirtualTree*>(widget->findChild<QWidget*>("TreeView")))
                    return tree;
        return nullptr;
    }
    static std::string TreeRows() {
        std::string rows;
        TVirtualTree* tree = Tree();
        if (!tree)
            return rows;
        tree->Find([&](TVirtualNode& row) {
            rows += (rows.empty() ? "" : " ") + tree->OnGetText(row, 0);
            return false;
        });
        return rows;
    }
};

TEST_F(HistoryJourney, DeletingTheMenuThatTheFormShowsLeavesTheFormWithoutIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        ASSERT_TRUE(Place("TMainMenu", QPoint(40, 40)));
        const auto form = designer->GetRootComponent();
        // The form's Menu, set in the Object Inspector.
        ClickForm(QPoint(300, 200));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Form1"; });
        Enter("Menu", "MainMenu1");
        WaitFor([&] { return form->GetPropValue("Menu") == "MainMenu1"; });
        Screenshot("history-menu-set");

        // The menu selected on the form, then Del: the form shows no bar and names no menu, the unit has no field.
        ClickForm(Where("MainMenu1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "MainMenu1"; });
        Press("Delete");
        WaitFor([&] { return designer->FindComponent("MainMenu1") == nullptr; });
        EXPECT_EQ(form->GetPropValue("Menu"), "");
        EXPECT_EQ(form->GetPropValue("Height"), form->GetPropValue("ClientHeight"));
        EXPECT_THAT(UnitText(), Not(HasSubstr("MainMenu1: TMainMenu;")));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Form1"; });
        Screenshot("history-menu-deleted");

        // Ctrl+Z brings it back, shown by the form again.
        Press("Ctrl+Z");
        WaitFor([&] { return designer->FindComponent("MainMenu1") != nullptr; });
        EXPECT_EQ(designer->GetRootComponent()->GetPropValue("Menu"), "MainMenu1");
        EXPECT_THAT(UnitText(), HasSubstr("MainMenu1: TMainMenu;"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(HistoryJourney, AButtonCutAndPastedIntoASmallPanelShowsInItWithItsHandlerAndCtrlZTakesThePasteBack) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        ASSERT_TRUE(Place("TPanel", QPoint(40, 40)));
        ASSERT_TRUE(Place("TButton", QPoint(320, 240)));
        DoubleClickEvent("OnClick");
        WaitFor([] { return UnitText().find("procedure TForm1.Button1Click") != std::string::npos; });
        ShowDesign();

        // Cut from the form, pasted on the panel, which is narrower than where the button stood.
        ClickForm(Where("Button1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        Overlay().setFocus();
        Press("Ctrl+X");
        WaitFor([&] { return designer->FindComponent("Button1") == nullptr; });
        ClickForm(Where("Panel1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Panel1"; });
        Overlay().setFocus();
        Press("Ctrl+V");
        WaitFor([&] { return designer->FindComponent("Button1") != nullptr; });
        const auto button = designer->FindComponent("Button1");
        EXPECT_EQ(button->GetParentComponent()->GetName(), "Panel1");
        EXPECT_EQ(button->GetPropValue("OnClick"), "Button1Click");
        const auto panel = designer->FindComponent("Panel1");
        const auto inPanel = [&](const char* position, const char* extent) {
            return std::stoi(button->GetPropValue(position)) + std::stoi(button->GetPropValue(extent)) <=
                   std::stoi(panel->GetPropValue(extent));
        };
        EXPECT_TRUE(inPanel("Left", "Width")) << button->GetPropValue("Left");
        EXPECT_TRUE(inPanel("Top", "Height")) << button->GetPropValue("Top");
        EXPECT_GE(std::stoi(button->GetPropValue("Left")), 0);
        EXPECT_GE(std::stoi(button->GetPropValue("Top")), 0);
        EXPECT_THAT(UnitText(), HasSubstr("Button1: TButton;"));
        Screenshot("history-pasted-in-panel");

        // One Ctrl+Z takes the paste back, another brings the button back where it was cut from.
        Overlay().setFocus();
        Press("Ctrl+Z");
        WaitFor([&] { return designer->FindComponent("Button1") == nullptr; });
        Overlay().setFocus();
        Press("Ctrl+Z");
        WaitFor([&] { return designer->FindComponent("Button1") != nullptr; });
        EXPECT_EQ(designer->FindComponent("Button1")->GetParentComponent()->GetName(), "Form1");
        EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("Left"), "320");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(HistoryJourney, EachGestureOnTheFormWritesItOnceAndOneCtrlZTakesItBack) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto Stream = [&] { return designer->GetRoot()->GetStream(true); };
        std::vector<std::string> forms{Stream()};
        // Each gesture is one change: the form is written once, for the state that Ctrl+Z goes back to.
        const auto gesture = [&](std::string_view what, const std::function<void()>& input) {
            SCOPED_TRACE(what);
            EXPECT_EQ(WritesOf(designer, input), 1u);
            forms.push_back(Stream());
            EXPECT_NE(forms.back(), forms[forms.size() - 2]);
        };
        const auto click = [](QPoint at) { QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, at); };

        PickTool("TButton");
        gesture("drop a button", [&] { click(QPoint(40, 40)); });
        PickTool("TPanel");
        gesture("drop a panel", [&] { click(QPoint(240, 160)); });
        const QPoint button = Where("Button1");
        gesture("drag the button", [&] {
            QTest::mousePress(&Overlay(), Qt::LeftButton, {}, button);
            QTest::mouseMove(&Overlay(), button + QPoint(40, 8));
            QTest::mouseMove(&Overlay(), button + QPoint(80, 16));
            QTest::mouseRelease(&Overlay(), Qt::LeftButton, {}, button + QPoint(80, 16));
        });
        gesture("make it wider with Shift+Right", [&] { Key(Qt::Key_Right, Qt::ShiftModifier); });
        gesture("cut it with Ctrl+X", [&] { Key(Qt::Key_X, Qt::ControlModifier); });
        // Choosing where it goes changes nothing.
        EXPECT_EQ(WritesOf(designer, [&] { click(Where("Panel1")); }), 0u);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Panel1"; });
        gesture("paste it into the panel with Ctrl+V", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
        ASSERT_EQ(designer->FindComponent("Button1")->GetParentComponent()->GetName(), "Panel1");

        ClickForm(Where("Button1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        gesture("delete the button with Del", [&] { Key(Qt::Key_Delete); });

        // Ctrl+Z takes the gestures back one at a time, and Ctrl+Shift+Z makes them again.
        for (size_t index = forms.size() - 1; index-- > 0;) {
            Overlay().setFocus();
            Press("Ctrl+Z");
            WaitFor([&] { return Stream() == forms[index]; });
        }
        EXPECT_FALSE(designer->GetEditState().Has(TEditAbility::CanUndo));
        for (size_t index = 1; index < forms.size(); ++index) {
            Overlay().setFocus();
            Press("Ctrl+Shift+Z");
            WaitFor([&] { return Stream() == forms[index]; });
        }
        EXPECT_FALSE(designer->GetEditState().Has(TEditAbility::CanRedo));

        // Names the form cannot take are refused in the Object Inspector, and leave nothing to take back: the
        // step back is still the Del.
        ClickForm(QPoint(500, 40));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Form1"; });
        ExpectMessage("is already the Name of another component");
        Enter("Name", "Panel1");
        WaitForDialogs();
        Enter("Name", "Form1");
        // One letter more than a class's name holds, with the T before it.
        ExpectMessage("is not a valid class name");
        Enter("Name", std::string(255, 'F'));
        WaitForDialogs();
        Enter("Name", "Form1");
        EXPECT_EQ(designer->GetRoot()->GetName(), "Form1");
        EXPECT_EQ(Stream(), forms.back());
        ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(Stream(), forms[forms.size() - 2]);
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(HistoryJourney, EveryStepIsTakenBackToTheEmptyFormAndMadeAgain) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        Press("Shift+Alt+F11");
        WaitFor([] { return Tree() && Tree()->isVisible(); });
        const std::string started = ActiveDesigner()->GetRoot()->GetStream(true);
        std::vector<std::string> forms{Form()};
        const auto step = [&] { forms.push_back(Form()); };

        // Three controls dropped, one moved, a property changed, one deleted.
        ASSERT_TRUE(Place("TButton", QPoint(40, 40)));
        step();
        ASSERT_TRUE(Place("TLabel", QPoint(40, 100)));
        step();
        ASSERT_TRUE(Place("TEdit", QPoint(40, 160)));
        step();
        const QPoint button = Where("Button1");
        Drag(button, button + QPoint(80, 0));
        step();
        ClickForm(Where("Label1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Label1"; });
        Enter("Caption", "Name");
        step();
        ClickForm(Where("Edit1"));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        Overlay().setFocus();
        Press("Delete");
        WaitFor([] { return ActiveDesigner()->FindComponent("Edit1") == nullptr; });
        step();
        ASSERT_EQ(forms.size(), 7u);
        ASSERT_NE(forms[3], forms[4]) << "the drag moved the button";
        EXPECT_THAT(forms.back(), HasSubstr("Label1@40:Name"));
        WaitFor([] { return TreeRows().find("Edit1") == std::string::npos; });

        // Ctrl+Z, step by step, back to the empty form: what goes leaves the unit, the tree and the inspector.
        for (size_t index = forms.size() - 1; index-- > 0;) {
            SCOPED_TRACE(forms[index]);
            Overlay().setFocus();
            Press("Ctrl+Z");
            WaitFor([&] { return Form() == forms[index]; });
        }
        EXPECT_THAT(UnitText(), Not(HasSubstr("Button1: TButton;")));
        WaitFor([] { return TreeRows().find("Button1") == std::string::npos; });
        EXPECT_EQ(TreeRows(), "Form1: TForm1");
        EXPECT_THAT(Inspector().GetActiveComponentName(), testing::AnyOf("", "Form1"));
        // The form is as the new application made it: taking back stops there.
        EXPECT_EQ(ActiveDesigner()->GetRoot()->GetStream(true), started);
        EXPECT_FALSE(ActiveDesigner()->GetEditState().Has(TEditAbility::CanUndo));
        Screenshot("history-all-undone");

        // Ctrl+Shift+Z forward again, to the form the user had.
        for (size_t index = 1; index < forms.size(); ++index) {
            SCOPED_TRACE(forms[index]);
            Overlay().setFocus();
            Press("Ctrl+Shift+Z");
            WaitFor([&] { return Form() == forms[index]; });
        }
        EXPECT_THAT(UnitText(), testing::AllOf(HasSubstr("Button1: TButton;"), HasSubstr("Label1: TLabel;"),
                                      Not(HasSubstr("Edit1: TEdit;"))));
        WaitFor([] { return TreeRows().find("Label1: TLabel") != std::string::npos; });

        // Edit > Undo and Edit > Redo follow the designer in front.
        Menu("EditUndoItem");
        WaitFor([&] { return Form() == forms[forms.size() - 2]; });
        Menu("EditRedoItem");
        WaitFor([&] { return Form() == forms.back(); });
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
