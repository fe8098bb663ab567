/*
 * Drives the designer as a user would: each table row drops a component, clicks it on the form's
 * overlay, types while the overlay has the focus, and looks for the text in the property inspector
 * and then in the component. The rows share one form and one inspector, so each starts from the
 * state the previous one left.
 */
#include <QTest>

#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who types on the form to give the selected control its caption.
class TypingJourney : public DesignerUser {
protected:
    static TEditWindow& Window() { return *TWeak(FindTopEditWindow()); }
    static design::TDesignSurface& Surface() { return Get<design::TDesignSurface>("DesignSurface"); }
    static QWidget& Overlay() { return *Surface().Overlay(); }
    static Ref<IDesignComponent> Component(std::string_view name) {
        return Surface().Designer()->FindComponent(name);
    }
    static tavrin::TPropertyInspector& Inspector() { return *tavrin::PropertyInspector(); }
    /// A component of the class at the designer's default place.
    static void Drop(std::string_view className, std::string_view name) {
        Surface().Designer()->CreateComponent(className, nullptr, std::nullopt);
        // Polls by name, so the name must be the one the designer gives by itself, such as Button1
        // for the first TButton.
        WaitFor([&] { return Component(name) != nullptr; });
        Settle();
    }
};

TEST_F(TypingJourney, ACharacterTypedOnASelectedControlStartsEditingItsCaptionInTheInspector) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        PressF12ForTheDesign();
        if (!tavrin::PropertyInspector() || !tavrin::PropertyInspector()->isVisible())
            Press("F11");
        WaitFor([] { return tavrin::PropertyInspector() && tavrin::PropertyInspector()->isVisible(); });

        const struct {
            const char *className, *name, *property;
        } cases[] = {
            {"TButton", "Button1", "Caption"},
            {"TEdit", "Edit1", "Text"},
        };
        for (const auto& row : cases) {
            Drop(row.className, row.name);
            // Property values come as text, and the click lands 5 pixels inside the corner: Left
            // 40 and Top 30 give (45, 35).
            QTest::mouseClick(&Overlay(), Qt::LeftButton, {},
                              QPoint(std::stoi(Component(row.name)->GetPropValue("Left")) + 5,
                                     std::stoi(Component(row.name)->GetPropValue("Top")) + 5));
            Settle();
            ASSERT_EQ(Surface().Designer()->GetSelection().size(), 1u);
            ASSERT_EQ(Surface().Designer()->GetSelection().front()->GetName(), row.name);
            // The previous row typed into the inspector, so the focus is put back on the form
            // before typing.
            Overlay().setFocus();
            Type("Go");
            Settle();
            EXPECT_EQ(Inspector().GetActivePropName(), row.property) << row.name;
            Press("Return");
            Settle();
            // The whole word must arrive: losing the character that opened the edit would leave
            // "o".
            EXPECT_EQ(Component(row.name)->GetPropValue(row.property), "Go") << row.name;
        }
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
