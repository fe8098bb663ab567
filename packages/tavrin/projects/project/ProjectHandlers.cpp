/*
 * Makes projects reachable from the places where the IDE opens documents: by file name, from a
 * saved desktop and from the closed files. InitProjectModule registers a handler for each and
 * DoneProjectModule withdraws them. In between, a change of active project or of project state
 * reports that the lines with code may differ.
 */
#include <utility>

#include "base/Paths.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/history/ClosedView.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

constexpr char ProjectHandlerName[] = "TBaseProject";
constexpr char XmlProjectExt[] = ".orvoproj";

/// Opens projects of the form before MSBuild.
class TModuleHandler : public TFileOpenHandler {
public:
    void GetFilters(TFilterList& list, bool) override { list.AddFilter(XmlProjectFilter, FilterId, this, true); }
    bool CanOpen(int filterId, const std::string& fileName) override {
        // With no filter the extension alone decides; under another handler's filter the file is
        // refused even if its extension fits.
        return (filterId == FilterId || filterId == NoFilter) && HasExtension(fileName, XmlProjectExt);
    }
    TDocModule* FileOpen(int, const std::string& fileName, bool show) override {
        return LoadProjectFile(fileName, {}, {}, show);
    }

private:
    static constexpr int FilterId = 0;
};

class TBaseProjectModuleFormHandler : public TModuleFormHandler {
public:
    std::string GetHandlerName() override { return ProjectHandlerName; }
    // A project group also answers as a project, so it has to be ruled out by name.
    bool CanHandleModule(TDocModule& module) override { return module.GetIsProject() && !module.GetIsProjectGroup(); }
    TDocModule* CreateModule(TDocModule*, const std::string& fileName, const std::string& fileSystem) override {
        // A name with another extension leads to the project file beside it: App.txt is loaded as
        // App.orvoproj.
        std::string name = HasExtension(fileName, XmlProjectExt) ? fileName : ChangeFileExt(fileName, XmlProjectExt);
        return LoadProjectFile(name, fileSystem, {}, true);
    }
    void OpenModule(const std::string& fileName, bool isProject) override {
        if (isProject)
            CallDefaultOpenProc(fileName, true);
    }
};

class TBaseProjectClosedFile : public TClosedView {
public:
    static bool CanHandleModule(TDocModule& module) { return module.GetIsProject() && !module.GetIsProjectGroup(); }

    void Capture(TDocModule& module) override {
        TClosedView::Capture(module);
        // The views belong to the main source's buffer rather than to the project module, so they
        // are captured on their own.
        CaptureView(MainSourceOf(module));
    }
    void RestoreModule(TDocModule& module) override { RestoreView(MainSourceOf(module)); }

private:
    static TEditBuffer* MainSourceOf(TDocModule& module) {
        auto* project = dynamic_cast<TBaseProject*>(&module);
        // Null both for a module of another class and for a project without a main source.
        return project ? project->GetMainSource() : nullptr;
    }
};

TModuleHandler OpenHandler;
/// The groups' changes that ActiveProjectFollower hears.
Ref<IProjectGroupChanges> GroupChanges;
TEventBase::THandlerId ActiveProjectFollower = 0;

}  // namespace

void InitProjectModule() {
    RegisterClosedFileType<TBaseProjectClosedFile>(ProjectHandlerName);
    RegisterDesktopFormHandler(std::make_unique<TBaseProjectModuleFormHandler>());
    RegisterOpenHandler(&OpenHandler);
    // Which lines have code follows the active project and its state.
    if ((GroupChanges = Service<IProjectGroupChanges>()))
        ActiveProjectFollower = GroupChanges->EvActiveProjectChanged.Add([] { BuiltCodeLinesChanged(); });
    // Has to come before the next line, which uses the service without testing for it.
    InitProjectEvents();
    Service<IProjectEvents>()->EvProjectStateChanged.Add([](TBaseProject*) { BuiltCodeLinesChanged(); });
}

void DoneProjectModule() {
    DoneProjectEvents();
    // The exchange leaves GroupChanges null, so the handler is removed once at most, and not at
    // all if the groups' service was absent at start-up.
    if (const auto changes = std::exchange(GroupChanges, nullptr))
        changes->EvActiveProjectChanged.Remove(ActiveProjectFollower);
    UnregisterOpenHandler(&OpenHandler);
    UnregisterDesktopFormHandler(ProjectHandlerName);
    UnregisterClosedFileType(ProjectHandlerName);
}

}  // namespace tavrin
