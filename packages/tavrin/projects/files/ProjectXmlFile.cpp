/*
 * Makes, loads and edits the XML document that describes a project. For an MSBuild file the
 * document holds the personality's section, which the file hands over as text, and the two are
 * returned together; for the older form the document is the whole project. The option functions
 * share one lookup that tolerates missing parts, and the version functions work on the MSBuild
 * file when they are given one.
 */
#include "tavrin/projects/files/ProjectXmlFile.h"

#include "base/xml/XmlIniFile.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"

namespace tavrin {
namespace {

constexpr char OptionSection[] = "Option";
constexpr char FirstVersion[] = "1.0";

TMSBProjectDocument WithPersonalitySection(Ref<IMSProjectFile> project) {
    // A file written by hand has no such section.
    std::string section = project->GetPersonalityXml();
    auto doc = section.empty() ? NewXMLDocument() : LoadXMLData(section);
    // A new document has no root yet, so it is added here; a loaded section that has one keeps it.
    doc->FindOrAddRoot(ProjectRootName);
    return {doc, project};
}

Ref<IXMLNode> FindPersonalityInfoOption(const Ref<IXMLDocument>& doc, std::string_view name) {
    // A null document, a missing root and a missing info element all end in null instead of an
    // error, and the getter and the setter below rely on that.
    auto root = doc ? doc->FindRoot(ProjectRootName) : nullptr;
    auto info = root ? root->FindChild(PersonalityInfoName) : nullptr;
    return info ? TXmlIniFile(info).ValueNode(OptionSection, name) : nullptr;
}

}  // namespace

TMSBProjectDocument MSBuildLoadProjectDocument(std::string_view fileName) {
    return WithPersonalitySection(ProjectOpen(fileName));
}

TMSBProjectDocument CreateXmlMSBProjectFile(std::string_view fileName, std::string_view personality,
                                            std::string_view projectType) {
    return WithPersonalitySection(ProjectCreate(fileName, personality, projectType));
}

Ref<IXMLDocument> CreateXmlProjectFile(std::string_view personality, std::string_view projectType,
                                       std::string_view version) {
    auto doc = NewXMLDocument();
    auto root = doc->FindOrAddRoot(ProjectRootName);
    TXmlIniFile info(root->AddChild(PersonalityInfoName));
    info.WriteString(OptionSection, "Personality", personality);
    info.WriteString(OptionSection, "ProjectType", projectType);
    // GetPersonalityVersion falls back on the same "1.0", so an empty version reads alike whether
    // or not it was stored.
    info.WriteString(OptionSection, "Version", version.empty() ? FirstVersion : version);
    info.WriteString(OptionSection, "GUID", TGuid::Generate().ToString());
    if (!personality.empty())
        root->AddChild(personality);
    return doc;
}

std::string GetPersonalityInfoOptionValue(const Ref<IXMLDocument>& doc, std::string_view name) {
    auto option = FindPersonalityInfoOption(doc, name);
    return option ? option->Text() : "";
}

void SetPersonalityInfoOptionValue(const Ref<IXMLDocument>& doc, std::string_view name, std::string_view value) {
    if (auto option = FindPersonalityInfoOption(doc, name))
        option->SetText(value);
}

TPersonalityAndProjectType GetPersonalityAndProjectType(const Ref<IXMLDocument>& doc) {
    return {GetPersonalityInfoOptionValue(doc, "Personality"), GetPersonalityInfoOptionValue(doc, "ProjectType")};
}

std::string GetPersonalityVersion(const Ref<IXMLDocument>& doc, const Ref<IMSProjectFile>& msProject) {
    std::string version =
        msProject ? msProject->GetPersonalityVersion() : GetPersonalityInfoOptionValue(doc, "Version");
    return version.empty() ? FirstVersion : version;
}

void SetPersonalityVersion(const Ref<IXMLDocument>& doc, std::string_view version,
                           const Ref<IMSProjectFile>& msProject) {
    if (msProject)
        msProject->SetPersonalityVersion(version);
    else
        SetPersonalityInfoOptionValue(doc, "Version", version);
}

Ref<IXMLNode> GetPersonalityNode(const Ref<IXMLDocument>& doc, std::string_view personality, bool canCreate) {
    auto root = doc ? doc->FindRoot(ProjectRootName) : nullptr;
    if (!root)
        return nullptr;

    // Some files were saved with their root inside another.
    if (auto children = root->ChildNodes();
        children.size() == 1 && SameText(children[0]->NodeName(), ProjectRootName)) {
        // The inner element becomes the root of the document itself, so this changes the document
        // even when canCreate is false. The name is set again because SameText may have matched
        // another spelling. A root with further children is left as it is.
        root = children[0];
        doc->SetDocumentElement(root);
        root->SetNodeName(ProjectRootName);
    }
    return canCreate ? root->FindOrAddChild(personality) : root->FindChild(personality);
}

}  // namespace tavrin
