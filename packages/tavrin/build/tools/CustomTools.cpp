/*
 * Keeps the user's build tools in two forms: the settings, from which they are read back, and a
 * project file with a conditional property group for each tool. SetCustomTools checks the names
 * and then writes both, while GetCustomTools reads the settings alone. CustomToolKey ties the two
 * together, as it gives both the subsection in the settings and the name in the group's condition.
 */
#include "tavrin/build/tools/CustomTools.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/projects/files/FileEntryWrappers.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/projects/xml/ProjectReadWrite.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

constexpr char Section[] = "CustomTools";

// Loading and storing both walk this table, so a string added here needs no further code. Renaming
// a key loses what is already stored under it.
constexpr std::pair<const char*, std::string TCustomTool::*> Fields[] = {
    {"Name", &TCustomTool::Name},
    {"Description", &TCustomTool::Description},
    {"Command", &TCustomTool::Command},
    {"Output", &TCustomTool::Output},
};

// Compares keys rather than names, since two tools with one key would share a subsection and the
// later would overwrite the earlier.
void CheckNames(const TCustomTools& tools) {
    TTextMap<std::string> owners;
    for (const TCustomTool& tool : tools) {
        if (TrimView(tool.Name).empty())
            throw Exception("Every build tool needs a name.");
        if (auto [owner, added] = owners.try_emplace(CustomToolKey(tool.Name), tool.Name); !added)
            throw Exception(
                Format("The names of the build tools \"%s\" and \"%s\" are too much alike.", owner->second, tool.Name));
    }
}

void WriteMSBProjFile(const TCustomTools& tools) {
    const std::string fileName = fnAppDataDir() + ExtractFileName(fnUserToolsFile);
    auto file = ProjectCreate(fileName);
    xml::TProjectNode& root = As<IProjectNodeAccess>(file)->GetProjectNode();
    // The projects that import this file have a GUID of their own.
    root.Clear();
    for (const TCustomTool& tool : tools) {
        // For the key CustomTool1 the condition reads '$(_ToolName)'=='CustomTool1', so the
        // properties apply only where _ToolName holds that key.
        auto& group = root.AddPropertyGroup(Format("'$(_ToolName)'=='%s'", CustomToolKey(tool.Name)));
        group.AddProperty("CustomToolCommand", {}, xml::CDataSection(tool.Command));
        group.AddProperty("CustomToolOutput", {}, xml::CDataSection(tool.Output));
    }
    file->SaveToFile(fileName);
}

}  // namespace

std::string CustomToolKey(std::string_view name) {
    std::string key = MakeValidName(name);
    std::ranges::replace_if(key, IsPathDelimiter, '_');
    return key;
}

std::string UniqueToolName(const TCustomTools& tools) {
    // Ends at the latest one past the number of tools: with CustomTool1 and CustomTool3 taken, it
    // answers CustomTool2.
    for (int number = 1;; ++number) {
        std::string name = Format("CustomTool%d", number);
        if (std::ranges::none_of(tools, [&](const TCustomTool& tool) { return SameText(tool.Name, name); }))
            return name;
    }
}

TCustomTools GetCustomTools() {
    TCustomTools tools;
    for (const std::string& key : AppIniFile().ReadSubSections(Section)) {
        TCustomTool& tool = tools.emplace_back();
        for (auto [name, field] : Fields)
            tool.*field = AppIniFile().ReadString(JoinKey(Section, key), name);
        if (tool.Name.empty())
            tool.Name = key;
    }
    return tools;
}

void SetCustomTools(const TCustomTools& tools) {
    // The steps that may fail come before the settings are touched: if a name is refused or the
    // file can't be written, the stored tools are still there.
    CheckNames(tools);
    WriteMSBProjFile(tools);
    // Without this, a deleted tool, or the old key of a renamed one, would come back from
    // GetCustomTools.
    AppIniFile().EraseSection(Section);
    for (const TCustomTool& tool : tools)
        for (auto [name, field] : Fields)
            AppIniFile().WriteString(JoinKey(Section, CustomToolKey(tool.Name)), name, tool.*field);
}

namespace {

class TBuildToolNames : public IBuildToolNames {
public:
    TStrings GetBuildToolNames() override {
        TStrings names;
        // Read anew at each call, so the names follow the settings without any notice of a change.
        for (const TCustomTool& tool : GetCustomTools())
            names.push_back(tool.Name);
        return names;
    }
};

TOTAExtensionSlot ToolNames;

}  // namespace

void InitCustomTools() {
    ToolNames.Add(New<TBuildToolNames>());
}

void DoneCustomTools() {
    ToolNames.Remove();
}

}  // namespace tavrin
