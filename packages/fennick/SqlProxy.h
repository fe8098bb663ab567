#pragma once

#include <functional>
#include <string>

#include "base/xml/XmlDocument.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Projects.h"

/// Client classes for connections of the multi-tier driver: a proxy writer that another package installs turns the
/// server's methods into the source of a unit, which becomes a module of the project. The project file remembers
/// which module belongs to which connection, so that generating again rewrites that module.
namespace fennick {

/// The writer, which a proxy writer package offers through `Service<IProxyWriter>()`.
struct IProxyWriter : virtual IInterface {
    /// From the connection (open), the personality and the target unit name, the unit's code and, for C++, its header.
    virtual void WriteProxy(const Ref<IPersistentObject>& connection, const std::string& personality,
                            const std::string& unitName, std::string& code, std::string& header) = 0;
};

bool CanGenerateProxy();
/// Clears both texts, then lets the writer fill them; without a writer they stay empty.
void GenerateProxy(const Ref<IPersistentObject>& connection, const std::string& unitName,
                   const std::string& personality, std::string& code, std::string& header);

struct TDesignTimeProxyGeneratedSource {
    std::string CodeAsString, HeaderAsString;
    /// Full file names; the header's is empty for Pascal.
    std::string ImplFileName, IntfFileName;
};
using TDesignTimeProxyGenerateSourceProc =
    std::function<TDesignTimeProxyGeneratedSource(const std::string& targetDirectory, const std::string& unitName)>;

/// The section of the project file that pairs generated units with the connections that made them: a child
/// element per unit, named by the unit, holding the connection's storage id. Names and ids compare ignoring case.
inline constexpr char ProxyLookupSection[] = "LinkvaultProxyLookup";
/// What older projects kept: the unit by the connection's parameters, with ";" for each line break.
inline constexpr char OldProxySection[] = "LinkvaultProxy";

class TDesignTimeProxyNodeManager {
public:
    TDesignTimeProxyNodeManager(Ref<IOTAProject> project, std::string projectNodeName)
        : FProject(std::move(project)), FProjectNodeName(std::move(projectNodeName)) {}

    /// Null without a project or section.
    Ref<IXMLNode> GetProjectStorageNode() const;
    Ref<IXMLNode> AddProjectStorageNode() const;
    static Ref<IXMLNode> GetNodeForConnection(const Ref<IXMLNode>& storageNode, std::string_view storageNodeId);
    static void RemoveNodeForConnection(const Ref<IXMLNode>& storageNode, std::string_view storageNodeId);
    static Ref<IXMLNode> GetNodeForModule(const Ref<IXMLNode>& storageNode, std::string_view moduleName);
    static void RemoveNodeForModule(const Ref<IXMLNode>& storageNode, std::string_view moduleName);
    /// Appends the entry, making the section first when it is missing.
    void AddNode(std::string_view moduleName, std::string_view uniqueId) const;

protected:
    Ref<IOTAProject> FProject;
    std::string FProjectNodeName;
};

class TDesignTimeProxyModuleManager : public TDesignTimeProxyNodeManager {
public:
    static TDesignTimeProxyModuleManager CreateWithUniqueID(Ref<IOTAProject> project, std::string storageNodeId,
                                                            TDesignTimeProxyGenerateSourceProc generateSource,
                                                            std::string targetUnitName);
    static TDesignTimeProxyModuleManager CreateWithTargetPath(Ref<IOTAProject> project, std::string_view targetDirectory,
                                                              std::string_view targetUnitName,
                                                              TDesignTimeProxyGenerateSourceProc generateSource);

    /// Rewrites the module generated before, or makes a new one. Throws when an editor of the module is missing.
    void GenerateProxy();
    /// The module generated before, opened; null when there is none, in which case a stale entry is dropped.
    Ref<IOTAModule> GetGeneratedModule();

    static Ref<IOTAModule> GetCurrentModule();
    /// The current module's first owner; null without either.
    static Ref<IOTAProject> GetCurrentModuleProject();

private:
    TDesignTimeProxyModuleManager(Ref<IOTAProject> project) : TDesignTimeProxyNodeManager(std::move(project), ProxyLookupSection) {}
    void Rewrite(const Ref<IOTAModule>& module);
    void Create();

    std::string FTargetDirectory, FTargetUnitName, FStorageNodeID;
    TDesignTimeProxyGenerateSourceProc FGenerateSourceProc;
};

/// The connection's storage id ("ProxyStorageId"), made as a new GUID the first time; a project's entry of an older
/// version for the same parameters moves to the lookup section under it.
std::string MakeStorageNodeId(const Ref<IOTAProject>& project, const Ref<IPersistentObject>& connection,
                              const Ref<IDesigner>& designer);

/// Makes the IDE keep the lookup section in project files, from package start to its end.
void InitProxyStorage();
void DoneProxyStorage();

/// Generates the client unit of the connection into the current project, opening the connection for it and
/// closing it again when it was closed. Throws with the reason when it cannot.
void GenerateConnectionProxy(const Ref<IPersistentObject>& connection, const Ref<IDesigner>& designer);

}  // namespace fennick
