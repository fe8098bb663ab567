/*
 * Times the round trip between the Code and Design views of the embedded form designer, once over
 * a fake designer with plain Qt buttons and once over a form that the design library loads. Both
 * benchmarks register the Design tab, show the form once and go back to code before timing, so
 * that the first showing stays out of the figures. They then share one timed loop, and tear down
 * in order: the frame, the form's surface or root, the registration.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "pellam/packages/designer/EmbeddedFormDesigner.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/pellam/designer/EmbeddedFakes.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace {

/// The embedded designer registered as the editor's "Design" tab, as the IDE has it with the internal designer chosen.
Ref<INTACustomEditorSubView> RegisterDesignTab() {
    // Qt picks its platform plugin as the application object is made, so the variable is set
    // before NeedApplication.
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    tavrin::InitAppIniFile();
    tavrin::InitPersonalityServices();
    tavrin::EnvironmentOptions().InternalEmbeddedDesigner.Set(true);
    pellam::InternalRegister();
    Ref<INTACustomEditorSubView> view;
    for (const auto& each : tavrin::RegisteredEditorSubViews())
        if (each->GetViewIdentifier() == pellam::FormDesignerViewIdentifier)
            view = each;
    // Null when no registered view has the identifier; the loop does not stop at a match, so the
    // last one would win.
    return view;
}

/// What is timed: Code to Design and back, each switch painted before the next.
void SwitchBackAndForth(benchmark::State& state, INTACustomEditorSubView& view, const Ref<test::TFakeModule>& unit,
                        pellam::TEditorFormDesigner& frame) {
    // One iteration is two switches, so the time reported is that of the pair.
    for (auto _ : state) {
        view.Display(unit, &frame);
        // Posted events, such as those of layout, are handled first; repaint then paints at once
        // rather than queueing a paint for later.
        QApplication::processEvents();
        frame.repaint();
        // An empty module takes the form off the frame, which is the way back to code.
        view.Display({}, &frame);
        QApplication::processEvents();
        frame.repaint();
    }
}

/// Code to Design and back, as the edit window asks the "Design" tab, on a form of 300 buttons; each switch is
/// painted before the next.
void SwitchCodeAndDesign(benchmark::State& state) {
    const Ref<INTACustomEditorSubView> view = RegisterDesignTab();

    auto designer = New<fake::TDesigner>();
    auto root = New<fake::TRoot>(designer, "/home/user/project/Unit1.sfm");
    auto form = designer->Add("Form1", "TForm", nullptr, {0, 0, 1000, 800});
    QWidget* host = new QWidget;
    host->resize(1000, 800);
    for (int index = 0; index < 300; ++index) {
        // Ten buttons a row: index 299 is in column 9 of row 29, at left 872 and top 704, and so
        // ends at 960 by 725, inside the form's 1000 by 800.
        const TRect place{8 + index % 10 * 96, 8 + index / 10 * 24, 88, 21};
        auto button = designer->Add("Button" + std::to_string(index + 1), "TButton", form, place);
        auto* widget = new QPushButton(QString::fromStdString(button->GetName()), host);
        widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
    }
    // The captures are references, so the designer does not own itself through its own callback;
    // it may be called only while this function's locals live.
    designer->MakeSurface = [&] { return design::NewDesignSurface(designer, host); };
    // No form file is opened here, so the listeners are told of the designer by hand.
    for (const auto& notification : DesignNotifications())
        notification->DesignerOpened(designer, false);

    auto unit = New<test::TFakeModule>("/home/user/project/Unit1.pas", true);
    std::unique_ptr<pellam::TEditorFormDesigner> frame(static_cast<pellam::TEditorFormDesigner*>(view->CreateFrame()));
    frame->resize(1100, 900);
    frame->show();
    view->Display(unit, frame.get());
    QApplication::processEvents();
    if (designer->Surface->size().isEmpty() || !designer->Surface->isVisible())
        state.SkipWithError("the surface does not show");
    // The loop has to start from code, or its first Display would find the form already shown.
    view->Display({}, frame.get());
    SwitchBackAndForth(state, *view, unit, *frame);
    frame.reset();
    delete designer->Surface.data();
    // The next benchmark registers the tab again in the same process.
    pellam::InternalUnRegister();
}
BENCHMARK(SwitchCodeAndDesign)->Unit(benchmark::kMillisecond);

/// The same for a form of 300 buttons that the design library shows.
void SwitchCodeAndDesignOfADesignedForm(benchmark::State& state) {
    const Ref<INTACustomEditorSubView> view = RegisterDesignTab();
    const TTempDirectory folder;
    designer::InstallFormDesigner(folder / "design", {StandardPackageUnit()}, FpcDesignLibrary());
    // The library is waited for here, ahead of the form's loading and the timing.
    WaitForDesignLibrary();
    std::string objects;
    // Counting from 1 leaves nine buttons in the first row; button 10 starts the second at left 8,
    // top 40, and button 300 ends at 993, within the height of 1000.
    for (int index = 1; index <= 300; ++index)
        objects += Format("  object Button%d: TButton\n    Left = %d\n    Top = %d\n    Width = 88\n    Height = 25\n"
                          "  end\n",
                          index, 8 + index % 10 * 96, 8 + index / 10 * 32);
    WriteFile(folder / "Unit1.sfm", Concat({"object Form1: TForm1\n  Width = 1000\n  Height = 1000\n", objects, "end\n"}));
    {
        // Opening the form makes the Design tab's wrapper of it.
        const auto root = Designers()->Find("sfm")->LoadRoot(nullptr, folder / "Unit1.sfm", "");
        auto unit = New<test::TFakeModule>(folder / "Unit1.pas", true);
        std::unique_ptr<pellam::TEditorFormDesigner> frame(
            static_cast<pellam::TEditorFormDesigner*>(view->CreateFrame()));
        frame->resize(1100, 1100);
        frame->show();
        view->Display(unit, frame.get());
        QApplication::processEvents();
        if (!frame->FocusedControl())
            state.SkipWithError("the form does not show");
        view->Display({}, frame.get());
        SwitchBackAndForth(state, *view, unit, *frame);
        // The frame goes while the root is still open, and the block's end releases root and unit
        // before the designer is uninstalled.
        frame.reset();
        root->Close();
    }
    designer::UninstallFormDesigner();
    pellam::InternalUnRegister();
}
BENCHMARK(SwitchCodeAndDesignOfADesignedForm)->Unit(benchmark::kMillisecond);

}  // namespace
