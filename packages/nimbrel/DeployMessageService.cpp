#include "nimbrel/DeployMessageService.h"

#include "nimbrel/DeployResStrs.h"
#include "plugin-api/Services.h"

namespace nimbrel {
namespace {

/// The group stays while the IDE runs; one the user closed is made again.
IOTAMessageServices::TGroup Group(IOTAMessageServices& services) {
    if (auto group = services.GetGroup(sMessageGroup))
        return group;
    return services.AddMessageGroup(sMessageGroup);
}

}  // namespace

void AddTitleMessage(std::string_view text) {
    const auto services = Service<IOTAMessageServices>();
    if (!services)
        return;
    const auto group = Group(*services);
    services->ClearMessageGroup(group);
    services->ShowMessageView(group);
    services->AddTitleMessage(text, group);
}

TOTAMessageRef AddMessage(std::string_view text, const TOTAMessageRef& parent) {
    const auto services = Service<IOTAMessageServices>();
    if (!services)
        return {};
    const auto group = Group(*services);
    services->ShowMessageView(group);
    return services->AddToolMessage(
        TOTAMessage{.MessageStr = std::string(text), .LineNumber = -1, .ColumnNumber = -1, .Parent = parent}, group);
}

}  // namespace nimbrel
