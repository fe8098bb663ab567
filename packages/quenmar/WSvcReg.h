#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

/// The component classes that the web application wizard offers as an application module's services, in registration
/// order; a class may be registered more than once. Main thread only.
namespace quenmar {

enum class TWebAppServiceType {
    wsApplicationAdapter,
    wsEndUserAdapter,
    wsPageDispatcher,
    wsAdapterDispatcher,
    wsDispatchActions,
    wsLocateFileService,
    wsSessions,
    wsUserList
};
inline constexpr int ServiceTypeCount = 8;

/// The service classes of an application module, by service type; an empty name is no service.
using TWebAppServiceClasses = std::array<std::string, ServiceTypeCount>;
/// The default service classes, by service type, and the default selection (bit n is type n).
const TWebAppServiceClasses& DefaultServiceClasses();
inline constexpr unsigned DefaultServiceSelection = 13;
TWebAppServiceClasses MaskedServices(const TWebAppServiceClasses& classes, unsigned selection);

/// The interface that a service class of that type implements.
const TGuid& ServiceTypeInterface(TWebAppServiceType type);
/// Whether the class serves as that type: it implements the type's interface, as the design library describes the
/// class, or, where the library says nothing of interfaces, it is or descends from the type's default class.
bool ServiceSupportsType(std::string_view className, TWebAppServiceType type);

void RegisterWebAppServices(const TStrings& classes);
/// Drops the first registration of each, from the last class to the first.
void UnRegisterWebAppServices(const TStrings& classes);
void EnumRegisteredWebAppServices(const std::function<void(const std::string& className)>& proc);

void DoneServiceRegistry();

}  // namespace quenmar
