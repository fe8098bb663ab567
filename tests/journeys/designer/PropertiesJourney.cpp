/*
 * Sets properties and events through the Object Inspector and checks that they reach the
 * component, the unit's text, another form or the saved files. Each test makes an application,
 * waits for the design library, and gets the designer from the module behind the current page.
 * FDesigner must be set this way before Root is used. Enter then selects a row by its path and
 * types into the list's line edit, and the tests read the result from the component and not from
 * the inspector.
 */
#include <QLineEdit>
#include <QTest>

#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/DesignIntf.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/DesignLibrary.h"

namespace {

using testing::AllOf;

/// A user who sets a form's properties in the Object Inspector.
class Properties : public PascalProjects {
protected:
    static tavrin::TPropertyInspector& Inspector() {
        WaitFor([] { return tavrin::PropertyInspector() && tavrin::PropertyInspector()->isVisible(); });
        return *tavrin::PropertyInspector();
    }
    // The line edit is looked up again at each call, and the list must hold one, as the result is
    // dereferenced at once.
    static QLineEdit& Editor() { return *Inspector().PropList().findChild<QLineEdit*>(); }
    /// Goes to the row and types over its value.
    static void Enter(std::string_view path, std::string_view text) {
        auto& list = Inspector().PropList();
        ASSERT_TRUE(list.SetSelectedPropertyPath(path)) << path;
        Editor().setFocus();
        // With the old value selected, typing replaces it: "Form1" becomes "Hello" and not a mix
        // of both.
        Editor().selectAll();
        Type(text);
        Press("Return");
    }
    Ref<IDesignComponent> Root() const { return FDesigner->GetRootComponent(); }
    // Set by each test once its form has a designer, and null until then.
    Ref<IDesigner> FDesigner;
};

TEST_F(Properties, CaptionAndFontSizeSetInTheInspectorReachTheSavedForm) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        // A first start builds the design library; the form shows once it is there.
        WaitForDesignLibrary();
        const auto handler = Supports<pellam::IGetPascalCodeMgrModHandler>(Page().GetEditBuffer()->Module());
        ASSERT_TRUE(handler);
        const Ref<IRoot> root = handler->GetModHandler()->GetRoot();
        ASSERT_TRUE(root);
        FDesigner = root->GetDesigner();
        // As a click on the form selects it.
        FDesigner->SelectComponent(FDesigner->GetRootComponent());
        Press("F11");
        WaitFor([] { return Inspector().GetActiveComponentName() == "Form1"; });

        Enter("Caption", "Hello");
        EXPECT_EQ(Root()->GetPropValue("Caption"), "Hello");
        // A dot in the path leads into a nested property, here the size within the font.
        Enter("Font.Size", "14");
        EXPECT_EQ(Root()->GetPropValue("Font.Size"), "14");

        ForceDirectories(Path("Hello"));
        // The two answers are given before the menu call that asks for them: the unit's file
        // first, then the project's. The folder has to exist by then.
        ExpectFileDialog({Path("Hello/Main.pas")});
        ExpectFileDialog({Path("Hello/Hello.sproj")});
        Menu("FileSaveAllItem");
    });
    // Read after Run has ended, from the form file that lies beside Main.pas.
    EXPECT_THAT(Read("Hello/Main.sfm"), AllOf(HasSubstr("Caption = 'Hello'"), HasSubstr("Font.Size = 14")));
}

TEST_F(Properties, EditingAnEmptyEventMakesItsHandlerInTheUnit) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDesignLibrary();
        const auto handler = Supports<pellam::IGetPascalCodeMgrModHandler>(Page().GetEditBuffer()->Module());
        ASSERT_TRUE(handler && handler->GetModHandler()->GetRoot());
        FDesigner = handler->GetModHandler()->GetRoot()->GetDesigner();
        const auto button = FDesigner->CreateComponent("TButton", nullptr, std::nullopt);
        Press("F11");
        // Nothing selects the button here: creating it is enough to make it the inspector's active
        // component.
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });

        auto& tabs = Inspector().TabControl();
        // The tab is clicked by its index, so this first makes sure that index 1 is the events
        // page.
        ASSERT_EQ(FromQt(tabs.tabText(1)), "Events");
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
        // Selecting a row fails while the list lacks it, so the call is repeated until the events
        // are listed.
        WaitFor([] { return Inspector().PropList().SetSelectedPropertyPath("OnClick"); });
        Editor().setFocus();
        Press("Ctrl+Return");
        EXPECT_EQ(button->GetPropValue("OnClick"), "Button1Click");
        // The first text is the declaration in the class, the second the method's body, which
        // carries the class name.
        EXPECT_THAT(Page().GetEditBuffer()->GetText(),
                    AllOf(HasSubstr("procedure Button1Click(Sender: TObject);"),
                          HasSubstr("procedure TForm1.Button1Click(Sender: TObject);")));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Properties, AReferenceNamesAComponentOfAnotherOpenForm) {
    Run({"-NS"}, [&] {
        // Asks the current page each time, so the result depends on which form is in front. It is
        // null where the module has no Pascal handler or no root.
        const auto designerOfPage = [&] {
            const auto handler = Supports<pellam::IGetPascalCodeMgrModHandler>(Page().GetEditBuffer()->Module());
            return handler && handler->GetModHandler()->GetRoot() ? handler->GetModHandler()->GetRoot()->GetDesigner()
                                                                  : nullptr;
        };
        Menu("File|New|Application");
        WaitForDesignLibrary();
        FDesigner = designerOfPage();
        ASSERT_TRUE(FDesigner);
        const auto button = FDesigner->CreateComponent("TButton", nullptr, std::nullopt);
        Menu("File|New|Form");
        const auto second = designerOfPage();
        // If the page had not changed to the new form, both names would mean one designer and the
        // rest would prove nothing.
        ASSERT_TRUE(second && !(second == FDesigner));
        ASSERT_TRUE(second->CreateComponent("TPopupMenu", nullptr, std::nullopt));

        // Work on the second form came last, so the button has to be selected again before its row
        // can be filled in.
        FDesigner->SelectComponent(button);
        Press("F11");
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        Enter("PopupMenu", "Form2.PopupMenu1");
        EXPECT_EQ(button->GetPropValue("PopupMenu"), "Form2.PopupMenu1");
        // Comparing the pointers shows that the dotted name leads to the very component of the
        // second form, not to a copy.
        EXPECT_EQ(FDesigner->FindComponent("Form2.PopupMenu1").Get(), second->FindComponent("PopupMenu1").Get());
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
