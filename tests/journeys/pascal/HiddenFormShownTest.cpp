#include <QApplication>
#include <QEvent>
#include <QTabBar>

#include "plugin-api/DesignIntf.h"
#include "plugin-api/Modules.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

/// The windows of their own that come up while it lives, the main window, menus, tips and the dialogs asked for
/// apart, by their class and name: one that shows only for a moment counts.
class TStrayWindows : public QObject {
public:
    explicit TStrayWindows(const QWidget& mainWindow) : FMainWindow(&mainWindow) { qApp->installEventFilter(this); }
    ~TStrayWindows() override { qApp->removeEventFilter(this); }

    TStrings Shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = event->type() == QEvent::Show ? qobject_cast<QWidget*>(watched) : nullptr;
        if (widget && widget->isWindow() && widget != FMainWindow && !widget->inherits("QMenu") &&
            !widget->inherits("QTipLabel") && !widget->inherits("QDialog"))
            Shown.push_back(Format("%s %s", widget->metaObject()->className(), FromQt(widget->objectName())));
        return false;
    }

private:
    const QWidget* FMainWindow;
};

// A unit that is open without an edit window shows its form on the Design tab of an edit window that it gets, and
// never in a window of its own, whichever way the form is asked for.
TEST_F(PascalProjects, AFormOfAUnitWithoutAnEditWindowIsShownOnItsDesignTab) {
    const std::string unit = WriteFormUnit();
    const std::string program = WriteProgram("app/Hello.spr", "Greet;", "Greeting in 'Greeting.pas' {Greeter}");
    for (const std::string_view way : {"a plug-in's form editor", "View > Forms"}) {
        Run({"-NS", program}, [&] {
            TWeak<tavrin::TDocModule> module;
            Call("Open the unit without showing it", [&] { module = tavrin::CallDefaultOpenProc(unit, false); });
            ASSERT_TRUE(module);
            const auto formEditor = [&]() -> Ref<IOTAFormEditor> {
                const auto files = module ? Supports<IOTAModule>(module->GetModuleIntf()) : nullptr;
                for (int index = 0; files && index < files->GetModuleFileCount(); ++index)
                    if (auto form = Supports<IOTAFormEditor>(files->GetModuleFileEditor(index)))
                        return form;
                return nullptr;
            };
            WaitFor([&] { return formEditor() != nullptr; });
            TStrayWindows stray(MainWindow());
            if (way == "View > Forms") {
                ExpectDialog("ViewFormUnitDialog", [&](QWidget&) {
                    Get<QWidget>("FilterEdit").setFocus();
                    Press("Return");
                });
                Menu("ViewFormItem");
            } else {
                Call("Show the form", [&] { formEditor()->Show(); });
            }
            auto& views = Get<QTabBar>("ViewBar");
            WaitFor([&] { return FromQt(views.tabText(views.currentIndex())) == "Design"; });
            Settle();
            EXPECT_EQ(Page().GetFileName(), unit) << way;
            EXPECT_THAT(stray.Shown, testing::IsEmpty()) << way;
        });
    }
}

}  // namespace
