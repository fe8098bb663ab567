#pragma once

#include "plugin-api/Exceptions.h"
#include "tavrin/projects/files/ProjectSections.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/services/PersonalityTraits.h"

inline namespace dravel {
struct IOTAModule;
}

/// The door through which projects and project groups are opened and created. Main thread only.
namespace tavrin {

class TDocModule;
class TSourceModule;
struct ICustomProject;

struct EProjectLoadException : ENonAIRException {
    using ENonAIRException::ENonAIRException;
};

/// The same for MSBuild projects.
struct IMSBProjectCreationTrait : virtual IInterface {
    virtual TDocModule* CreateMSBProjectModule(const Ref<IInterface>& creator, std::string_view projectType) = 0;
    virtual TDocModule* LoadMSBProjectModule(std::string_view fileName, std::string_view projectType,
                                             const Ref<IXMLDocument>& doc, const Ref<IMSProjectFile>& msProject) = 0;
};

/// A personality trait: the creators that supply what a plug-in's own creator leaves out.
struct IModuleCreatorTrait : virtual IInterface {
    virtual Ref<IInterface> MakeProjectCreator(std::string_view creatorType, const Ref<IInterface>& creator) = 0;
    virtual Ref<IInterface> MakeModuleCreator(std::string_view creatorType, const Ref<IInterface>& creator) = 0;
};

/// Shows what goes wrong and then throws EAbort; only a missing personality is an EProjectLoadException.
TDocModule* MSBuildLoadProjectFile(std::string_view fileName, std::string_view defaultPersonality, bool show);
/// For the older form. Reads the file unless a document is given. Null when the group being added to has it already.
TDocModule* LoadProjectFile(std::string_view fileName, std::string_view fileSystem, Ref<IXMLDocument> doc, bool show);

/// Null when the user lets a background compile go on instead.
TDocModule* CreateMSBProject(const Ref<IInterface>& creator, std::string_view personality, std::string_view projectType,
                             bool show);
TDocModule* CreateProject(const Ref<IInterface>& creator, std::string_view personality, std::string_view projectType,
                          const Ref<IXMLDocument>& doc, bool show);

/// An empty personality means the current one.
Ref<IInterface> GetDefaultProjectCreator(std::string_view creatorType, const Ref<IInterface>& creator,
                                         std::string_view personality);
Ref<IInterface> GetDefaultModuleCreator(std::string_view creatorType, const Ref<IInterface>& creator,
                                        std::string_view personality);

/// Through its desktop file if it has one and is alone in the group or `forceDesktop` is set. Answers whether it
/// showed.
bool ShowProject(TDocModule* module, bool show, bool forceDesktop);

/// The file type is a build action.
bool ProjectHasFileType(ICustomProject& project, std::string_view fileType);
int ProjectFileTypeCount(ICustomProject& project, std::string_view fileType);

// The sections that plug-ins keep in a project file or in its ".local" file (see also ProjectSections.h)

/// The section, made if need be. Nothing unless the module is a project.
Ref<IXMLNode> AddAdditionalNode(IOTAModule& module, std::string_view nodeName, bool local);
Ref<IXMLNode> GetProjectStorageNode(TObject* module, std::string_view nodeName, bool local);
/// The text of a section, read from the disk.
std::string LoadNodeFromFile(std::string_view fileName, std::string_view nodeName, bool local);

// MSBuild files other than projects

/// A file that cannot be read is reported and set aside, and an empty one takes its place.
Ref<IMSProjectFile> OpenOrCreateMSBProjectFile(std::string_view fileName);
/// An empty one, whatever the file holds. Nothing is written.
Ref<IMSProjectFile> NewMSBProjectFile(std::string_view fileName);
/// The file through which the environment options reach a build.
std::string EnvOptionsFileName();
Ref<IMSProjectFile> BeginEnvFileSave();
void EndEnvFileSave(const Ref<IMSProjectFile>& msProject);

/// Throws what the build engine finds wrong with the text.
void MSBuildValidateProject(std::string_view projectSource, std::string_view fileName);
void MSBuildValidateProject(TSourceModule& module);

// Whether projects of a kind are kept as MSBuild files

bool UseMSBuildSarvik();
bool UseMSBuildCpp();
bool UseMSBuildCSharp();
bool UseMSBuildGroup();
bool NativeMSBuildProjects();

}  // namespace tavrin
