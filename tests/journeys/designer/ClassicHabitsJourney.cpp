#include <QLabel>
#include <QTest>
#include <QToolTip>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

using testing::HasSubstr;
using testing::Not;

/// A user of classic visual designers at the example converter's form: a form with a menu bar, labels, and three
/// non-visual components that its file gives no place.
class ClassicHabitsJourney : public DesignerUser {
protected:
    void SetUp() override {
        const std::string examples = JoinPath(LINTERA_SOURCE_DIR, "examples");
        for (const char* file : {"Converter/Converter.sproj", "Converter/Converter.spr", "Converter/ConverterMain.pas",
                                 "Converter/ConverterMain.sfm"}) {
            ForceDirectories(ExtractFileDir(Path(file)));
            CopyFile(JoinPath(examples, file), Path(file));
        }
    }

    static design::TDesignSurface& Surface() { return Get<design::TDesignSurface>("DesignSurface"); }
    static const design::TSurfaceItem& Item(std::string_view name) {
        for (const auto& item : Surface().Layout().Items())
            if (item.Component->GetName() == name)
                return item;
        throw std::runtime_error(std::string(name) + " is not on the surface");
    }
    static QPoint Middle(std::string_view name) {
        const TRect& r = Item(name).Bounds;
        return {r.Left + r.Width / 2, r.Top + r.Height / 2};
    }
    /// The non-visual components without a place of their own lie inside the form, on no control and no other box.
    static void ExpectBoxesApartInsideTheForm(const std::vector<std::string>& names) {
        const auto& items = Surface().Layout().Items();
        std::vector<TRect> taken;
        for (const std::string& name : names) {
            const TRect box = Item(name).Bounds;
            const TRect footprint = design::NonVisualFootprint({box.Left, box.Top});
            const TRect& form = Surface().Layout().Root().Bounds;
            EXPECT_TRUE(footprint.Left >= 0 && footprint.Top >= 0 && footprint.Left + footprint.Width <= form.Width &&
                        footprint.Top + footprint.Height <= form.Height)
                << name << " inside the form";
            for (const auto& item : items)
                if (item.Control && !item.Component->IsRoot())
                    EXPECT_FALSE(design::Intersects(footprint, item.Bounds))
                        << name << " on " << item.Component->GetName();
            for (const TRect& other : taken)
                EXPECT_FALSE(design::Intersects(footprint, other)) << name << " on another box";
            taken.push_back(footprint);
        }
    }
    /// Makes the form's file one that an older designer saved, whose TabOrder values counted its labels.
    void CountLabelsInTheTabOrder() {
        std::string old = Read("Converter/ConverterMain.sfm");
        for (const auto& [from, to] : {std::pair{"TabOrder = 2", "TabOrder = 4"},
                                       {"TabOrder = 1", "TabOrder = 2"},
                                       {"TabOrder = 0", "TabOrder = 1"}})
            old.replace(old.find(from), std::string_view(from).size(), to);
        Write("Converter/ConverterMain.sfm", old);
    }
    static std::string UnitText() { return Page().GetEditBuffer()->GetText(); }
    /// Whether the Object Inspector draws the value of the form's row of that name bold; false while it has none.
    static bool ShownBold(std::string_view name) {
        TInspListBox& list = Inspector().PropList();
        for (TVirtualNode* row = list.First(); row; row = list.Next(row))
            if (!row->Parent() && list.OnGetText(*row, 0) == name) {
                TCellStyle style{list.font()};
                list.OnGetStyle(*row, 1, style);
                return style.Font.bold();
            }
        return false;
    }
};

TEST_F(ClassicHabitsJourney, TheConverterFormIsDesignedAsAClassicDesignerDoesIt) {
    Run({"-NS", Path("Converter/Converter.sproj")}, [&] {
        ExpectFileDialog({Path("Converter/ConverterMain.pas")});
        Menu("FileOpenItem");
        const auto designer = ShowDesign();
        WaitFor([] { return Surface().isVisible() && !Surface().Layout().Empty(); });

        // The form is as wide as its file says though it has a menu bar, under its caption bar.
        EXPECT_EQ(designer->GetRootComponent()->GetPropValue("ClientWidth"), "352");
        EXPECT_EQ(Surface().Layout().Root().Bounds.Width, 352);
        const auto& caption = Get<QLabel>("FormCaptionBar");
        EXPECT_TRUE(caption.isVisible());
        EXPECT_EQ(caption.text().toStdString(), "Temperature Converter");
        ExpectBoxesApartInsideTheForm({"MainMenu", "OpenDialog", "ClockTimer"});
        Screenshot("classic-converter-form");

        // A timer from the palette goes where it is dropped, beside the others, and away again with Delete.
        {
            const design::TPoint client = Surface().Layout().ClientOrigin(0);
            const auto timer = Place("TTimer", QPoint(client.X + 290, client.Y + 48));
            ASSERT_TRUE(timer);
            EXPECT_NEAR(Int(timer->GetName(), "Left"), 290, 8);
            EXPECT_NEAR(Int(timer->GetName(), "Top"), 48, 8);
            const TRect& place = Item(timer->GetName()).Bounds;
            const TRect dropped = design::NonVisualFootprint({place.Left, place.Top});
            for (const char* other : {"MainMenu", "OpenDialog", "ClockTimer"}) {
                const TRect& box = Item(other).Bounds;
                EXPECT_FALSE(design::Intersects(dropped, design::NonVisualFootprint({box.Left, box.Top}))) << other;
            }
            Press("Delete");
            WaitFor([&] { return !designer->FindComponent(timer->GetName()); });
        }

        // Resting the mouse on a control tells what it is and where.
        QTest::mouseMove(&Overlay(), Middle("ValueEdit"));
        WaitFor([] { return QToolTip::isVisible(); });
        EXPECT_THAT(QToolTip::text().toStdString(), testing::StartsWith("ValueEdit: TEdit\nLeft: 110, Top: 16"));

        // The timer goes where it is dragged, and the arrows move it on.
        const QPoint timer = Middle("ClockTimer");
        const TRect before = Item("ClockTimer").Local;
        Drag(timer, timer + QPoint(32, 0));
        EXPECT_EQ(Int("ClockTimer", "Left"), before.Left + 32);
        EXPECT_EQ(Int("ClockTimer", "Top"), before.Top);
        Press("Down");
        EXPECT_EQ(Int("ClockTimer", "Top"), before.Top + 1);
        ExpectBoxesApartInsideTheForm({"MainMenu", "OpenDialog"});

        // Dragged near the combo box's top, the button takes it, as the guidelines show, not the grid's 56.
        // While it is dragged, the grid shows again where it was.
        const QPoint button = Middle("ConvertButton");
        const design::TPoint client = Surface().Layout().ClientOrigin(0);
        const QPoint uncovered(client.X + 232, client.Y + 24);
        const QColor dot = Overlay().palette().color(QPalette::Mid);
        const auto dotAt = [&](QPoint at) {
            return QColor(Surface().FormHost()->grab().toImage().pixel(at)).rgb() == dot.rgb();
        };
        EXPECT_FALSE(dotAt(uncovered)) << "the button lies there";
        QTest::mousePress(&Overlay(), Qt::LeftButton, {}, button);
        QTest::mouseMove(&Overlay(), button + QPoint(0, 18));
        QTest::mouseMove(&Overlay(), button + QPoint(0, 37));
        EXPECT_TRUE(dotAt(uncovered));
        QTest::mouseRelease(&Overlay(), Qt::LeftButton, {}, button + QPoint(0, 37));
        Settle();
        EXPECT_EQ(Int("ConvertButton", "Top"), 52);
        ExpectBoxesApartInsideTheForm({"MainMenu", "OpenDialog"});

        // A larger font makes the label larger at once.
        const int width = Int("ValueLabel", "Width");
        ClickForm(Middle("ValueLabel"));
        ASSERT_EQ(designer->GetSelection().size(), 1u);
        EXPECT_EQ(designer->GetSelection().front()->GetName(), "ValueLabel");
        Enter("Font.Size", "18");
        WaitFor([&] { return Int("ValueLabel", "Width") > width; });
        EXPECT_GT(Item("ValueLabel").Bounds.Width, width);

        // A double click on the form makes its OnCreate handler.
        ShowDesign();
        QTest::mouseDClick(&Overlay(), Qt::LeftButton, {}, QPoint(4, 150));
        WaitFor([] { return UnitText().find("FormCreate(Sender: TObject);") != std::string::npos; });
        EXPECT_THAT(UnitText(), HasSubstr("procedure TConverterForm.FormCreate(Sender: TObject);"));
        EXPECT_THAT(UnitText(), Not(HasSubstr("FormClick")));
        EXPECT_EQ(designer->GetRootComponent()->GetPropValue("OnCreate"), "FormCreate");
        // An empty handler would go when the unit is saved.
        Type("ClockLabel.Caption := '';");
        Menu("FileSaveAllItem");
    });
    const std::string form = Read("Converter/ConverterMain.sfm");
    EXPECT_THAT(form, HasSubstr("Width = 352"));
    EXPECT_THAT(form, HasSubstr("OnCreate = FormCreate"));
    const std::string timer = form.substr(form.find("object ClockTimer: TTimer"));
    EXPECT_THAT(timer, HasSubstr("Top = "));
    EXPECT_THAT(timer.substr(0, timer.find("end")), HasSubstr("Left = "));
}

TEST_F(ClassicHabitsJourney, TheConverterFormKeepsItsClientSizeWhenAControlIsMovedAndSaved) {
    // The form as an older designer saved it, whose labels counted in the tab order: its values keep their gaps.
    CountLabelsInTheTabOrder();
    Run({"-NS", Path("Converter/Converter.sproj")}, [&] {
        ExpectFileDialog({Path("Converter/ConverterMain.pas")});
        Menu("FileOpenItem");
        ShowDesign();
        WaitFor([] { return Surface().isVisible() && !Surface().Layout().Empty(); });

        // The form's own rows tell its size as its file gives it: the client's, not the window's.
        ClickForm(QPoint(4, 150));
        InspectorPage(0);
        WaitFor([] { return ShownBold("ClientHeight"); });
        EXPECT_TRUE(ShownBold("ClientWidth"));
        EXPECT_FALSE(ShownBold("Height"));
        EXPECT_FALSE(ShownBold("Width"));

        const QPoint button = Middle("ConvertButton");
        const int left = Int("ConvertButton", "Left");
        Drag(button, button + QPoint(24, 0));
        const int moved = Int("ConvertButton", "Left");
        EXPECT_GT(moved, left);
        Menu("FileSaveItem");
        const std::string form = Read("Converter/ConverterMain.sfm");
        const std::string own = form.substr(0, form.find("  object "));
        EXPECT_THAT(own, HasSubstr("  ClientHeight = 156\r\n"));
        EXPECT_THAT(own, HasSubstr("  ClientWidth = 352\r\n"));
        EXPECT_THAT(own, Not(HasSubstr("  Height = ")));
        EXPECT_THAT(own, Not(HasSubstr("  Width = ")));
        const std::string saved = form.substr(form.find("object ConvertButton: TButton"));
        EXPECT_THAT(saved.substr(0, saved.find("end")), HasSubstr(Format("Left = %d\r\n", moved)));
        // The save wrote the tab order as the file had it, in the same order.
        for (const auto& [name, order] :
             {std::pair{"ValueEdit", "1"}, {"DirectionCombo", "2"}, {"ConvertButton", "4"}}) {
            const std::string object = form.substr(form.find(Concat({"object ", name, ":"})));
            EXPECT_THAT(object.substr(0, object.find("end")), HasSubstr(Concat({"TabOrder = ", order, "\r\n"})))
                << name;
        }

        ClickForm(QPoint(4, 150));
        InspectorPage(0);
        EXPECT_TRUE(ShownBold("ClientHeight"));
        EXPECT_TRUE(ShownBold("ClientWidth"));
        EXPECT_FALSE(ShownBold("Height"));
    });
}

/// A control moved with the mouse on a form just opened turns on the IDE's Undo, which puts it back and turns on Redo;
/// Redo moves it again. Back where it was saved, the form has nothing to save.
TEST_F(ClassicHabitsJourney, AControlMovedWithTheMouseIsTakenBackWithTheIdesUndo) {
    Run({"-NS", Path("Converter/Converter.sproj")}, [&] {
        ExpectFileDialog({Path("Converter/ConverterMain.pas")});
        Menu("FileOpenItem");
        ShowDesign();
        WaitFor([] { return Surface().isVisible() && !Surface().Layout().Empty(); });
        const auto enabled = [](const char* item) {
            Settle();
            return FindItem(item)->isEnabled();
        };
        EXPECT_FALSE(enabled("EditUndoItem"));
        const QPoint button = Middle("ConvertButton");
        const int left = Int("ConvertButton", "Left");
        Drag(button, button + QPoint(24, 0));
        const int moved = Int("ConvertButton", "Left");
        ASSERT_GT(moved, left);
        EXPECT_TRUE(enabled("EditUndoItem"));
        EXPECT_FALSE(enabled("EditRedoItem"));
        Menu("EditUndoItem");
        WaitFor([&] { return Int("ConvertButton", "Left") == left; });
        EXPECT_FALSE(enabled("EditUndoItem"));
        EXPECT_TRUE(enabled("EditRedoItem"));
        EXPECT_FALSE(enabled("FileSaveItem"));
        Menu("EditRedoItem");
        WaitFor([&] { return Int("ConvertButton", "Left") == moved; });
        EXPECT_TRUE(enabled("EditUndoItem"));
        EXPECT_FALSE(enabled("EditRedoItem"));
        Menu("FileSaveItem");
    });
}

// The running program of a form whose file counted its labels in the tab order sees each control's place in it, as
// it does in any other form, and a control its code gives another place goes there.
TEST_F(ClassicHabitsJourney, TheConverterProgramSeesItsControlsPlacesInTheTabOrder) {
    CountLabelsInTheTabOrder();
    Run({"-NS", Path("Converter/Converter.sproj")}, [&] {
        EXPECT_EQ(ProgramOutput("with ConverterForm do begin\n"
                                "    Writeln(ValueEdit.TabOrder, ' ', DirectionCombo.TabOrder, ' ', "
                                "ConvertButton.TabOrder);\n"
                                "    ValueEdit.TabOrder := 1;\n"
                                "    Writeln(ValueEdit.TabOrder, ' ', DirectionCombo.TabOrder, ' ', "
                                "ConvertButton.TabOrder);\n"
                                "  end;\n  "),
                  "0 1 2\n1 0 2\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
