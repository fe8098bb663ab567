#include "tavrin/build/msbuild/OrvoHostObject.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "tavrin/build/compiling/AgeCache.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace tavrin {
namespace {

void TellBuildStatus(std::string_view projectFileName, const std::function<void(IProjectBuildStatus&)>& call) {
    Synchronize([&] {
        if (auto project = MainProjectGroup().FindProject(projectFileName))
            if (auto status = GetBuildStatus(*project))
                call(*status);
    });
}

}  // namespace

std::string TOrvoHostObject::GetProjectContent(std::string_view fileName) const {
    std::string content;
    Synchronize([&] {
        auto project = MainProjectGroup().FindProject(fileName);
        if (!project)
            throw Exception(Format("Fatal Error: unable to locate project file \"%s\"", fileName));
        if (auto file = project->GetMSProjectFile())
            content = file->GetXml();
    });
    return content;
}

TTimeStamp TOrvoHostObject::GetFileTime(std::string_view fileName) const {
    return BCFILENAMEDATE(ExpandFileName(fileName, ExtractFileDir(FProjectFullPath)));
}

void TOrvoHostObject::ClearFileAgeCache() const {
    FileAgeCache.Clear();
}

std::string TOrvoHostObject::CreateTemporaryFile(std::string_view fileName) const {
    const std::string name = ExpandFileName(fileName, ExtractFileDir(FProjectFullPath));
    auto stream = std::ranges::count(UnsavedFileNames(), name) > 0 ? BFILEOPENWITHBOM(name) : nullptr;
    return stream ? MakeTempFile(stream->ReadToEnd(), ExtractFileExt(name)) : "";
}

void TOrvoHostObject::DeleteTemporaryFile(std::string_view fileName) const {
    if (IsInDirectory(ExpandFileName(fileName), PrivateTempDirectory()))
        DeleteFile(fileName);
}

void TOrvoHostObject::ShowCommandLine(std::string_view toolDesc, std::string_view commandLine,
                                      std::string_view fileName) const {
    if (!EnvironmentOptions().ShowCommandLine.Value() || toolDesc.empty() || commandLine.empty())
        return;
    Synchronize([&] {
        auto messages = Service<IOTAMessageServices>();
        const TOTAMessageRef title = messages->AddToolMessage(
            {.MessageStr = fileName.empty() ? Format("%s command line", toolDesc)
                                            : Format("%s command line for \"%s\"", toolDesc, fileName)});
        for (const std::string& piece : WrapCommandLine(commandLine))
            messages->AddToolMessage({.MessageStr = piece, .Parent = title});
    });
}

void TOrvoHostObject::ShowException(const std::exception& error) const {
    const std::string text = Format("Exception %s: %s", ClassName(typeid(error)), error.what());
    if (ICallBackObject* callback = MessageCallBack())
        callback->AddBuildMessage({.MessageStr = text, .HelpKeyword = "F9999"}, TMsgKind::Error);
    else
        Synchronize([&] { Service<IOTAMessageServices>()->AddToolMessage({.MessageStr = text}); });
}

bool TOrvoHostObject::UpdateProgressDialog(TProgKind kind, std::string_view fileName, int line, int total) const {
    return !BPROGRESS(kind, fileName, line, total);
}

void TOrvoHostObject::IncErrorCount() const {
    ProgressMonitor().IncErrorCount(TMsgKind::Error);
}

void TOrvoHostObject::IncWarningCount() const {
    ProgressMonitor().IncErrorCount(TMsgKind::Warn);
}

void TOrvoHostObject::IncHintCount() const {
    ProgressMonitor().IncErrorCount(TMsgKind::Hint);
}

void TOrvoHostObject::ShouldBuild(std::string_view projectFile, std::string_view fileName, bool& build) {
    TellBuildStatus(FProjectFullPath,
                    [&](IProjectBuildStatus& status) { status.ShouldBuild(projectFile, fileName, build); });
}

void TOrvoHostObject::PostCompile(std::string_view projectFile, std::string_view fileName, bool succeeded) {
    TellBuildStatus(FProjectFullPath,
                    [&](IProjectBuildStatus& status) { status.PostCompile(projectFile, fileName, succeeded); });
}

TStrings WrapCommandLine(std::string_view commandLine) {
    constexpr size_t Width = 150;
    constexpr char Breaks[] = " ;";
    TStrings pieces;
    while (!commandLine.empty()) {
        size_t last = commandLine.size() > Width ? commandLine.find_last_of(Breaks, Width) : commandLine.size();
        if (last == commandLine.npos)
            last = std::min(commandLine.find_first_of(Breaks), commandLine.size());
        pieces.emplace_back(commandLine.substr(0, last + 1));
        commandLine.remove_prefix(pieces.back().size());
    }
    return pieces;
}

}  // namespace tavrin
