#include "fennick/SqlProxy.h"

#include "base/Errors.h"

namespace fennick {

TGenerateProxyProc GGenerateProxyProc;

bool CanGenerateProxy() { return static_cast<bool>(GGenerateProxyProc); }

void GenerateConnectionProxy(const Ref<IPersistentObject>& connection, const Ref<IDesigner>& designer) {
    (void)connection;
    (void)designer;
    // TODO(fennick): the generated unit becomes a module of the project, found again through the project file's
    // lookup section; that needs the multi-tier driver and its server method host, which are not built yet.
    throw EInvalidOperation("Client classes cannot be generated: the multi-tier driver is not installed");
}

}  // namespace fennick
