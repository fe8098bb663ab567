#include "tavrin/build/msbuild/MSBuildInterop.h"

#include "base/Scope.h"
#include "msbuild/Project.h"
#include "plugin-api/Services.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/msbuild/CommonTasks.h"
#include "tavrin/build/msbuild/OutputQueue.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {
namespace {

using msbuild::TMessageKind;

thread_local ICallBackObject* CurrentCallBack = nullptr;

/// The least important kind that is shown.
TMessageKind Threshold(TMSBuildVerbosity verbosity) {
    switch (verbosity) {
        case TMSBuildVerbosity::Quiet: return TMessageKind::Warning;
        case TMSBuildVerbosity::Minimal: return TMessageKind::High;
        case TMSBuildVerbosity::Detailed:
        case TMSBuildVerbosity::Diagnostic: return TMessageKind::Low;
        default: return TMessageKind::Normal;
    }
}

/// The messages of one build.
class TMSBuildMessageLineCallback : public ICallBackObject {
public:
    explicit TMSBuildMessageLineCallback(TMSBuildVerbosity verbosity) : FVerbosity(verbosity) {}

    TOTAMessageRef AddBuildMessage(const TOTAMessage& message, TOTAMessageKind kind) override {
        TOTAMessageRef line;
        if (IsSilent())
            return line;
        Output.Flush();
        Synchronize([&] {
            line = Service<IOTAMessageServices>()->AddCompilerMessage(message, kind);
            if (kind != TMsgKind::Info && !GetBackgroundCompileActive() && !std::exchange(FViewShown, true))
                OpenMsgView(&LineBufferList().BuildGroup());
        });
        return line;
    }

    void AddOutputLine(std::string_view text) override {
        if (!IsSilent() && FVerbosity != TMSBuildVerbosity::Quiet)
            Output.Add(std::string(text));
    }

    void Log(const msbuild::TMessage& message) {
        if (IsSilent() || message.Kind > Threshold(FVerbosity))
            return;
        if (message.Kind > TMessageKind::Warning) {
            for (const std::string& line : SplitLines(message.Text))
                AddOutputLine(line);
            return;
        }
        const TMsgKind kind = message.Kind == TMessageKind::Error ? TMsgKind::Error : TMsgKind::Warn;
        if (IsBuildingThread())
            ProgressMonitor().IncErrorCount(kind);
        AddBuildMessage({.FileName = message.Location.File,
                         .MessageStr = message.Code.empty() ? message.Text : message.Code + " " + message.Text,
                         .ToolName = "MSBuild",
                         .LineNumber = message.Location.Line,
                         .ColumnNumber = message.Location.Column,
                         .HelpKeyword = message.Code},
                        kind);
    }

    TOutputQueue Output{[](std::string text) {
        auto messages = Service<IOTAMessageServices>();
        messages->AddToolMessage({.MessageStr = std::move(text)}, messages->AddMessageGroup(sOutputTab));
    }};

private:
    bool IsSilent() const { return FVerbosity == TMSBuildVerbosity::Silent; }

    TMSBuildVerbosity FVerbosity;
    bool FViewShown = false;
};

/// That of another open project, or of an import that is being edited.
std::optional<std::string> UnsavedText(const std::string& fileName) {
    std::optional<std::string> text;
    Synchronize([&] {
        if (auto project = MainProjectGroup().FindProject(fileName); project && project->GetMSProjectFile())
            text = project->GetMSProjectFile()->GetXml();
        else if (TEditBuffer* buffer = FindEditBuffer(fileName); buffer && buffer->GetIsModified())
            text = buffer->GetText();
    });
    return text;
}

auto AsProjectFileError(const auto& work) {
    try {
        return work();
    } catch (const msbuild::EProjectError& error) {
        throw EProjectFileException(error.Message());
    }
}

class TMSBuildProjectInterop : public IMSBuildProjectInterop {
public:
    TMSBuildProjectInterop(std::string_view projectSource, std::string_view fileName)
        : FProject(Parse(projectSource, fileName)) {
        FHost.UnsavedText = UnsavedText;
        if (const auto options = Service<TOptionManager>()) {
            options->LoadPendingTasks();  // Their tasks bring host objects.
            for (const auto& [task, create] : options->HostObjects())
                if (create)
                    FHost.HostObjects[task] = create(std::string(fileName));
        }
    }

    bool Build(std::string_view targets, std::string_view properties, TMSBuildVerbosity verbosity) override {
        if (verbosity == TMSBuildVerbosity::Default)
            verbosity = static_cast<TMSBuildVerbosity>(EnvironmentOptions().Verbosity.Value());
        TMSBuildMessageLineCallback callback(verbosity);
        TScopedValue current(CurrentCallBack, &callback);
        TFinally flush([&] { callback.Output.Flush(); });

        msbuild::TBuildHost host = FHost;
        host.OnMessage = [&](const msbuild::TMessage& message) { callback.Log(message); };
        host.Cancelled = [&] {
            callback.Output.FlushIfDue();
            return IsBuildingThread() && ProgressMonitor().CheckCancelled();
        };
        return FProject.Build(targets, msbuild::ParseProperties(properties), host);
    }

    std::string Query(std::string_view text) override {
        return AsProjectFileError([&] { return FProject.Expand(text, {}, FHost); });
    }

    void Reload(std::string_view projectSource, std::string_view fileName) override {
        FProject = Parse(projectSource, fileName);
    }

private:
    static msbuild::TProject Parse(std::string_view source, std::string_view fileName) {
        return AsProjectFileError([&] { return msbuild::TProject(source, fileName); });
    }

    msbuild::TProject FProject;
    msbuild::TBuildHost FHost;
};

}  // namespace

ICallBackObject* MessageCallBack() {
    return CurrentCallBack;
}

Ref<IMSBuildProjectInterop> GetMSBuildProjectInterop(std::string_view projectSource, std::string_view fileName) {
    return New<TMSBuildProjectInterop>(projectSource, fileName);
}

void UpdateProjectFile(ICustomProject& project) {
    if (auto options = project.GetOptions())
        options->Save();
}

TPreparedProject::TPreparedProject(ICustomProject& project, const TBuildControl& control) {
    UpdateProjectFile(project);
    if (auto file = project.GetMSProjectFile(); file && control.Background) {
        file->PrepareBackgroundBuild();
        FHeld = file;
    }
}

TPreparedProject::~TPreparedProject() {
    if (FHeld)
        FHeld->ReleaseBackgroundBuild();
}

void InitMSBuildInterop() {
    MSBuildProjectInterop = GetMSBuildProjectInterop;
    RegisterCommonTasks();
}

void DoneMSBuildInterop() {
    UnregisterCommonTasks();
    MSBuildProjectInterop = nullptr;
}

}  // namespace tavrin
