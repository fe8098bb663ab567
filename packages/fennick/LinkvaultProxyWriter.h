#pragma once

#include <string>

#include "base/Text.h"

/// The client classes writer that the package installs for the multi-tier driver: from the server's methods
/// ("TServerMethods1.EchoString", one a line, in the server's order) a Pascal unit with one client class per server
/// class and one method per server method (`function Name(const Args: array of string): string`), each running that
/// method through the connection it was made with.
namespace fennick {

/// The unit's text, with CR LF line ends. Throws when a class or method name is no Pascal identifier, so that
/// nothing a server answers can put other text into the unit.
std::string WriteClientClasses(const std::string& unitName, const TStrings& serverMethods);

/// Offers the writer as the proxy writer, unless another package offers one already; and takes it away.
void InitProxyWriter();
void DoneProxyWriter();

}  // namespace fennick
