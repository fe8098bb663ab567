#include "quenmar/WSvcReg.h"

#include <algorithm>
#include <vector>

#include "plugin-api/DesignIntf.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

std::vector<std::string> Services;

TGuid Guid(std::string_view text) { return *TGuid::Parse(text); }

const TGuid ServiceInterfaces[ServiceTypeCount] = {
    Guid("{B2E0A3B9-6FA7-11D4-A4B8-00C04F6BB853}"), Guid("{2DBBD12D-3C07-4F7E-BD11-B3A4E1E287CD}"),
    Guid("{C9FD165A-8F1C-11D4-A4E4-00C04F6BB853}"), Guid("{C9FD1655-8F1C-11D4-A4E4-00C04F6BB853}"),
    Guid("{E4444CD8-9FAE-D511-8D38-0050568E0E44}"), Guid("{BD2B640D-8D7F-11D4-A4E2-00C04F6BB853}"),
    Guid("{6EAAC21D-42CF-4486-A8E6-D9C8562BD681}"), Guid("{0877DEAF-AB5D-11D4-A503-00C04F6BB853}")};

}  // namespace

const TWebAppServiceClasses& DefaultServiceClasses() {
    static const TWebAppServiceClasses classes = {"TApplicationAdapter", "TEndUserAdapter",    "TPageDispatcher",
                                                  "TAdapterDispatcher",  "TWebDispatcher",     "TLocateFileService",
                                                  "TSessionsService",    "TWebUserList"};
    return classes;
}

TWebAppServiceClasses MaskedServices(const TWebAppServiceClasses& classes, unsigned selection) {
    TWebAppServiceClasses result;
    for (int type = 0; type < ServiceTypeCount; ++type)
        if (selection & (1u << type))
            result[type] = classes[type];
    return result;
}

const TGuid& ServiceTypeInterface(TWebAppServiceType type) { return ServiceInterfaces[static_cast<int>(type)]; }

bool ServiceSupportsType(std::string_view className, TWebAppServiceType type) {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    if (const TClassDescription* description = classes ? classes->FindClass(className) : nullptr;
        description && !description->Interfaces.empty())
        return description->Implements(ServiceTypeInterface(type));
    return ClassInheritsFrom(className, DefaultServiceClasses()[static_cast<int>(type)]);
}

void RegisterWebAppServices(const TStrings& classes) { Services.insert(Services.end(), classes.begin(), classes.end()); }

void UnRegisterWebAppServices(const TStrings& classes) {
    for (auto name = classes.rbegin(); name != classes.rend(); ++name)
        if (auto found = std::ranges::find(Services, *name); found != Services.end())
            Services.erase(found);
}

void EnumRegisteredWebAppServices(const std::function<void(const std::string&)>& proc) {
    for (const auto& name : std::vector(Services))
        proc(name);
}

void DoneServiceRegistry() { Services.clear(); }

}  // namespace quenmar
