#include "form-designer/FormDesigner.h"

#include <QLabel>
#include <QWidget>
#include <memory>
#include <utility>

#include "base/Errors.h"
#include "base/Threads.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormSurface.h"
#include "plugin-api/Exceptions.h"

namespace designer {
namespace {

/// The frame of a root that waits for the design library.
constexpr QSize WaitingFrameSize(400, 300);

}  // namespace

void TDesignerOpening::WhenReady(std::function<void()> open) {
    TDesignEnvironment& environment = FDesigner.FEnvironment;
    if (environment.Ready())
        return open();
    // Known to the other roots as a dormant one is, by its stream.
    FDesigner.Register();
    FOpen = std::move(open);
    environment.Require();
    Show(environment.Building() ? "Building the design library..." : "Loading the design library...");
    // Opened after the library's announcement has reached everyone: the palette and the package cache first.
    environment.WhenReady(&FDesigner, [this](bool) { Post(&FDesigner, [this] { Guarded([this] { Finish(); }); }); });
}

void TDesignerOpening::ThenRun(std::function<void()> then) {
    if (!FOpen)
        return then();
    FThen.push_back(std::move(then));
}

std::vector<std::function<void()>> TDesignerOpening::TakeLeftByFailure() {
    return std::exchange(FLeftByFailure, {});
}

void TDesignerOpening::ThenRun(std::function<void()> then, std::function<void(std::exception_ptr)> failed) {
    if (!FOpen)
        return then();
    const auto settled = std::make_shared<bool>(false);
    FFailed.push_back([settled, failed = std::move(failed)](std::exception_ptr failure) {
        if (!std::exchange(*settled, true))
            failed(failure);
    });
    ThenRun([settled, then = std::move(then)] {
        if (!std::exchange(*settled, true))
            then();
    });
}

bool TDesignerOpening::Cancel() {
    const bool waited = static_cast<bool>(std::exchange(FOpen, nullptr));
    FThen.clear();
    FLeftByFailure.clear();
    // What waited to be read in the root's place is left unread, and nothing of it failed.
    Failed(std::make_exception_ptr(EStreamLeftUnread()));
    return waited;
}

void TDesignerOpening::Failed(std::exception_ptr failure) {
    for (const auto& failed : std::exchange(FFailed, {}))
        failed(failure);
}

void TDesignerOpening::LibraryBuilding() {
    if (Waiting() && FFrame)
        Show("Building the design library...");
}

void TDesignerOpening::MakeWayForForm() {
    if (FFrame && FDesigner.RootWidget())
        delete FFrame.data();
}

void TDesignerOpening::Finish() {
    TFormDesigner& designer = FDesigner;
    TDesignEnvironment& environment = designer.FEnvironment;
    if (!FOpen || designer.FClosed)
        return;
    if (!environment.Ready()) {
        std::string why;
        try {
            environment.CheckReady();
        } catch (const EAbort&) {
            return;  // the session ends
        } catch (const std::exception& error) {
            why = error.what();
        }
        Show(why);
        Failed(std::make_exception_ptr(Exception(why)));
        // The next library that loads opens it: after the packages changed, or when the form is shown again.
        auto id = std::make_shared<TEventBase::THandlerId>();
        *id = environment.Loaded.Add(&designer, [this, &environment, id](const std::string&) {
            if (!environment.Ready())
                return;
            environment.Loaded.Remove(*id);
            Post(&FDesigner, [this] { Guarded([this] { Finish(); }); });
        });
        return;
    }
    const auto open = std::exchange(FOpen, {});
    auto then = std::exchange(FThen, {});
    try {
        try {
            open();
        } catch (...) {
            FLeftByFailure = std::move(then);
            throw;
        }
        for (const auto& each : then)
            each();
    } catch (...) {
        Show("The form could not be opened");
        // Those who hear of the failure tell it; told here too, the user would read it twice.
        const bool heard = !FFailed.empty();
        Failed(std::current_exception());
        if (!heard)
            throw;
        return;
    }
    FFailed.clear();
    // The surface that showed the frame shows the form now; what it is now is where taking back stops.
    if (designer.FSurface && !std::exchange(designer.FShown, true)) {
        designer.FChanges.StartHere();
    }
    // The windows that took it up as the designer in front while it waited (the palette, the inspector) take it up
    // again with its components, its root selected.
    if (auto designers = Designers();
        designers && designers->GetActiveDesigner().Get() == static_cast<IDesigner*>(&designer)) {
        designers->Deactivate();
        designers->SetActiveDesigner(designer.GetDesigner());
        if (designer.GetSelection().empty())
            if (const auto root = designer.GetRootComponent())
                designer.SelectComponent(root);
        if (designer.FSurface && designer.FSurface->isVisible())
            designer.FSurface->setFocus(Qt::OtherFocusReason);
    }
}

void TDesignerOpening::Show(const std::string& text) {
    if (!FFrame) {
        auto* frame = new QLabel(FDesigner.Host());
        frame->setObjectName("WaitingFrame");
        frame->setAlignment(Qt::AlignCenter);
        frame->setWordWrap(true);
        frame->setFrameShape(QFrame::Box);
        frame->setAutoFillBackground(true);
        frame->setBackgroundRole(QPalette::Window);
        frame->resize(WaitingFrameSize);
        FFrame = frame;
        if (FDesigner.FSurface)
            AdoptForm(*FDesigner.FSurface, frame);
    }
    static_cast<QLabel*>(FFrame.data())->setText(QString::fromStdString(text));
}

}  // namespace designer
