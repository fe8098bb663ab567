/*
 * Times the design surface on Qt's offscreen platform: frames of a drag of 50 buttons, and making
 * and freeing the surface over large forms. TButtonForm pairs a fake designer with plain push
 * buttons, while the last benchmark writes a form file and loads it through the installed
 * designer. Both drags run alike: select, press inside Button1, then one synthetic move and a
 * forced repaint per iteration, and release after the loop. Each keeps its own slowest frame,
 * since the benchmark's own time is an average that hides a single stutter.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <chrono>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "form-designer/surface/DesignSurface.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace {

/// A form of `count` buttons in rows, each shown by a widget of its own, as the design runtime shows them.
struct TButtonForm {
    // With `shown` false the surface stays null until Show is called, so that a benchmark can time
    // Show by itself.
    explicit TButtonForm(int count, bool shown = true) {
        // Qt picks its platform when the application is made, so this must come before
        // NeedApplication.
        SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
        NeedApplication();
        host = new QWidget;
        designer->Add("Form1", "TForm", nullptr, {0, 0, 1000, 800});
        host->resize(1000, 800);
        for (int index = 0; index < count; ++index) {
            // Ten to a row, 96 apart across and 32 down: index 23 lies at 8 + 3 * 96 = 296, 8 + 2
            // * 32 = 72.
            const TRect place{8 + index % 10 * 96, 8 + index / 10 * 32, 88, 25};
            auto button = designer->Add("Button" + std::to_string(index + 1), "TButton",
                                        designer->Components.front(), place);
            auto* widget = new QPushButton(QString::fromStdString(button->GetName()), host);
            widget->setObjectName(QString::fromStdString(button->GetName()));
            widget->setGeometry(place.Left, place.Top, place.Width, place.Height);
            // The buttons let the mouse through, so that none of them reacts to a press itself.
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            button->Widget = widget;
        }
        if (shown)
            Show();
    }

    /// The surface, made over the form, laid out and painted.
    void Show() {
        surface.reset(static_cast<design::TDesignSurface*>(design::NewDesignSurface(designer, host)));
        surface->resize(1100, 900);
        surface->show();
        // Showing leaves layout and painting to the event loop; running it here puts that work
        // inside Show, and so inside the time of a caller that measures it.
        QApplication::processEvents();
    }

    // Needs a surface, so Show must have run. The event goes straight to the overlay and is
    // handled before the call returns.
    void Mouse(QEvent::Type type, QPoint point) {
        QWidget* overlay = surface->Overlay();
        // Qt's convention: a move names no button as its cause but holds the left one down, and a
        // release names the left one but holds none.
        QMouseEvent event(type, point, overlay->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(overlay, &event);
    }

    Ref<fake::TDesigner> designer = New<fake::TDesigner>();
    QWidget* host = nullptr;
    // Declared last, so it is destroyed before the designer it was made with.
    std::unique_ptr<design::TDesignSurface> surface;
};

/// One frame of dragging a selection: the mouse moves, the widgets follow and the surface is painted again. The
/// slowest frame is the figure that counts.
void DragSelection(benchmark::State& state) {
    TButtonForm form(300);
    // Component 0 is the form itself, so an argument of 50 selects Button1 to Button50. The
    // argument may not exceed the 300 buttons made.
    TDesignSelection selection(form.designer->Components.begin() + 1,
                               form.designer->Components.begin() + 1 + state.range());
    form.designer->SetSelection(selection);
    // Button1 covers 8 to 96 across and 8 to 33 down, so the press lands on a selected button.
    form.Mouse(QEvent::MouseButtonPress, {20, 20});
    double slowest = 0;
    int step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ++step;
        // One pixel further each frame, until x wraps after 40 steps and y after 30: step 39 is at
        // 59, 29 and step 40 at 20, 30.
        form.Mouse(QEvent::MouseMove, {20 + step % 40, 20 + step % 30});
        // repaint paints at once, where update would only queue the painting and leave it out of
        // the frame's time.
        form.surface->Overlay()->repaint();
        form.host->repaint();
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    form.Mouse(QEvent::MouseButtonRelease, {20 + step % 40, 20 + step % 30});
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(DragSelection)->Arg(50)->Unit(benchmark::kMillisecond);

/// The surface of a form of 1,000 and 5,000 buttons: made, laid out and painted, and freed with the form. The time
/// grows as the buttons do.
void ShowingAndFreeingTheSurfaceOfAForm(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // The buttons are made with the clock stopped, but `form` is destroyed at the end of the
        // iteration with the clock running.
        TButtonForm form(static_cast<int>(state.range(0)), false);
        state.ResumeTiming();
        form.Show();
        form.surface.reset();
        QApplication::processEvents();
    }
    // Complexity() fits the growth of the time to this count.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ShowingAndFreeingTheSurfaceOfAForm)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

/// The same over a form of 300 buttons that the design library shows: the frames of dragging 50 of them.
void DragSelectionOfADesignedForm(benchmark::State& state) {
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");
    NeedApplication();
    const TTempDirectory folder;
    designer::InstallFormDesigner(folder / "design", {StandardPackageUnit()}, FpcDesignLibrary());
    WaitForDesignLibrary();
    std::string objects;
    // Counted from 1, so Button1 takes the second column and Button10 starts the next row at 8,
    // 40. Button300 ends at 968 + 25 = 993, within the form's height of 1000.
    for (int index = 1; index <= 300; ++index)
        objects += Format("  object Button%d: TButton\n    Left = %d\n    Top = %d\n    Width = 88\n    Height = 25\n"
                          "  end\n",
                          index, 8 + index % 10 * 96, 8 + index / 10 * 32);
    WriteFile(folder / "Unit1.sfm", Concat({"object Form1: TForm1\n  Width = 1000\n  Height = 1000\n", objects, "end\n"}));
    {
        // The enclosing block drops the root, the designer and the components before the form
        // designer is uninstalled.
        const auto root = Designers()->Find("sfm")->LoadRoot(nullptr, folder / "Unit1.sfm", "");
        const auto designer = root->GetDesigner();
        auto* surface = dynamic_cast<design::TDesignSurface*>(designer->GetSurface());
        const auto components = designer->GetComponents();
        designer->SetSelection({components.begin() + 1, components.begin() + 1 + state.range()});
        surface->resize(1100, 1100);
        surface->show();
        QApplication::processEvents();
        QWidget* overlay = surface->Overlay();
        const auto mouse = [&](QEvent::Type type, QPoint point) {
            QMouseEvent event(type, point, overlay->mapToGlobal(point),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QApplication::sendEvent(overlay, &event);
        };
        // Button1 lies at 104, 8.
        mouse(QEvent::MouseButtonPress, {110, 14});
        double slowest = 0;
        int step = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            ++step;
            mouse(QEvent::MouseMove, {110 + step % 40, 14 + step % 30});
            surface->FormHost()->repaint();
            slowest = std::max(slowest,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        // Released where the last move ended, so the drop adds no further movement.
        mouse(QEvent::MouseButtonRelease, {110 + step % 40, 14 + step % 30});
        state.counters["slowest_ms"] = slowest;
        root->Close();
    }
    designer::UninstallFormDesigner();
}
BENCHMARK(DragSelectionOfADesignedForm)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
