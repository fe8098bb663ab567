#pragma once

#include <functional>
#include <string>

#include "plugin-api/DesignIntf.h"

/// Client classes for connections of the multi-tier driver: a proxy writer that another package installs turns the
/// server's methods into the source of a unit.
namespace fennick {

/// The writer: from the connection, the personality and the target unit name, the unit's code and header.
using TGenerateProxyProc = std::function<void(const Ref<IPersistentObject>& connection, const std::string& personality,
                                              const std::string& unitName, std::string& code, std::string& header)>;
/// Empty until a proxy writer package sets it.
extern TGenerateProxyProc GGenerateProxyProc;

bool CanGenerateProxy();
/// Generates the client unit of the connection. Throws with the reason when it cannot.
void GenerateConnectionProxy(const Ref<IPersistentObject>& connection, const Ref<IDesigner>& designer);

}  // namespace fennick
