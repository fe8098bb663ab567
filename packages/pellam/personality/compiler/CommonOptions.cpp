/*
 * Tells the option manager which build tasks there are, what creates their host objects, and for
 * which projects a task and its options apply. RegisterCommonOptions is the way in. The task
 * classes here name a task description, and some attach filters to its options by name in
 * Initialize. A filter judges by personality or by project type, and an option can carry one of
 * each.
 */
#include "pellam/personality/compiler/CommonOptions.h"

#include "pellam/personality/compiler/CompileTasks.h"
#include "pellam/personality/compiler/CompilerOptionEditors.h"
#include "pellam/personality/compiler/TaskHosts.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/options/MSBuildTask.h"
#include "tavrin/build/options/OptionManager.h"

namespace pellam {

namespace {

enum class TFilterKind { Only, Except };

/// Shows an option only for some values, or for all but those.
class TOptionFilter : public IOTAOptionFilter {
public:
    TOptionFilter(TFilterKind kind, TTextSet values) : FKind(kind), FValues(std::move(values)) {}

protected:
    // Being in the set must agree with the kind. For Except with "Package" in the set, "Package"
    // gives true == false and is refused, while a value outside the set gives false == false and
    // is accepted.
    bool Accepts(std::string_view value) const { return FValues.contains(value) == (FKind == TFilterKind::Only); }

private:
    TFilterKind FKind;
    TTextSet FValues;
};

class TPersonalityOptionFilter : public TOptionFilter {
public:
    using TOptionFilter::TOptionFilter;

    bool OptionValidFor(IOTAProjectOption&, std::string_view personality) override { return Accepts(personality); }
    bool OptionValidFor(IOTAProjectOption&, const Ref<IOTAProject>& project, std::string_view) override {
        // The project's own personality decides, not the one passed in. Without a project nothing
        // speaks against the option.
        return !project || Accepts(project->GetPersonality());
    }
};

class TProjectTypeOptionFilter : public TOptionFilter {
public:
    using TOptionFilter::TOptionFilter;

    // A personality alone says nothing about the project type, so the option is let through.
    bool OptionValidFor(IOTAProjectOption&, std::string_view) override { return true; }
    bool OptionValidFor(IOTAProjectOption&, const Ref<IOTAProject>& project, std::string_view) override {
        return !project || Accepts(project->GetProjectType());
    }
};

template <class TFilter>
void Filter(IOTATask& task, TFilterKind kind, const TTextSet& values, const TTextSet& optionNames) {
    // One filter object is shared by the matching options, so it must hold nothing that belongs to
    // a single option. A name that matches no option is passed over silently, which makes a
    // misspelt name easy to miss.
    const auto filter = New<TFilter>(kind, values);
    for (const auto& option : CollectOptions(task))
        if (optionNames.contains(option->Name()))
            option->AddFilter(filter);
}

class TORMICTask : public TMSBuildTask {
public:
    TORMICTask() : TMSBuildTask("Quorvel.Build.Tasks.Sarvik.ormictask.xml") {}

    void Initialize() override {
        using enum TFilterKind;
        // The base class goes first, since Filter reaches only the options that the task has by
        // then.
        TMSBuildTask::Initialize();
        Filter<TPersonalityOptionFilter>(*this, Only, {sDotNetPersonality},
                                         {"ORMIC_Platform", "ORMIC_OutputSRCFile", "ORMIC_UnsafeCode"});
        Filter<TPersonalityOptionFilter>(*this, Except, {sDotNetPersonality},
                                         {"ORMIC_PentiumSafeDivide", "ORMIC_GenerateStackFrames", "ORMIC_LongStrings",
                                          "ORMIC_HalveryOutput", "ORMIC_MapFile", "ORMIC_StringChecks"});
        Filter<TPersonalityOptionFilter>(
            *this, Except, {sCppPersonality},
            {"ORMIC_ConsoleTarget", "ORMIC_ImageBase", "ORMIC_BaseAddress", "ORMIC_ScpOutput", "ORMIC_ExeOutput",
             "ORMIC_Description", "ORMIC_QplOutput", "ORMIC_ScuOutput"});
        // These three also have the personality filter from the call before, so they carry two
        // filters.
        Filter<TProjectTypeOptionFilter>(*this, Except, {"Package", "CppPackage"},
                                         {"ORMIC_Description", "ORMIC_ConsoleTarget", "ORMIC_ExeOutput"});
    }

    bool ValidFor(std::string_view personality) override {
        return IndexText(personality, {sSarvikPersonality, sCppPersonality, sDotNetPersonality}) >= 0;
    }
    bool ValidFor(const Ref<IOTAProject>& project, std::string_view) override {
        // This calls the overload above with the project's personality. A missing project counts
        // as valid here, whereas TQRCCTask refuses it.
        return !project || ValidFor(project->GetPersonality());
    }
};

class TQRCCTask : public TMSBuildTask {
public:
    TQRCCTask() : TMSBuildTask("Quorvel.Build.Tasks.Shared.qrcc32task.xml") {}

    bool ValidFor(std::string_view personality) override {
        return IndexText(personality, {sSarvikPersonality, sCppPersonality}) >= 0;
    }
    bool ValidFor(const Ref<IOTAProject>& project, std::string_view) override {
        return project && ValidFor(project->GetPersonality());
    }
};

class TCommonOptions : public TMSBuildTask {
public:
    TCommonOptions() : TMSBuildTask("Quorvel.Build.Tasks.Shared.commonoptionstask.xml") {}

    void Initialize() override {
        TMSBuildTask::Initialize();
        Filter<TPersonalityOptionFilter>(*this, TFilterKind::Except, {sDotNetPersonality},
                                         {"AutoRegisterTLB", "AutoGenImportAssembly"});
    }
};

// The instances share one signature whatever the host class, so each can be handed to the option
// manager as a factory.
template <class T>
Ref<IInterface> NewHost(const std::string& projectFileName) {
    return New<T>(projectFileName);
}

}  // namespace

void RegisterCommonOptions() {
    const auto options = As<TOptionManager>(QuorvelIDEServices);
    // The compiler's task stands for the whole registration: once it is known, everything below
    // has been done or is under way.
    if (options->GetTask(OrmicTaskName))
        return;
    // A host class that is registered already stays, so these are only defaults.
    for (const char* task : {"DependencyCheck", "BuildGroup", "UserTask"})
        if (!options->HostObjects().contains(task))
            options->RegisterHostObjectClass(task, NewHost<TOrvoHostObject>);
    if (!options->HostObjects().contains("RAClient"))
        options->RegisterHostObjectClass("RAClient", NewHost<TRAClientTaskHost>);

    options->RegisterTaskOnDemand(New<TORMICTask>(), NewHost<TSarvikMsBuildHost>);
    options->RegisterTaskOnDemand(New<TQRCCTask>(), NewHost<TQRCCTaskHost>);
    // Unlike the two before it, this task is registered without a host factory.
    options->RegisterTaskOnDemand(New<TCommonOptions>());
    RegisterCompileTasks();
    RegisterCompilerOptionEditors();
}

}  // namespace pellam
