#include "base/xml/SaxReader.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"

using namespace tavrin;

namespace {

/// Answers the text that the IDE would save, or none for a file that it refuses.
std::string OpenMSBuildFile(std::string_view bytes) {
    try {
        auto project = ProjectCreateFromXml("/Fuzz.sproj", "", bytes);
        project->GetPersonality();
        project->ReadItems();
        project->ReadTargets();
        project->SetPersonalityXml(project->GetPersonalityXml());
        project->RebuildTree();
        return project->GetXml();
    } catch (const Exception&) {
        return {};
    }
}

void OpenOlderFile(std::string_view bytes) {
    try {
        auto doc = LoadXMLData(bytes);
        GetPersonalityNode(doc, GetPersonalityAndProjectType(doc).Personality, false);
        doc->Xml();
    } catch (const EParseException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xml::InitMSBNodes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The second form gets past the root, which a fuzzer would hardly guess.
    std::string wrapped = Concat({"<Project xmlns='", xml::MSBuildNamespace, "'>", bytes, "</Project>"});
    OpenOlderFile(bytes);
    for (const std::string& saved : {OpenMSBuildFile(bytes), OpenMSBuildFile(wrapped)})
        if (!saved.empty())
            LoadXMLData(saved);  // What we write must be well-formed: an exception here is a finding.
    return 0;
}
