#pragma once

#include <memory>
#include <string>
#include <string_view>

/// How a document that a desktop or the reopen list names is opened again.
namespace tavrin {

class TDocModule;

/// Stands for one kind of document, under a name that is stored with each of them.
class TDesktopFormHandler {
public:
    virtual ~TDesktopFormHandler() = default;

    virtual std::string GetHandlerName() = 0;
    virtual bool CanHandleModule(TDocModule& module) = 0;
    /// For a desktop.
    virtual TDocModule* CreateModule(TDocModule* project, const std::string& fileName,
                                     const std::string& fileSystem) = 0;
    /// For the reopen list: opens the file and shows it.
    virtual void OpenModule(const std::string& fileName, bool isProject) = 0;
};

/// For documents that show in edit windows.
class TModuleFormHandler : public TDesktopFormHandler {
    // TODO(workbench): LoadModuleForms, SaveModuleForms and the shared desktop id.
};

void RegisterDesktopFormHandler(std::unique_ptr<TDesktopFormHandler> handler);
void UnregisterDesktopFormHandler(std::string_view handlerName);
TDesktopFormHandler* FindHandlerByName(std::string_view handlerName);
/// The first that takes the module.
TDesktopFormHandler* FindHandlerForModule(TDocModule& module);

}  // namespace tavrin
