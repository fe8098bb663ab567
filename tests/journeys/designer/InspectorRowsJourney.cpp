#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "form-designer/FormText.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who goes from one component to another and scrolls the Object Inspector's rows.
class InspectorRowsJourney : public DesignerUser {
protected:
    static TInspListBox& List() { return Inspector().PropList(); }

    /// The name of the row that the user sees the value editor on; empty while it is out of sight.
    static std::string RowUnderEditor() {
        Settle();
        const QWidget& editor = *List().Editor().parentWidget();
        if (!editor.isVisible() || !List().viewport()->rect().intersects(editor.geometry()))
            return "";
        const QModelIndex row = List().indexAt(editor.geometry().center());
        return FromQt(row.siblingAtColumn(0).data().toString());
    }
    /// Whether the row is wholly in sight.
    static bool InSight(std::string_view name) {
        for (TVirtualNode* node = List().First(); node; node = List().Next(node))
            if (List().OnGetText(*node, 0) == name)
                return List().viewport()->rect().contains(List().CellRect(node, 1));
        return false;
    }
    /// Turns the mouse wheel over the rows, towards the last for a positive number of notches.
    static void Wheel(int notches) {
        QWidget& rows = *List().viewport();
        const QPointF at = rows.rect().center();
        QWheelEvent turn(at, rows.mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&rows, &turn);
        Settle();
    }
    static TVirtualNode* Row(std::string_view name) {
        for (TVirtualNode* node = List().First(); node; node = List().Next(node))
            if (List().OnGetText(*node, 0) == name)
                return node;
        return nullptr;
    }
    /// The name of the row at the top of the list, as the user sees it.
    static std::string TopRow() {
        Settle();
        TVirtualNode* top = List().NodeAt({1, 1});
        return top ? List().OnGetText(*top, 0) : "";
    }
    /// Clicks the value of a row with the mouse, as a user coming from the form does.
    static void ClickValue(std::string_view name) {
        TVirtualNode* row = Row(name);
        ASSERT_TRUE(row) << name;
        List().ScrollIntoView(row);
        Settle();
        // The click goes to what lies on top there: the value's editor on the current row, the row itself on another.
        const QPoint at = List().CellRect(row, 1).center();
        QWidget* top = List().viewport()->childAt(at);
        QWidget* target = top ? top : List().viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(List().viewport(), at));
        Settle();
    }

    /// Clicks the box of a row whose value is ticked or not, once the row is current, as the user ticks it.
    static void ClickBox(std::string_view name) {
        ClickValue(name);
        const QRect cell = List().CellRect(Row(name), 1);
        QTest::mouseClick(
            List().viewport(), Qt::LeftButton, {},
            {List().Middle() + List().style()->pixelMetric(QStyle::PM_SmallIconSize) / 2, cell.center().y()});
        Settle();
    }

    /// Clicks the row's expander, left of its name, as the user opens a property's own rows.
    static void ClickExpander(std::string_view name) {
        TVirtualNode* row = Row(name);
        ASSERT_TRUE(row) << name;
        List().ScrollIntoView(row);
        Settle();
        const QRect cell = List().CellRect(row, 0);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                          {cell.left() - List().indentation() / 2, cell.center().y()});
        Settle();
    }
    /// The names of the rows under a row, as the user sees them once it is open; empty while it is shut.
    static TStrings ChildrenOf(std::string_view name) {
        TVirtualNode* row = Row(name);
        TStrings names;
        if (!row || !row->Expanded())
            return names;
        for (int index = 0; index < List().ChildCount(row); ++index)
            names.push_back(List().OnGetText(*List().Child(row, index), 0));
        return names;
    }

    /// Whether the row's value is drawn bold, as a value that differs from its default is.
    static bool ShownBold(TVirtualNode* row) {
        TCellStyle style{List().font()};
        List().OnGetStyle(*row, 1, style);
        return style.Font.bold();
    }
    /// The path of a row, as the form file names the property: "Font.Size" for the Size row under Font.
    static std::string PathOf(const TVirtualNode& row) {
        const std::string name = List().OnGetText(const_cast<TVirtualNode&>(row), 0);
        return row.Parent() ? PathOf(*row.Parent()) + "." + name : name;
    }
    /// Every row in sight is bold exactly while the form file holds its value for the component (or one below it,
    /// for a class's row), as the designer would save the form now; the name stands in the object's header.
    static void ExpectBoldAsTheFormFileHolds(const Ref<IDesignComponent>& component, std::string_view when) {
        Settle();
        const TStrings held =
            designer::WrittenProperties(ActiveDesigner()->GetRoot()->GetStream(true), component->GetName());
        const auto holds = [&](const std::string& path) {
            return path == "Name" || std::ranges::any_of(held, [&](const std::string& written) {
                       return written == path || written.starts_with(path + ".");
                   });
        };
        for (TVirtualNode* row = List().First(); row; row = List().Next(row)) {
            if (row->Parent() && !row->Parent()->Expanded())
                continue;
            const std::string path = PathOf(*row);
            EXPECT_EQ(ShownBold(row), holds(path)) << when << ": " << path;
        }
    }

    /// A new application whose form gets the component at its top left, shown on the Object Inspector's Properties
    /// page. Answers the component; null when the form got none.
    static Ref<IDesignComponent> PlacedOnANewForm(std::string_view component) {
        Menu("File|New|Application");
        ShowDesign();
        const auto placed = Place(component, {40, 40});
        if (!placed)
            return nullptr;
        InspectorPage(0);
        WaitFor([&] { return Inspector().GetActiveComponentName() == placed->GetName(); });
        return placed;
    }

    /// The editor is on the current row, or out of sight with it.
    static void ExpectEditorOnCurrentRow(std::string_view when) {
        const std::string under = RowUnderEditor();
        if (InSight(List().GetCurItemPath()))
            EXPECT_EQ(under, List().GetCurItemPath()) << when;
        else
            EXPECT_EQ(under, "") << when << ": the editor of " << List().GetCurItemPath()
                                 << ", which is out of sight, shows on another row";
    }
};

TEST_F(InspectorRowsJourney, TheValueEditorStaysOnItsRowFromOneComponentToAnotherAndAsTheRowsScroll) {
    Run({"-NS"}, [&] {
        const auto button = PlacedOnANewForm("TButton");
        ASSERT_TRUE(button);
        ExpectEditorOnCurrentRow("Button1 selected");

        const auto edit = Place("TEdit", {40, 120});
        ASSERT_TRUE(edit);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        ASSERT_EQ(List().GetCurItemPath(), "Text");
        ExpectEditorOnCurrentRow("Edit1 selected");
        Screenshot("inspector-edit-selected");

        // Down to the Text row, and on past it.
        for (int turns = 0; turns < 30 && !InSight("Text"); ++turns) {
            Wheel(1);
            ExpectEditorOnCurrentRow("the wheel turned down");
        }
        ASSERT_TRUE(InSight("Text"));
        EXPECT_EQ(FromQt(List().Editor().text()), "Edit1");
        for (int turns = 0; turns < 3; ++turns) {
            Wheel(1);
            ExpectEditorOnCurrentRow("the wheel turned further");
        }
        // A whole page at a time, up to the top.
        for (int turns = 0; turns < 10 && List().verticalScrollBar()->value() > 0; ++turns) {
            Wheel(-10);
            ExpectEditorOnCurrentRow("the wheel turned fast up");
        }

        // What is typed goes to the row that the editor is on.
        List().SetSelectedPropertyPath("Align");
        ExpectEditorOnCurrentRow("Align picked");
        EXPECT_EQ(FromQt(List().Editor().text()), "alNone");
        GoTo("Text");
        List().Editor().selectAll();
        Type("Typed");
        Press("Return");
        EXPECT_EQ(edit->GetPropValue("Text"), "Typed");
        EXPECT_EQ(edit->GetPropValue("Align"), "alNone");

        // Back to the button, whose rows show their own values.
        ClickForm(Where(button));
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        ExpectEditorOnCurrentRow("Button1 selected again");
        EXPECT_EQ(FromQt(List().Editor().text()), button->GetPropValue(List().GetCurItemPath()));
        Screenshot("inspector-button-again");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A user of classic designers at the Object Inspector: it opens at its first rows, a value clicked into from the form
/// is replaced by what is typed, a white control says so, and the rows stay where the user scrolled them while the
/// form changes.
TEST_F(InspectorRowsJourney, AValueClickedFromTheFormIsReplacedAndTheRowsStayWhereTheUserPutThem) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        InspectorPage(0);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Form1"; });
        EXPECT_EQ(TopRow(), List().OnGetText(*List().First(), 0)) << "the rows open at the first";
        EXPECT_TRUE(InSight("Align"));

        // The caption's value is made current, the user goes to the form and comes back to type a new one.
        ClickValue("Caption");
        ASSERT_EQ(List().GetCurItemPath(), "Caption");
        ClickForm({300, 200});
        ClickValue("Caption");
        Type("Copier");
        Press("Return");
        EXPECT_EQ(designer->GetRootComponent()->GetPropValue("Caption"), "Copier");

        // An edit is drawn white, and its Color says so.
        const auto edit = Place("TEdit", {40, 40});
        ASSERT_TRUE(edit);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        TVirtualNode* color = Row("Color");
        ASSERT_TRUE(color);
        EXPECT_EQ(List().OnGetText(*color, 1), "clWindow");

        // Scrolled down, the rows stay there while the edit is moved on the form by the mouse and the keys.
        const std::string first = TopRow();
        Wheel(2);
        const std::string top = TopRow();
        ASSERT_NE(top, first);
        ClickForm(Where(edit));
        const int left = std::stoi(edit->GetPropValue("Left"));
        Press("Right");
        WaitFor([&] { return std::stoi(edit->GetPropValue("Left")) == left + 1; });
        EXPECT_EQ(TopRow(), top);
        Press("Shift+Down");
        Settle();
        EXPECT_EQ(TopRow(), top);
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A component placed while the rows are scrolled down to another's last ones shows the row that it makes current,
/// which is the one that what the user types goes to.
TEST_F(InspectorRowsJourney, TheRowMadeCurrentForAComponentJustPlacedIsInSight) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TEdit", {40, 40}));
        InspectorPage(0);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        for (int turns = 0; turns < 30 && List().verticalScrollBar()->value() < List().verticalScrollBar()->maximum();
             ++turns)
            Wheel(1);
        ASSERT_FALSE(InSight("Name"));

        for (const std::string_view component : {"TListBox", "TPanel"}) {
            SCOPED_TRACE(component);
            const auto placed = Place(component, {240, 40});
            ASSERT_TRUE(placed);
            WaitFor([&] { return Inspector().GetActiveComponentName() == placed->GetName(); });
            const std::string current = List().GetCurItemPath();
            EXPECT_TRUE(InSight(current)) << current << " is current but out of sight";
            EXPECT_EQ(RowUnderEditor(), current);
        }
        Screenshot("inspector-placed-component");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The default font names no family of its own: its dialog offers the styles of the family that the desktop gives it.
TEST_F(InspectorRowsJourney, TheFontDialogOfTheDefaultFontOffersBoldAndKeepsTheName) {
    Run({"-NS"}, [&] {
        const auto label = PlacedOnANewForm("TLabel");
        ASSERT_TRUE(label);
        const std::string name = label->GetPropValue("Font.Name");
        ExpectDialog("Font", [&](QWidget& dialog) {
            // The style list holds Bold; the user picks it and OK.
            QListView* styles = nullptr;
            QModelIndex bold;
            for (auto* list : dialog.findChildren<QListView*>())
                for (int row = 0; list->model() && row < list->model()->rowCount(); ++row)
                    if (list->model()->index(row, 0).data().toString() == "Bold")
                        styles = list, bold = list->model()->index(row, 0);
            ASSERT_TRUE(styles) << "no Bold among the styles";
            styles->scrollTo(bold);
            QTest::mouseClick(styles->viewport(), Qt::LeftButton, {}, styles->visualRect(bold).center());
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        ClickValue("Font");
        auto* button = List().findChild<QToolButton*>("PropButton");
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        WaitForDialogs();
        EXPECT_THAT(label->GetPropValue("Font.Style"), testing::HasSubstr("fsBold"));
        EXPECT_EQ(label->GetPropValue("Font.Name"), name);
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A set's row opens on its elements when its expander is clicked, one row each, a ticked element joins the set and
/// Edit > Undo takes it out again; the rows of the next component's set open as well.
TEST_F(InspectorRowsJourney, ASetOpensOnItsElementsAndATickedOneJoinsTheSet) {
    Run({"-NS"}, [&] {
        const auto button = PlacedOnANewForm("TButton");
        ASSERT_TRUE(button);
        ClickExpander("Anchors");
        const TStrings elements = {"akLeft", "akTop", "akRight", "akBottom"};
        WaitFor([&] { return ChildrenOf("Anchors") == elements; });
        // The element's row made current, its box is clicked.
        ClickBox("akRight");
        WaitFor([&] { return button->GetPropValue("Anchors") == "[akLeft,akTop,akRight]"; });
        Screenshot("inspector-anchors-open");
        // Edit > Undo takes the ticked element back out of the set, and its box with it.
        Menu("EditUndoItem");
        WaitFor([&] { return button->GetPropValue("Anchors") == "[akLeft,akTop]"; });
        WaitFor([&] { return Row("akRight") && List().OnGetText(*Row("akRight"), 1) == "False"; });

        // The next control's Anchors stay open, on its own elements.
        const auto edit = Place("TEdit", {40, 120});
        ASSERT_TRUE(edit);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        WaitFor([&] { return ChildrenOf("Anchors") == elements; });
        EXPECT_EQ(List().OnGetText(*Row("akRight"), 1), "False");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A size typed into the Font's own rows shows the Font row bold as well as the Size row, as every changed value is;
/// the Font of an edit placed next, which is its default, is not.
TEST_F(InspectorRowsJourney, AFontWhoseSizeWasChangedShowsBoldAsAChangedValue) {
    Run({"-NS"}, [&] {
        const auto button = PlacedOnANewForm("TButton");
        ASSERT_TRUE(button);
        ASSERT_TRUE(Row("Font"));
        EXPECT_FALSE(ShownBold(Row("Font"))) << "a new button's font is its default";
        ClickExpander("Font");
        WaitFor([&] { return !ChildrenOf("Font").empty(); });
        ASSERT_TRUE(Row("Size"));
        ClickValue("Size");
        ASSERT_EQ(List().GetCurItemPath(), "Font.Size");
        List().Editor().selectAll();
        Type("17");
        Press("Return");
        WaitFor([&] { return button->GetPropValue("Font.Size") == "17"; });
        EXPECT_EQ(button->GetPropValue("ParentFont"), "False");
        EXPECT_TRUE(ShownBold(Row("Font"))) << "the Font row stays plain though its size changed";
        Screenshot("inspector-font-size-changed");

        const auto edit = Place("TEdit", {40, 120});
        ASSERT_TRUE(edit);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Edit1"; });
        EXPECT_FALSE(ShownBold(Row("Font")));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A row's value shows bold exactly while the form file holds it: not a new button's font, which follows the form's,
/// nor the form's client size, which its file gives as Width and Height; a box ticked shows bold and shows plain
/// again once it is unticked; a size typed into the Font's rows makes them bold, and Edit > Undo plain again.
TEST_F(InspectorRowsJourney, ARowShowsBoldExactlyWhileTheFormFileHoldsItsValue) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        InspectorPage(0);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Form1"; });
        ExpectBoldAsTheFormFileHolds(designer->GetRootComponent(), "a new form");
        ASSERT_TRUE(Row("ClientWidth"));
        EXPECT_FALSE(ShownBold(Row("ClientWidth")));

        const auto button = Place("TButton", {40, 40});
        ASSERT_TRUE(button);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        ClickExpander("Font");
        WaitFor([&] { return !ChildrenOf("Font").empty(); });
        ExpectBoldAsTheFormFileHolds(button, "a new button");
        for (const char* plain : {"Font", "Size", "Name", "Height"})
            EXPECT_FALSE(Row(plain) && ShownBold(Row(plain))) << plain << " of a new button";
        Screenshot("inspector-new-button-rows");

        // The Cancel box ticked and unticked by the mouse.
        ClickBox("Cancel");
        WaitFor([&] { return button->GetPropValue("Cancel") == "True"; });
        EXPECT_TRUE(ShownBold(Row("Cancel")));
        ExpectBoldAsTheFormFileHolds(button, "Cancel ticked");
        ClickBox("Cancel");
        WaitFor([&] { return button->GetPropValue("Cancel") == "False"; });
        EXPECT_FALSE(ShownBold(Row("Cancel"))) << "a value set back to its default";

        // A size typed, then taken back.
        ClickValue("Size");
        ASSERT_EQ(List().GetCurItemPath(), "Font.Size");
        List().Editor().selectAll();
        Type("14");
        Press("Return");
        WaitFor([&] { return button->GetPropValue("Font.Size") == "14"; });
        ExpectBoldAsTheFormFileHolds(button, "the font's size typed");
        EXPECT_TRUE(ShownBold(Row("Size")));
        EXPECT_TRUE(ShownBold(Row("ParentFont")));
        Menu("EditUndoItem");
        WaitFor([&] { return button->GetPropValue("Font.Size") == "9"; });
        ExpectBoldAsTheFormFileHolds(button, "the size taken back");
        EXPECT_FALSE(ShownBold(Row("Font")));
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A row's type, in the description below the rows and in the hint of its name, is the one its class declares: a
/// caption's TCaption, a whole number's Integer, a hint's string.
TEST_F(InspectorRowsJourney, ARowTellsItsTypeAsTheClassDeclaresIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ASSERT_TRUE(Place("TButton", {40, 40}));
        InspectorPage(0);
        WaitFor([] { return Inspector().GetActiveComponentName() == "Button1"; });
        const struct {
            const char* Row;
            const char* Type;
        } rows[] = {{"Caption", "TCaption"}, {"Height", "Integer"}, {"Hint", "string"}, {"Name", "TComponentName"}};
        for (const auto& [row, type] : rows) {
            ClickValue(row);
            ASSERT_EQ(List().GetCurItemPath(), row);
            EXPECT_EQ(FromQt(Get<QLabel>("DescriptionText").text()), type) << row;
            EXPECT_EQ(List().OnGetHint(*Row(row), 0), type) << row;
        }
        Screenshot("inspector-row-type");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A new check box's or radio button's caption stands right of its box, which is its Alignment's default: the row
/// shows taRightJustify plain and the form file holds none. taLeftJustify typed into the row shows bold, moves the
/// caption to the left of the box on the form and reaches the form file.
TEST_F(InspectorRowsJourney, ACheckBoxsCaptionStandsRightOfItsBoxUntilItsAlignmentSaysLeft) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        for (const auto& [tool, where] : {std::pair{"TCheckBox", QPoint(40, 40)}, {"TRadioButton", QPoint(40, 120)}}) {
            const auto check = Place(tool, where);
            ASSERT_TRUE(check) << tool;
            InspectorPage(0);
            WaitFor([&] { return Inspector().GetActiveComponentName() == check->GetName(); });
            const auto box = [&] {
                for (QWidget* widget : Get<design::TDesignSurface>("DesignSurface").findChildren<QWidget*>())
                    if (auto* found = qobject_cast<QAbstractButton*>(widget);
                        found && FromQt(found->text()) == check->GetName())
                        return found;
                return static_cast<QAbstractButton*>(nullptr);
            };
            ASSERT_TRUE(box()) << "the form shows no " << tool;
            ASSERT_TRUE(Row("Alignment"));
            EXPECT_EQ(List().OnGetText(*Row("Alignment"), 1), "taRightJustify") << tool;
            EXPECT_FALSE(ShownBold(Row("Alignment"))) << "a new " << tool << "'s alignment is its default";
            ExpectBoldAsTheFormFileHolds(check, std::string("a new ") + tool);
            EXPECT_EQ(box()->layoutDirection(), Qt::LeftToRight) << tool;

            ClickValue("Alignment");
            ASSERT_EQ(List().GetCurItemPath(), "Alignment");
            List().Editor().selectAll();
            Type("taLeftJustify");
            Press("Return");
            WaitFor([&] { return check->GetPropValue("Alignment") == "taLeftJustify"; });
            EXPECT_TRUE(ShownBold(Row("Alignment"))) << tool;
            ExpectBoldAsTheFormFileHolds(check, std::string(tool) + " with its caption on the left");
            EXPECT_EQ(box()->layoutDirection(), Qt::RightToLeft) << tool << "'s caption stays right of the box";
        }
        Screenshot("inspector-captions-left");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A new progress bar stands at its minimum: the Position row shows 0 plain and the form file holds none. A minimum
/// typed above the position takes the position with it, as a track bar's does.
TEST_F(InspectorRowsJourney, ANewProgressBarStandsAtItsMinimum) {
    Run({"-NS"}, [&] {
        const auto bar = PlacedOnANewForm("TProgressBar");
        ASSERT_TRUE(bar);
        ASSERT_TRUE(Row("Position"));
        EXPECT_EQ(List().OnGetText(*Row("Position"), 1), "0");
        EXPECT_FALSE(ShownBold(Row("Position"))) << "a new progress bar's position is its default";
        ExpectBoldAsTheFormFileHolds(bar, "a new progress bar");

        ClickValue("Min");
        ASSERT_EQ(List().GetCurItemPath(), "Min");
        List().Editor().selectAll();
        Type("20");
        Press("Return");
        WaitFor([&] { return bar->GetPropValue("Min") == "20"; });
        EXPECT_EQ(bar->GetPropValue("Position"), "20");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
