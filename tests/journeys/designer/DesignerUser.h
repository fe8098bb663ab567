#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "base/Text.h"
#include "controls/CategoryButtons.h"
#include "controls/InspListBox.h"
#include "controls/VirtualTree.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

/// What a user does to design a form: the Design tab, the Tool Palette, the surface and the Object Inspector,
/// reached by the mouse and the keys only.
class DesignerUser : public PascalProjects {
protected:
    /// An item of the code editor's local menu, as a right click in the text opens it.
    static QAction& EditorMenuItem(std::string_view name) {
        auto& editor = *FindComponent<TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        editor.setFocus();
        editor.LocalMenu();
        Settle();
        TMenu& local = tavrin::GetTopEditWindow().Menus().LocalMenu();
        local.Update();
        local.hide();
        QAction* item = FindMenuItem(&local, name);
        if (!item)
            throw Exception(Format("The editor's local menu has no %s", name));
        return *item;
    }

    /// The Design tab of the unit in front, with its designer ready.
    static Ref<IDesigner> ShowDesign() {
        ClickViewTab("Design");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        return designer;
    }

    /// The form's Design tab of the unit in front brought forward with F12, as the user does, once its surface shows:
    /// answers the tab's index.
    static int PressF12ForTheDesign() {
        tavrin::TEditWindow& window = tavrin::GetTopEditWindow();
        const std::optional<int> tab = window.ViewIdentifierToIndex(pellam::FormDesignerViewIdentifier);
        if (!tab)
            throw Exception("The unit in front has no Design tab");
        if (window.ViewTabs().Index() != *tab)
            Press("F12");
        WaitFor([&] {
            return window.ViewTabs().Index() == *tab && Get<design::TDesignSurface>("DesignSurface").isVisible();
        });
        return *tab;
    }

    static QWidget& Overlay() { return *Get<design::TDesignSurface>("DesignSurface").Overlay(); }

    /// The middle of where the surface shows a component, as the user sees it.
    static QPoint Where(const Ref<IDesignComponent>& component) {
        const auto* item = Get<design::TDesignSurface>("DesignSurface").Layout().Find(component);
        if (!item)
            throw Exception("The surface does not show " + component->GetName());
        return {item->Bounds.Left + item->Bounds.Width / 2, item->Bounds.Top + item->Bounds.Height / 2};
    }

    /// A component of the root in front, by name; null when there is none, or no designer yet.
    static Ref<IDesignComponent> Component(std::string_view name) {
        const auto designer = ActiveDesigner();
        return designer ? designer->FindComponent(name) : nullptr;
    }
    /// The name of the component's parent, empty for none.
    static std::string ParentOf(std::string_view name) {
        const auto parent = Component(name)->GetParentComponent();
        return parent ? parent->GetName() : "";
    }
    /// A whole-number property of a component, such as its Left.
    static int Int(std::string_view name, std::string_view property) {
        return std::stoi(Component(name)->GetPropValue(property));
    }

    /// Drags on the surface with the left button, by way of the middle.
    static void Drag(QPoint from, QPoint to) {
        QTest::mousePress(&Overlay(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&Overlay(), (from + to) / 2);
        QTest::mouseMove(&Overlay(), to);
        QTest::mouseRelease(&Overlay(), Qt::LeftButton, {}, to);
        Settle();
    }

    /// Clicks the form on the surface; with a tool picked in the palette, the component goes there.
    static void ClickForm(QPoint point) {
        QTest::mouseClick(&Overlay(), Qt::LeftButton, {}, point);
        Settle();
    }

    /// Right-clicks the form and chooses an item of the designer's local menu by its name.
    static void ChooseFromLocalMenu(QPoint point, std::string_view item) {
        QTest::mouseClick(&Overlay(), Qt::RightButton, {}, point);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, Overlay().mapToGlobal(point));
        QCoreApplication::sendEvent(&Overlay(), &rightClick);
        Settle();
        auto& menu = Get<QMenu>("DesignerLocalMenu");
        auto* action = menu.findChild<QAction*>(ToQt(item));
        ASSERT_TRUE(action) << "no " << item << " in the local menu";
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        Settle();
    }

    /// Picks a tool in the Tool Palette by its caption, opening the palette first when it is not shown.
    static void PickTool(std::string_view caption) {
        if (!tavrin::ToolForm() || !tavrin::ToolForm()->isVisible())
            Menu("ViewToolPaletteItem");
        WaitFor([] { return tavrin::ToolForm() && tavrin::ToolForm()->isVisible(); });
        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        TButtonItem* found = nullptr;
        WaitFor([&] { return (found = Button(palette, caption)) != nullptr; });
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, palette.ButtonRect(*found).center());
        Settle();
    }

    /// Picks a tool in the Tool Palette by its caption, and clicks the form where the component is to go. Answers
    /// the component placed, which the designer selects.
    static Ref<IDesignComponent> Place(std::string_view caption, QPoint point) {
        PickTool(caption);
        const auto before = ActiveDesigner()->GetComponents().size();
        ClickForm(point);
        WaitFor([&] { return ActiveDesigner()->GetComponents().size() > before; });
        const auto selection = ActiveDesigner()->GetSelection();
        return selection.size() == 1 ? selection.front() : nullptr;
    }

    /// Component > Install Component, of that unit into the new package of that source, as the wizard says it has
    /// installed it.
    void InstallInNewPackage(const std::string& unit, const std::string& package) {
        ExpectDialog("InstallWizardDialog", [=](QWidget&) {
            Fill("UnitFileNamesEdit", unit);
            Click("NewPackageRadio");
            Click("NextButton");
            Fill("NameEdit", package);
            Click("FinishButton");
        });
        ExpectMessage("has been installed.");
        Menu("Component|Install Component...");
        WaitForDialogs();
    }

    /// The Menu Designer's window that a double click on the menu opens beside the form, in front.
    static QWidget& OpenMenuDesigner(const Ref<IDesignComponent>& menu) {
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, Where(menu));
        WaitFor([] { return MenuDesigner() && MenuDesigner()->isVisible(); });
        MenuDesigner()->activateWindow();
        WaitFor([] { return MenuDesigner()->isActiveWindow(); });
        return *MenuDesigner();
    }
    /// The Menu Designer's window while one is open.
    static QWidget* MenuDesigner() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "MenuDesignerForm")
                return window;
        return nullptr;
    }

    /// A new application whose form gets a button, double-clicked: its OnClick handler is made and the caret waits
    /// in its body. Answers the button.
    static Ref<IDesignComponent> NewFormsButtonDoubleClicked(QPoint point) {
        Menu("File|New|Application");
        ShowDesign();
        const auto button = Place("TButton", point);
        if (!button)
            throw Exception("The form got no button");
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, Where(button));
        WaitFor([] {
            return ContainsStr(Page().GetEditBuffer()->GetText(), "procedure TForm1.Button1Click(Sender: TObject);");
        });
        Settle();
        return button;
    }

    /// What the project's program writes, run offscreen, once these lines are typed before its Application.Run,
    /// ending it there; the IDE builds it from what it holds, saved or not.
    static std::string ProgramOutput(std::string_view lines) {
        Project().ShowEditor(true);
        TypeBefore("Application.Run;", std::string(lines) + "Application.Terminate;\n  ");
        if (!Compile("ProjectBuildItem"))
            return "The program was not built: " + BuildMessages();
        return RunOffscreen();
    }

    static tavrin::TPropertyInspector& Inspector() {
        WaitFor([] { return tavrin::PropertyInspector() && tavrin::PropertyInspector()->isVisible(); });
        return *tavrin::PropertyInspector();
    }

    /// Brings the Object Inspector forward (F11) on its "Properties" or "Events" page.
    static TInspListBox& InspectorPage(int page) {
        Press("F11");
        auto& tabs = Inspector().TabControl();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(page).center());
        Settle();
        return Inspector().PropList();
    }

    /// Makes the row current, as a click on its name does.
    static QLineEdit& GoTo(std::string_view path) {
        TInspListBox& list = Inspector().PropList();
        WaitFor([&] { return list.SetSelectedPropertyPath(path); });
        list.EditFocus();
        WaitFor([&] { return list.Editor().hasFocus(); });
        return list.Editor();
    }

    /// Types a value into a row of the Object Inspector's Properties page.
    static void Enter(std::string_view path, std::string_view text) {
        InspectorPage(0);
        QLineEdit& editor = GoTo(path);
        editor.selectAll();
        Type(text);
        Press("Return");
    }

    /// Double-clicks an event's value on the Events page: the handler is made and shown in the code.
    static void DoubleClickEvent(std::string_view event) {
        InspectorPage(1);
        QLineEdit& editor = GoTo(event);
        QTest::mouseDClick(&editor, Qt::LeftButton, {}, editor.rect().center());
        Settle();
    }

    /// The palette's button of that caption, in any category; null while there is none.
    static TButtonItem* Button(const TCategoryButtons& palette, std::string_view caption) {
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                if (button->Caption == caption)
                    return button.get();
        return nullptr;
    }

    /// A new form that inherits from the project's form of that name, chosen from the Inheritable Items of
    /// File > New > Other.
    void NewInheritedForm(std::string_view ancestor) {
        ExpectDialog("New Items", [&](QWidget&) {
            auto& tree = Get<TVirtualTree>("CategoryView");
            tree.SelectOnly(tree.Find(
                [&](TVirtualNode& node) { return tree.OnGetText(node, 0).starts_with("Inheritable Items"); }));
            Get<tavrin::TGalleryList>("GalleryList").SelectItem("Sarvik.Inherit." + std::string(ancestor));
            Click("OKButton");
        });
        Menu("FileNewOtherItem");
    }
};
