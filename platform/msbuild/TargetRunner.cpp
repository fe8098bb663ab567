#include "msbuild/TargetRunner.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "msbuild/Batching.h"
#include "msbuild/Condition.h"
#include "msbuild/Evaluator.h"
#include "msbuild/StandardTasks.h"
#include "msbuild/Task.h"

namespace msbuild {
namespace {

bool IsGroup(const TElement& step) {
    return step.Name == "PropertyGroup" || step.Name == "ItemGroup";
}

bool ContinuesOnError(const TExpander& task) {
    std::string value = task.Expand(task.Element()["ContinueOnError"]);
    return ParseBoolean(value) == true || SameText(value, "WarnAndContinue");
}

void StoreOutput(TProjectState& state, const TExpander& output, const TItems& items) {
    const TElement& element = output.Element();
    if (!element["ItemName"].empty())
        return AddItems(state, output.Expand(element["ItemName"]), items);
    TStrings values;
    for (const TItem& item : items)
        values.push_back(item.Include);
    const std::string name = output.Expand(element.Required("PropertyName"));
    state.Properties[name] = Join(values, ";");
    state.Written.erase(name);
}

}  // namespace

TTargetRunner::TTargetRunner(THost host, TProjectState state) : FHost(std::move(host)), FState(std::move(state)) {
    for (const TElement* element : FState.Targets)
        FTargets[(*element)["Name"]].Element = element;
    for (const TElement* element : FState.Targets) {
        auto hookInto = [&](std::string_view attribute, TStrings TTarget::* list) {
            for (const std::string& name : TExpander(FState, *element).ExpandNames((*element)[attribute]))
                if (auto found = FTargets.find(name); found != FTargets.end())
                    (found->second.*list).push_back((*element)["Name"]);
        };
        hookInto("BeforeTargets", &TTarget::Before);
        hookInto("AfterTargets", &TTarget::After);
    }
}

std::optional<TItems> TTargetRunner::Run(const TStrings& targets, const TLocation& caller) {
    TItems outputs;
    for (const std::string& name : targets) {
        auto found = FTargets.find(name);
        if (found == FTargets.end())
            throw EProjectError(caller, Format("The target \"%s\" does not exist in \"%s\".", name, FState.FileName));
        TTarget& target = found->second;
        if (target.Status == TStatus::Running)
            throw EProjectError(caller, Format("The target \"%s\" depends on itself.", name));
        if (target.Status == TStatus::Failed)
            return std::nullopt;
        if (target.Status == TStatus::Waiting && !(RunTarget(target) && RunAfterTargets(target)))
            return std::nullopt;
        std::ranges::copy(target.Outputs, std::back_inserter(outputs));
    }
    return outputs;
}

bool TTargetRunner::RunTarget(TTarget& target) {
    const TElement& element = *target.Element;
    TExpander expander(FState, element);
    TStatus outcome = TStatus::Failed;
    TFinally finish([&] { target.Status = outcome; });
    target.Status = TStatus::Running;

    if (!ConditionHolds(expander)) {
        outcome = TStatus::Waiting;  // It may yet hold when the target is asked for again.
        return Run(target.Before, element.Location).has_value();
    }
    if (Run(expander.ExpandNames(element["DependsOnTargets"]), element.Location) &&
        Run(target.Before, element.Location) && RunBatches(target)) {
        outcome = TStatus::Succeeded;
        return true;
    }
    RunErrorTargets(element);
    return false;
}

bool TTargetRunner::RunAfterTargets(TTarget& target) {
    // Marked as running, two skipped targets that follow each other do not call each other for ever.
    TScopedValue running(target.Status, target.Status == TStatus::Waiting ? TStatus::Running : target.Status);
    // One that is running asked for this target itself, and goes on after it anyway.
    return std::ranges::all_of(target.After, [&](const std::string& name) {
        return FTargets.at(name).Status == TStatus::Running || Run({name}, target.Element->Location);
    });
}

bool TTargetRunner::RunBatches(TTarget& target) {
    const TElement& element = *target.Element;
    TReferences references;
    for (const char* attribute : {"Inputs", "Outputs", "Returns"})
        references.Collect(element[attribute]);

    for (const TBatch& batch : MakeBatches(FState, element, references, {})) {
        TExpander expander(FState, element, &batch);
        bool upToDate = IsUpToDate(expander);
        Log({TMessageKind::Normal, Format(upToDate ? "Target %s is up to date." : "Target %s:", element["Name"])});
        // Later targets count on the properties and items even of one that has nothing to do.
        for (const TElement& step : element.Children)
            if (step.Name != "OnError" && (!upToDate || IsGroup(step)) && !RunStep(step, batch))
                return false;
        TItems outputs = expander.ExpandList(element[element["Returns"].empty() ? "Outputs" : "Returns"]);
        std::ranges::move(outputs, std::back_inserter(target.Outputs));
    }
    return true;
}

bool TTargetRunner::IsUpToDate(const TExpander& target) const {
    const TElement& element = target.Element();
    if (element["Inputs"].empty())
        return false;
    auto ages = [&](std::string_view list) {
        std::set<TTimeStamp> result;
        for (const std::string& name : target.ExpandNames(list))
            result.insert(FileAge(ResolvePath(name, FState.Directory)));
        return result;
    };
    auto inputs = ages(element["Inputs"]), outputs = ages(element.Required("Outputs"));
    if (inputs.empty() || outputs.empty())
        return true;
    return !inputs.contains(NoTime) && *inputs.rbegin() <= *outputs.begin();
}

bool TTargetRunner::RunStep(const TElement& step, const TBatch& outer) {
    if (IsGroup(step)) {
        ApplyGroup(step, outer);
        return true;
    }
    for (const TBatch& batch : MakeBatches(FState, step, ReferencesOf(step), outer))
        if (TExpander expander(FState, step, &batch); ConditionHolds(expander) && !RunTask(expander, batch))
            return false;
    return true;
}

void TTargetRunner::ApplyGroup(const TElement& group, const TBatch& outer) {
    if (!ConditionHolds(TExpander(FState, group, &outer)))
        return;
    bool ofItems = group.Name == "ItemGroup";
    for (const TElement& element : group.Children) {
        TReferences references = ReferencesOf(element);
        if (ofItems && (element["Include"].empty() || references.ItemTypes.empty()))
            references.ItemTypes.push_back(element.Name);
        for (const TBatch& batch : MakeBatches(FState, element, references, outer)) {
            TExpander expander(FState, element, &batch);
            if (!ConditionHolds(expander))
                continue;
            if (ofItems)
                ApplyItemElement(FState, element, &batch);
            else {
                FState.Properties[element.Name] = expander.Expand(element.Text);
                FState.Written[element.Name] = element.Text;
            }
        }
    }
}

bool TTargetRunner::RunTask(const TExpander& task, const TBatch& batch) {
    CheckCancelled();
    bool continueOnError = ContinuesOnError(task);
    TTaskContext context(*this, task, continueOnError);
    bool succeeded = context.Execute(FindTask(task.Element().Name));
    CheckCancelled();

    for (const TElement& child : task.Element().Children) {
        if (child.Name != "Output")
            child.FailAsUnexpected();
        TExpander output(FState, child, &batch);
        if (!ConditionHolds(output))
            continue;
        if (auto items = context.FindOutput(child.Required("TaskParameter")))
            StoreOutput(FState, output, *items);
        else if (succeeded)
            child.Fail(Format("The task \"%s\" has no output \"%s\".", task.Element().Name, child["TaskParameter"]));
    }
    FState.Properties["MSBuildLastTaskResult"] = succeeded ? "true" : "false";
    return succeeded || continueOnError;
}

void TTargetRunner::CheckCancelled() const {
    if (Cancelled())
        throw EAbort();
}

void TTargetRunner::RunErrorTargets(const TElement& target) {
    for (const TElement& step : target.Children)
        if (TExpander expander(FState, step); step.Name == "OnError" && ConditionHolds(expander))
            Run(expander.ExpandNames(step.Required("ExecuteTargets")), step.Location);
}

}  // namespace msbuild
