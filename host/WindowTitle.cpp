/*
 * Composes the main window's title from the current document, the active project or else the
 * project group, the application's title and a build status. Module and group events go through
 * Invalidate, which folds a burst of them into one posted Update, while the constructor and a
 * changed build status update at once. Update asks for the documents afresh each time, so the
 * events need to pass nothing on.
 */
#include "host/WindowTitle.h"

#include "base/Format.h"
#include "host/Documents.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"
#include "ui/QtText.h"

namespace host {

using namespace tavrin;

TWindowTitle::TWindowTitle(QWidget& window) : FWindow(window) {
    if (const auto events = Service<IModuleEvents>()) {
        for (auto* event : {&events->EvProjectChanged, &events->EvSourceModifiedReset, &events->EvModuleDisplayChanged})
            event->Add(this, &TWindowTitle::Invalidate);
        events->EvSourceModified.Add(this, [this] {
            // An edit drops only the built status; any other stays until SetBuildStatus replaces
            // it.
            if (FBuildStatus == BuiltStatus)
                SetBuildStatus({});
        });
        events->EvFileNotification.Add(this, &TWindowTitle::Invalidate);
        events->EvModuleSaved.Add(this, &TWindowTitle::Invalidate);
    }
    if (const auto changes = Service<IProjectGroupChanges>())
        changes->EvChanged.Add(this, &TWindowTitle::Invalidate);
    Update();
}

TWindowTitle::~TWindowTitle() = default;

void TWindowTitle::SetBuildStatus(std::string_view status) {
    // At once, since it tells of work that keeps the event loop waiting.
    if (std::exchange(FBuildStatus, status) != status)
        Update();
}

/// The news comes while documents are half opened or half closed.
void TWindowTitle::Invalidate() {
    // The flag is set until the posted call runs, so ten events before then cost one Update. It is
    // cleared before Update, so that a change reported during it posts another.
    if (!std::exchange(FUpdatePosted, true))
        Post(this, [this] {
            FUpdatePosted = false;
            Update();
        });
}

void TWindowTitle::Update() {
    TStrings parts;
    if (TDocModule* document = CurrentDocument())
        parts.push_back(document->GetTitle() + (document->GetModified() ? "*" : ""));
    if (TDocModule* project = ActiveProjectModule())
        parts.push_back(project->GetModuleName());
    else if (MainProjectGroup().HasProjectGroup())
        parts.push_back(MainProjectGroup().GetModuleName());
    parts.push_back(Application().Title());
    // The status is added after the join, so it follows a space and not a " - ".
    FWindow.setWindowTitle(ToQt(Join(parts, " - ") + (FBuildStatus.empty() ? "" : Format(" [%s]", FBuildStatus))));
}

}  // namespace host
