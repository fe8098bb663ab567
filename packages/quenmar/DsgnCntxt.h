#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "plugin-api/DesignIntf.h"

/// The context in which web pages are answered while they are designed: there is no request, so it answers from the
/// IDE's open modules and projects, and with empty values for all that a request would give.
namespace quenmar {

/// A session that keeps nothing.
class TWebDesignSession {
public:
    std::string GetValue(std::string_view) const { return {}; }
    void SetValue(std::string_view, std::string_view) {}
    int GetTimeoutMinutes() const { return 0; }
    void SetTimeoutMinutes(int) {}
    std::string GetSessionID() const { return "0"; }
    void UpdateResponse() {}
    void Terminate() {}
};

/// The page of a module: its template file (empty when it has none) and its name.
struct TDesignWebPageInfo {
    std::string PageFile;
    std::string PageName;
    const std::string& GetPageFile() const { return PageFile; }
    const std::string& GetPageName() const { return PageName; }
};

class TWebDesignContext {
public:
    TWebDesignContext();
    ~TWebDesignContext();

    TWebDesignSession& GetSession() { return FSession; }
    int GetPageCount() const { return 0; }
    const std::string& GetDispatchedPageName() const { return FDispatchedPageName; }
    void SetDispatchedPageName(std::string name) { FDispatchedPageName = std::move(name); }
    const std::string& GetRequestedPageName() const { return FRequestedPageName; }
    void SetRequestedPageName(std::string name) { FRequestedPageName = std::move(name); }

    /// The root of the module whose form has that name: an open one, else the project group's module of that form,
    /// which is opened for it. Null when there is none.
    Ref<IDesignComponent> FindModuleName(std::string_view name);
    Ref<IDesignComponent> FindPage(std::string_view name) { return FindModuleName(name); }
    /// Always answers a page; its file is the module's template, empty when there is none.
    const TDesignWebPageInfo& FindPageInfo(std::string_view name);
    /// The application module of the projects that hold the component's module.
    Ref<IDesignComponent> FindApplicationModule(const Ref<IDesignComponent>& component);
    Ref<IDesignComponent> FindVariableContainer(std::string_view identifier) { return FindModuleName(identifier); }

private:
    TWebDesignSession FSession;
    TDesignWebPageInfo FPageInfo;
    std::string FDispatchedPageName, FRequestedPageName;
};

/// The context in use while the package is loaded; null before and after.
TWebDesignContext* WebContext();
void InitDesignContext();
void DoneDesignContext();

}  // namespace quenmar
