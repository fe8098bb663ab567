/*
 * Reads targets or dependencies out of the parsed input and writes them back into the same
 * document. Legacy text is first converted to XML and then takes the same path as an XML group.
 */
#include "plugin-api/Personalities.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/groups/GroupFormats.h"
#include "tavrin/projects/groups/Workspace.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"

using namespace tavrin;

namespace {

constexpr char FileName[] = "/nonexistent/Fuzz";

void ReadXmlGroup(const Ref<IXMLDocument>& doc) {
    // A document without this node is passed over without an error.
    if (auto node = GetPersonalityNode(doc, sDefaultPersonality, false)) {
        ReadXmlGroupProjects(node, FileName);
        WriteXmlGroupDependencies(*node, ReadXmlGroupDependencies(*node));
    }
}

// Each format gets a call of its own, so an Exception from one leaves the next to run; other
// exception types escape.
void IgnoringErrors(const std::function<void()>& read) {
    try {
        read();
    } catch (const Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xml::InitMSBNodes();
    return 0;
}

/// Reads the input as a project group of each of the three formats.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    const std::string bytes(data, size);
    IgnoringErrors([&] {
        auto file = ProjectCreateFromXml(FileName, "", bytes);
        WriteGroupTargets(*file, FileName, ReadGroupTargets(*file, FileName));
    });
    IgnoringErrors([&] { ReadXmlGroup(LoadXMLData(bytes)); });
    IgnoringErrors([&] { ReadXmlGroup(ConvertLegacyProjectGroup(FileName, bytes)); });
    return 0;
}
