#include <QTest>
#include <QWidget>

#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who sets how the program's window is to look: its border and its state.
class FormWindowJourney : public DesignerUser {
protected:
    static Ref<IDesignComponent> Form() {
        const auto designer = ActiveDesigner();
        return designer ? designer->GetRootComponent() : nullptr;
    }
    /// Types over the value of a row of the Properties page, which shows.
    static void Retype(std::string_view path, std::string_view text) {
        QLineEdit& editor = GoTo(path);
        editor.selectAll();
        Type(text);
        Press("Return");
    }
    /// The form lies inside the design surface, not in a window of its own.
    static bool OnTheSurface(QWidget& form) {
        if (form.isWindow())
            return false;
        for (QWidget* above = form.parentWidget(); above; above = above->parentWidget())
            if (dynamic_cast<design::TDesignSurface*>(above))
                return true;
        return false;
    }
};

/// Each border style and window state is the program's: the form being designed stays on the Design tab as it was, and
/// can still be sized there.
TEST_F(FormWindowJourney, BorderAndStateStayThePrograms) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        WaitFor([] { return Form() && Form()->GetWidget(); });
        QWidget* form = Form()->GetWidget();
        ASSERT_TRUE(form);
        InspectorPage(0);
        int width = 500;
        for (const char* style : {"bsDialog", "bsToolWindow", "bsNone", "bsSingle", "bsSizeable"}) {
            Retype("BorderStyle", style);
            EXPECT_EQ(Form()->GetPropValue("BorderStyle"), style);
            EXPECT_TRUE(OnTheSurface(*form)) << style;
            width += 8;
            Retype("Width", std::to_string(width));
            EXPECT_EQ(form->width(), width) << style;
        }
        // Nor does the window's state change what the designer shows.
        for (const char* state : {"wsMaximized", "wsMinimized", "wsNormal"}) {
            Retype("WindowState", state);
            EXPECT_EQ(Form()->GetPropValue("WindowState"), state);
            EXPECT_TRUE(OnTheSurface(*form)) << state;
            EXPECT_TRUE(form->isVisible()) << state;
            EXPECT_EQ(form->width(), width) << state;
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
