#include "tavrin/build/macros/IDEMacros.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

using TMacroValue = std::function<std::string(TCustomFileEntry*, ICustomProject*)>;

class TBuiltInMacro : public TIDEMacro {
public:
    TBuiltInMacro(std::string_view name, std::string_view description, TMacroValue value)
        : TIDEMacro(name, description), FValue(std::move(value)) {}

    std::string Expand(TCustomFileEntry* entry, ICustomProject* project) const override {
        return FValue(entry, project);
    }

private:
    TMacroValue FValue;
};

std::string ProjectPath(TCustomFileEntry*, ICustomProject* project) {
    return project ? project->GetFileName() : "";
}

std::string InputPath(TCustomFileEntry* entry, ICustomProject* project) {
    return entry ? entry->FileName() : ProjectPath(entry, project);
}

std::string OutputPath(TCustomFileEntry* entry, ICustomProject* project) {
    if (entry)
        return entry->FileName();
    auto options = project ? project->GetOptions() : nullptr;
    return options ? options->GetTargetName() : "";
}

TMacroValue PartOf(TMacroValue path, std::string (*extract)(std::string_view)) {
    return [=](TCustomFileEntry* entry, ICustomProject* project) { return extract(path(entry, project)); };
}

TMacroValue Option(const char* name) {
    return [=](TCustomFileEntry*, ICustomProject* project) {
        auto options = project ? project->GetOptions() : nullptr;
        return options ? options->GetOption(name).AsString() : "";
    };
}

std::string SaveInput(TCustomFileEntry* entry, ICustomProject*) {
    if (TDocModule* module = entry ? FindDocModule(entry->FileName()) : nullptr)
        module->Save(false, true);
    return {};
}

std::string LocalCommand(TCustomFileEntry* entry, ICustomProject*) {
    return entry ? entry->LocalCommand : "";
}

void AddBuiltInMacros(TIDEMacros& macros) {
    const struct {
        const char* Name;
        const char* Description;
        TMacroValue Value;
    } table[] = {
        {"INPUTPATH", "The input file's full path", InputPath},
        {"INPUTDIR", "The input file's directory", PartOf(InputPath, ExtractFilePath)},
        {"INPUTNAME", "The input file's name, without extension", PartOf(InputPath, ExtractFileStem)},
        {"INPUTFILENAME", "The input file's name, with extension", PartOf(InputPath, ExtractFileName)},
        {"INPUTEXT", "The input file's extension", PartOf(InputPath, ExtractFileExt)},
        {"OUTPUTPATH", "The output file's full path", OutputPath},
        {"OUTPUTDIR", "The output file's directory", PartOf(OutputPath, ExtractFilePath)},
        {"OUTPUTNAME", "The output file's name, without extension", PartOf(OutputPath, ExtractFileStem)},
        {"OUTPUTFILENAME", "The output file's name, with extension", PartOf(OutputPath, ExtractFileName)},
        {"OUTPUTEXT", "The output file's extension", PartOf(OutputPath, ExtractFileExt)},
        {"PROJECTPATH", "The project file's full path", ProjectPath},
        {"PROJECTDIR", "The project's directory", PartOf(ProjectPath, ExtractFilePath)},
        {"PROJECTNAME", "The project's name", PartOf(ProjectPath, ExtractFileStem)},
        {"PROJECTFILENAME", "The project file's name, with extension", PartOf(ProjectPath, ExtractFileName)},
        {"PROJECTEXT", "The project file's extension", PartOf(ProjectPath, ExtractFileExt)},
        {"INCLUDEPATH", "The project's include path.", Option("IncludePath")},
        {"DEFINES", "The project's conditional defines.", Option("Defines")},
        {"SAVE", "Save the input file to disk before it is compiled.", SaveInput},
        {"LOCALCOMMAND", "Local command entered by user in project manager.", LocalCommand},
    };
    for (const auto& [name, description, value] : table)
        macros.Add(std::make_unique<TBuiltInMacro>(name, description, value));
    for (const char* name : {"DIR", "WINDIR", "ORVO", "SystemRoot", "Path"}) {
        auto value = [name](TCustomFileEntry*, ICustomProject*) { return ExpandRootMacro(Format("$(%s)", name)); };
        macros.Add(std::make_unique<TBuiltInMacro>(name, Format("The environment variable $(%s)", name), value));
    }
    macros.Add(std::make_unique<TIDEMacro>("Config", "The project's active configuration name"));
    macros.Add(std::make_unique<TIDEMacro>("Platform", "The project's active platform name"));
}

TOTAExtensionSlot MacrosSlot;

}  // namespace

std::string TIDEMacro::Expand(TCustomFileEntry*, ICustomProject*) const {
    return Concat({"$(", Name, ")"});
}

TMSBuildMacro::TMSBuildMacro(std::string_view name) : TIDEMacro(name, Format("The MSBuild variable $(%s)", name)) {}

std::string TMSBuildMacro::Expand(TCustomFileEntry*, ICustomProject* project) const {
    return project ? EvaluateMSBuild(project, {.Name = Name, .Targets = "ResolveFiles"}) : Name;
}

TIDEMacros::TIDEMacros() {
    AddBuiltInMacros(*this);
}

const TIDEMacro& TIDEMacros::Add(std::unique_ptr<TIDEMacro> macro) {
    auto& namesakes = FMacros[macro->Name];
    return *namesakes.emplace_back(std::move(macro));
}

void TIDEMacros::Remove(const TIDEMacro& macro) {
    if (auto found = FMacros.find(macro.Name); found != FMacros.end())
        std::erase_if(found->second, [&](const auto& each) { return each.get() == &macro; });
}

const TIDEMacro* TIDEMacros::FindMacro(std::string_view name, ICustomProject* project) const {
    auto namesakes = FMacros.find(name);
    if (namesakes == FMacros.end())
        return nullptr;
    auto found = std::find_if(namesakes->second.rbegin(), namesakes->second.rend(), [&](const auto& macro) {
        return !project || macro->Personality.empty() || SameText(macro->Personality, project->GetPersonality());
    });
    return found == namesakes->second.rend() ? nullptr : found->get();
}

std::vector<const TIDEMacro*> TIDEMacros::GetMacros(ICustomProject* project) const {
    std::vector<const TIDEMacro*> macros;
    for (const auto& [name, namesakes] : FMacros)
        if (const TIDEMacro* macro = FindMacro(name, project))
            macros.push_back(macro);
    return macros;
}

std::string TIDEMacros::ValueOf(std::string_view name, TCustomFileEntry* entry, ICustomProject* project) const {
    const TIDEMacro* macro = FindMacro(name, project);
    if (!macro)
        return Concat({"$(", name, ")"});
    for (const auto& listener : std::vector(FListeners.rbegin(), FListeners.rend()))
        if (auto value = listener->MacroExpanding(*macro, entry, project))
            return *value;
    return macro->Expand(entry, project);
}

std::string TIDEMacros::ExpandMacros(std::string_view fileName, std::string_view text, ICustomProject* project) const {
    TCustomFileEntry* entry = project ? project->FindFileEntry(fileName) : nullptr;
    std::string result;
    for (size_t dollar; (dollar = text.find('$')) != std::string_view::npos && dollar + 1 < text.size();) {
        result += text.substr(0, dollar);
        const char next = text[dollar + 1];
        text.remove_prefix(dollar + (next == '$' || next == '(' ? 2 : 1));
        if (next == '$') {
            result += '$';
            continue;
        }
        const size_t close = text.find(')');
        if (close == std::string_view::npos)
            throw Exception("Syntax error: Unmatched (");
        result += ValueOf(text.substr(0, close), entry, project);
        text.remove_prefix(close + 1);
    }
    return ExpandRootMacro(result.append(text));
}

std::optional<std::string> TIDEMacros::MacroValue(std::string_view name, std::string_view fileName,
                                                  ICustomProject* project) const {
    if (!FindMacro(name, project))
        return std::nullopt;
    return ValueOf(name, project ? project->FindFileEntry(fileName) : nullptr, project);
}

void InitIDEMacros() {
    MacrosSlot.Add(New<TIDEMacros>());
}

void DoneIDEMacros() {
    MacrosSlot.Remove();
}

}  // namespace tavrin
