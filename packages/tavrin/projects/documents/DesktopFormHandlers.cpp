/*
 * Keeps the registered document handlers in one list, through which desktops load and save their
 * windows and closed files are opened again. DoLoadModuleForms and DoSaveModuleForms clear a
 * shared flag and then call the handlers in turn; the first module form handler to run sets it and
 * does the work for the others. Reopening finds its handler by the name stored in the entry, once
 * before the file is read ahead and again when it is opened.
 */
#include "tavrin/projects/documents/DesktopFormHandlers.h"

#include "base/Errors.h"
#include "base/Text.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/services/files/ReadAhead.h"

namespace tavrin {
namespace {

std::vector<std::unique_ptr<TDesktopFormHandler>> DesktopFormHandlers;
/// Whether a module form handler has acted in this loading or saving.
bool EditWindowsDone = false;
TEditWindowsDesktop EditWindows;

}  // namespace

void TModuleFormHandler::LoadModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop) {
    if (std::exchange(EditWindowsDone, true))
        return;
    if (EditWindows.Load)
        EditWindows.Load(desktop);
    for (const auto& module : modules)
        if (module)
            Guarded([&] { module->LoadDesktopData(desktop); });
}

void TModuleFormHandler::SaveModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop, bool) {
    if (std::exchange(EditWindowsDone, true))
        return;
    for (const auto& module : modules)
        if (module)
            module->SaveDesktopData(desktop);
    if (EditWindows.Save)
        EditWindows.Save(desktop);
}

void SetEditWindowsDesktop(TEditWindowsDesktop windows) {
    EditWindows = std::move(windows);
}

void RegisterDesktopFormHandler(std::unique_ptr<TDesktopFormHandler> handler) {
    DesktopFormHandlers.push_back(std::move(handler));
}

void UnregisterDesktopFormHandler(std::string_view handlerName) {
    // The list owns its handlers, so those removed are destroyed here, and a pointer to one got
    // earlier from a Find function must not be used again.
    std::erase_if(DesktopFormHandlers,
                  [&](const auto& handler) { return SameText(handler->GetHandlerName(), handlerName); });
}

TDesktopFormHandler* FindHandlerByName(std::string_view handlerName) {
    // Searches from the front, so of two handlers with the same name the one registered first is
    // found, whereas FindHandlerForModule searches from the back.
    for (const auto& handler : DesktopFormHandlers)
        if (SameText(handler->GetHandlerName(), handlerName))
            return handler.get();
    return nullptr;
}

TDesktopFormHandler* FindHandlerForModule(TDocModule& module) {
    for (auto handler = DesktopFormHandlers.rbegin(); handler != DesktopFormHandlers.rend(); ++handler)
        if ((*handler)->CanHandleModule(module))
            return handler->get();
    return nullptr;
}

void ReOpenClosedFile(const TClosedFile& entry, std::function<void(const std::function<void()>& open)> around) {
    std::string fileName = entry.FileName;
    if (!FindHandlerByName(entry.HandlerName)) {
        ClosedListFor(entry.IsProject).Extract(fileName);
        return UpdateFileReopenMenu();
    }
    if (entry.IsProject)
        MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    // The entry may be gone by the time a large file has been read.
    auto open = [handlerName = entry.HandlerName, fileName, isProject = entry.IsProject,
                 mode = MainProjectGroup().GetProjectCreateMode()] {
        // Set again because the mode belongs to the shared project group and may have changed
        // while the file was being read.
        MainProjectGroup().SetProjectCreateMode(mode);
        // Looked up by name instead of captured as a pointer, which would dangle if the handler
        // were unregistered meanwhile.
        TDesktopFormHandler* handler = FindHandlerByName(handlerName);
        if (!handler)
            return;
        handler->OpenModule(fileName, isProject);
        // The user asked for this file: it takes the keys, as one that File > Open opens does.
        if (TDocModule* module = isProject ? nullptr : FindDocModule(fileName))
            module->ShowName(fileName);
    };
    if (!around)
        return ReadAheadThenOpenFiles({fileName}, std::move(open));
    // The function object that `around` receives is a temporary made for this call, so `around`
    // has to call it before returning, or copy it.
    ReadAheadThenOpenFiles({fileName}, [open = std::move(open), around = std::move(around)] { around(open); });
}

void DoLoadModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop) {
    EditWindowsDone = false;
    for (const auto& handler : DesktopFormHandlers)
        Guarded([&] { handler->LoadModuleForms(modules, desktop); });
}

void DoSaveModuleForms(const TDesktopModules& modules, TCustomIniFile& desktop, bool isProject) {
    EditWindowsDone = false;
    // Not guarded, unlike loading: the first handler that throws ends the round, and the exception
    // reaches the caller.
    for (const auto& handler : DesktopFormHandlers)
        handler->SaveModuleForms(modules, desktop, isProject);
}

}  // namespace tavrin
