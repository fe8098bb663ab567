#pragma once

#include "base/xml/XmlDocument.h"
#include "tavrin/projects/xml/MSProjectFile.h"

/// The XML documents of a project: the personality's section of an MSBuild file, or the whole of an older project
/// file. Both have the root "QuorvelProject", as has the ".local" file.
namespace tavrin {

inline constexpr char ProjectRootName[] = "QuorvelProject";
inline constexpr char PersonalityInfoName[] = "PersonalityInfo";

/// An MSBuild file, and its personality section as a document of its own.
struct TMSBProjectDocument {
    Ref<IXMLDocument> Doc;
    Ref<IMSProjectFile> MSProject;
};

TMSBProjectDocument MSBuildLoadProjectDocument(std::string_view fileName);
TMSBProjectDocument CreateXmlMSBProjectFile(std::string_view fileName, std::string_view personality,
                                            std::string_view projectType);

/// A project document of the older form, with a new GUID.
Ref<IXMLDocument> CreateXmlProjectFile(std::string_view personality, std::string_view projectType,
                                       std::string_view version = {});
/// The older form's "Personality", "ProjectType", "Version" and "GUID". Setting a missing one does nothing.
std::string GetPersonalityInfoOptionValue(const Ref<IXMLDocument>& doc, std::string_view name);
void SetPersonalityInfoOptionValue(const Ref<IXMLDocument>& doc, std::string_view name, std::string_view value);

struct TPersonalityAndProjectType {
    std::string Personality, ProjectType;
};
TPersonalityAndProjectType GetPersonalityAndProjectType(const Ref<IXMLDocument>& doc);

/// Of the MSBuild file if there is one, else of the document. "1.0" when none is stored.
std::string GetPersonalityVersion(const Ref<IXMLDocument>& doc, const Ref<IMSProjectFile>& msProject);
void SetPersonalityVersion(const Ref<IXMLDocument>& doc, std::string_view version,
                           const Ref<IMSProjectFile>& msProject);

/// The element in which a personality keeps its settings. Nothing, in any case, when the root is not a project's.
Ref<IXMLNode> GetPersonalityNode(const Ref<IXMLDocument>& doc, std::string_view personality, bool canCreate);

inline std::string GetCustomData(const Ref<IXMLDocument>& doc) {
    return doc->Xml();
}

}  // namespace tavrin
