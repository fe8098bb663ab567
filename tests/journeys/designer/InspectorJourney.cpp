#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

#include "base/Text.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace {

/// A user who sets the properties of a designed form's components in the Object Inspector.
class InspectorJourney : public PascalProjects {
protected:
    static TPropertyInspector& Inspector() {
        WaitFor([] { return PropertyInspector() && PropertyInspector()->isVisible(); });
        return *PropertyInspector();
    }

    /// Makes the row current and puts the focus into its editor, as a click on it does.
    static void GoTo(std::string_view path) {
        TInspListBox& list = Inspector().PropList();
        WaitFor([&] { return list.SetSelectedPropertyPath(path); });
        list.EditFocus();
        WaitFor([&] { return list.Editor().hasFocus(); });
    }
    static void Enter(std::string_view path, std::string_view text) {
        GoTo(path);
        Type(text);
        Press("Return");
    }
    static std::string Typed() { return FromQt(Inspector().PropList().Editor().text()); }

    /// The form being designed, after File > New > Application.
    static Ref<IDesigner> FormDesigner() {
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        return designer;
    }
    static std::string Property(const Ref<IDesignComponent>& component, std::string_view path) {
        return component->GetPropValue(path);
    }
    /// File > New > Application and a button on its form, once the inspector shows the button: the button.
    static Ref<IDesignComponent> NewFormsButton() {
        Menu("File|New|Application");
        const auto button = FormDesigner()->CreateComponent("TButton", nullptr, {});
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        return button;
    }
};

TEST_F(InspectorJourney, TheDefaultDesktopDocksItOnTheLeftAndF11BringsItForward) {
    Run({"-NS"}, [&] {
        TPropertyInspector& window = Inspector();
        EXPECT_TRUE(window.IsDocked());
        EXPECT_LT(window.mapTo(&MainWindow(), QPoint()).x(), MainWindow().width() / 2);

        window.hide();
        Press("F11");
        WaitFor([&] { return window.isVisible() && ContainsFocus(&window); });

        // Its local menu's "Properties" opens its page of the options alone.
        ExpectDialog("Object Inspector Properties", [](QWidget& dialog) {
            EXPECT_NE(FindComponent<QWidget>(&dialog, "cbSpeedSettings"), nullptr);
            Click("CancelButton");
        });
        window.ShowPropertiesCmd->trigger();
        WaitForDialogs();
    });
}

TEST_F(InspectorJourney, ButtonsGetTheirCaptionAndFontFromTheRowsAndARefusedNumberStaysToBeMended) {
    Run({"-NS"}, [&] {
        const auto button = NewFormsButton();
        const Ref<IDesigner> designer = FormDesigner();

        Press("F11");
        Enter("Caption", "Press me");
        EXPECT_EQ(Property(button, "Caption"), "Press me");
        // The change is the designer's: with the focus still in the row, Edit > Undo offers it and Ctrl+Z takes it
        // back.
        WaitFor([] { return FindItem("EditUndoItem")->isEnabled(); });
        Press("Ctrl+Z");
        WaitFor([&] { return Property(button, "Caption") == "Button1"; });
        EXPECT_EQ(Typed(), "Button1");
        // Edit > Paste offers the clipboard's text to the row, and nothing while that text is empty.
        SetClipboardText("");
        WaitFor([] { return !FindItem("EditPasteItem")->isEnabled(); });
        SetClipboardText("Pasted");
        WaitFor([] { return FindItem("EditPasteItem")->isEnabled(); });
        Enter("Caption", "Press me");
        EXPECT_EQ(Property(button, "Caption"), "Press me");
        GoTo("Font");
        Press("Alt+Right");
        Enter("Font.Size", "14");
        EXPECT_EQ(Property(button, "Font.Size"), "14");
        Screenshot("inspector-font");

        ExpectMessage("Width");
        Enter("Width", "wide");
        WaitForDialogs();
        EXPECT_EQ(Typed(), "wide");
        EXPECT_NE(Property(button, "Width"), "wide");
        Press("Escape");

        // Three at once: one edit changes all.
        const auto second = designer->CreateComponent("TButton", nullptr, {});
        const auto third = designer->CreateComponent("TButton", nullptr, {});
        designer->SetSelection({button, second, third});
        WaitFor([&] { return Inspector().GetActiveComponentName() == "3 items selected"; });
        Enter("Caption", "Same");
        for (const auto& component : {button, second, third})
            EXPECT_EQ(Property(component, "Caption"), "Same");

        // Picking another object in the instance list selects it in the designer.
        designer->SetSelection({button});
        WaitFor([&] { return Inspector().GetActiveComponentName() == "Button1"; });
        ASSERT_TRUE(Inspector().InstanceDropDown());
        auto& popup = Get<QListWidget>("InstanceListPopup");
        const auto found = popup.findItems("Button2=TButton", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        popup.setCurrentItem(found.first());
        QTest::keyClick(&popup, Qt::Key_Return);
        WaitFor([&] {
            const TDesignSelection selected = designer->GetSelection();
            return selected.size() == 1 && selected.front()->GetName() == "Button2";
        });

        // F11 in the inspector, which is in front already, goes from the form to its unit.
        auto& views = Get<QTabBar>("ViewBar");
        ASSERT_EQ(FromQt(views.tabText(views.currentIndex())), "Design");
        GoTo("Caption");
        Press("F11");
        WaitFor([&] { return FromQt(views.tabText(views.currentIndex())) != "Design"; });

        // File > Print asks how to scale the form.
        ClickViewTab("Design");
        ExpectDialog("Print Form", [](QWidget&) {
            Click("PrintToFit");
            Click("CancelButton");
        });
        Menu("FilePrintItem");
        WaitForDialogs();

        ExpectMessage("Save changes", "NoButton");
    });
}

/// A double click on a value chosen from a list steps to the next value, after the last to the first: that of an
/// enumeration, and that of a number whose values have names, as a cursor's and a modal result's have.
TEST_F(InspectorJourney, ADoubleClickOnAValueOfAListStepsToTheNextValue) {
    Run({"-NS"}, [&] {
        const auto button = NewFormsButton();
        Press("F11");
        for (const std::string_view path : {"Align", "Cursor", "ModalResult"}) {
            SCOPED_TRACE(path);
            GoTo(path);
            const TStrings values = Inspector().PropList().CurItem()->GetValues();
            ASSERT_GE(values.size(), 2u);
            const std::string before = Property(button, path);
            const int index = IndexText(before, values);
            QLineEdit& editor = Inspector().PropList().Editor();
            QTest::mouseDClick(&editor, Qt::LeftButton, {}, editor.rect().center());
            Settle();
            EXPECT_EQ(Property(button, path), values[size_t(index + 1) % values.size()]);
            EXPECT_EQ(Typed(), Property(button, path));
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(InspectorJourney, AHiddenCategoryStaysHiddenAfterARestart) {
    std::string hidden;
    Run({"-NS"}, [&] {
        NewFormsButton();
        TPropertyInspector& window = Inspector();
        EXPECT_EQ(window.StatusText(), "All shown");

        window.ArrangeByCategoryCmd->trigger();
        // A property stands under every category it matches: hiding one hides only those that match no other.
        for (int index = 0; hidden.empty(); ++index) {
            window.LocalMenu()->Update();
            window.ViewWhat->Update();
            QAction* item = window.ViewWhat->actions().value(index);
            ASSERT_TRUE(item && !item->isSeparator()) << "no category hides a property of its own";
            ASSERT_TRUE(item->isChecked());
            item->trigger();
            if (window.StatusText().ends_with(" hidden"))
                hidden = FromQt(item->text());
            else
                window.ViewWhat->actions().value(index)->trigger();
        }
        EXPECT_EQ(window.GetArrangeMode(), TInspArrangeMode::ByCategory);
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"}, [&] {
        NewFormsButton();
        TPropertyInspector& window = Inspector();
        EXPECT_THAT(window.StatusText(), testing::EndsWith(" hidden"));
        EXPECT_EQ(window.GetArrangeMode(), TInspArrangeMode::ByCategory);
        for (int index = 0; index < window.PropList().RootNodeCount(); ++index)
            EXPECT_NE(window.PropList().OnGetText(*window.PropList().Child(nullptr, index), 0), hidden);
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(InspectorJourney, ArrangedByNameTheRowsComeInTheOrderOfTheirNames) {
    Run({"-NS"}, [&] {
        NewFormsButton();
        TPropertyInspector& window = Inspector();
        EXPECT_EQ(window.GetArrangeMode(), TInspArrangeMode::ByName);
        TStrings names;
        for (int index = 0; index < window.PropList().RootNodeCount(); ++index)
            names.push_back(window.PropList().OnGetText(*window.PropList().Child(nullptr, index), 0));
        // The button declares Name, Tag and Left long before Action and Caption.
        EXPECT_THAT(names, testing::IsSupersetOf({"Action", "Caption", "Left", "Name", "Tag"}));
        EXPECT_TRUE(std::ranges::is_sorted(names, [](const auto& a, const auto& b) { return CompareText(a, b) < 0; }))
            << testing::PrintToString(names);
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
