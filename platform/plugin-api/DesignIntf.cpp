/*
 * Keeps the process-wide state of the form designer and answers lookups in class descriptions. The
 * installed designers, their loader, the read questions, the dialogs and the notification list
 * each live in a function-local static, reached through an accessor that returns a reference, so
 * setters assign through it. Designers() may run the loader, which is expected to call
 * InstallDesigners(); LoadedDesigners() and what builds on it, down to ActiveRoot(), never trigger
 * a load. Nothing here takes a lock around this state, which relies on the main-thread rule.
 */
#include "plugin-api/DesignIntf.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/NotifierList.h"
#include "plugin-api/EventInfo.h"

inline namespace dravel {

std::string IDesignComponent::ChangeInLibrary(std::string_view) {
    throw EInvalidOperation(Format("%s is not designed in the design library", GetName()));
}

namespace {

Ref<IComponentDesigners>& InstalledDesigners() {
    static Ref<IComponentDesigners> designers;
    return designers;
}

Ref<IFormReadQuestions>& InstalledQuestions() {
    static Ref<IFormReadQuestions> questions;
    return questions;
}

TNotifierList<IDesignNotification>& Notifications() {
    static TNotifierList<IDesignNotification> notifications;
    return notifications;
}

// Takes one path segment per call: "Font.Size" splits at 4, matches "Font" here and then looks for
// "Size" in that property's own Properties. The first property with a matching name decides, with
// no search of later ones if the rest of the path fails. The result points into the vector passed
// in, so it is valid only while that vector is unchanged.
const TPropertyDescription* FindIn(const std::vector<TPropertyDescription>& properties, std::string_view path) {
    const auto dot = path.find('.');
    const auto name = path.substr(0, dot);
    for (const auto& property : properties)
        if (SameText(property.Name, name))
            return dot == std::string_view::npos ? &property : FindIn(property.Properties, path.substr(dot + 1));
    return nullptr;
}

class TEventOfProperty : public IEventInfo {
public:
    // Copies the description, so the event info stays usable after the class description it came
    // from is replaced.
    explicit TEventOfProperty(const TPropertyDescription& event) : FEvent(event) {}

    TMethodKind GetMethodKind() override {
        return FEvent.ResultType.empty() ? TMethodKind::Procedure : TMethodKind::Function;
    }
    int GetParamCount() override { return static_cast<int>(FEvent.Params.size()); }
    // A negative index turns into a huge size_t, so at() throws std::out_of_range for it just as
    // for one past the end.
    std::string GetParamName(int index) override { return FEvent.Params.at(size_t(index)).Name; }
    std::string GetParamType(int index) override { return FEvent.Params.at(size_t(index)).TypeName; }
    TParamFlags GetParamFlags(int index) override {
        const auto& modifier = FEvent.Params.at(size_t(index)).Modifier;
        if (SameText(modifier, "var"))
            return TParamFlag::Var;
        if (SameText(modifier, "out"))
            return TParamFlag::Out;
        if (SameText(modifier, "const"))
            return TParamFlag::Const;
        return {};
    }
    std::string GetResultType() override { return FEvent.ResultType; }

private:
    TPropertyDescription FEvent;
};

}  // namespace

Ref<IEventInfo> EventInfoOf(const TPropertyDescription& event) { return New<TEventOfProperty>(event); }

// Looks only at this class's own list, which therefore has to include inherited interfaces.
bool TClassDescription::Implements(const TGuid& interface) const {
    return std::ranges::find(Interfaces, interface) != Interfaces.end();
}

// A class counts as inheriting from itself. Ancestors is searched flat, so it must name the whole
// chain, not just the parent.
bool TClassDescription::InheritsFrom(std::string_view className) const {
    if (SameText(Name, className))
        return true;
    for (const auto& ancestor : Ancestors)
        if (SameText(ancestor, className))
            return true;
    return false;
}

const TPropertyDescription* TClassDescription::FindProperty(std::string_view dottedPath) const {
    return FindIn(Properties, dottedPath);
}

// Goes with the default CanReparent, which answers false; a designer that overrides one needs to
// override both.
void IDesigner::Reparent(const TDesignSelection& /*controls*/, const Ref<IDesignComponent>& /*parent*/) {
    throw Exception("This designer cannot move controls to another parent");
}

namespace {

TDesignersLoader& InstalledLoader() {
    static TDesignersLoader loader;
    return loader;
}

}  // namespace

// Load is emptied before it is called, so a nested Designers() call during loading gets what is
// installed so far, possibly null, instead of starting the loader again.
Ref<IComponentDesigners> Designers() {
    // The loader runs once: a designer that failed to load is not asked for again and again.
    if (!InstalledDesigners())
        if (auto load = std::exchange(InstalledLoader().Load, nullptr))
            load();
    return InstalledDesigners();
}

Ref<IComponentDesigners> LoadedDesigners() {
    return InstalledDesigners();
}

void InstallDesigners(Ref<IComponentDesigners> designers) {
    InstalledDesigners() = std::move(designers);
}

void SetDesignersLoader(TDesignersLoader loader) {
    InstalledLoader() = std::move(loader);
}

TStrings DesignerExtensions() {
    if (const auto designers = LoadedDesigners())
        return designers->GetExtensions();
    // Once the loader has been used up without installing designers, its extensions are no longer
    // reported.
    return InstalledLoader().Load ? InstalledLoader().Extensions : TStrings();
}

void SetFormReadQuestions(Ref<IFormReadQuestions> questions) {
    InstalledQuestions() = std::move(questions);
}

Ref<IFormReadQuestions> FormReadQuestions() {
    return InstalledQuestions();
}

namespace {

Ref<IDesignerDialogs>& InstalledDialogs() {
    static Ref<IDesignerDialogs> dialogs;
    return dialogs;
}

}  // namespace

void SetDesignerDialogs(Ref<IDesignerDialogs> dialogs) { InstalledDialogs() = std::move(dialogs); }

Ref<IDesignerDialogs> DesignerDialogs() { return InstalledDialogs(); }

Ref<IDesigner> ActiveDesigner() {
    const auto designers = LoadedDesigners();
    return designers ? designers->GetActiveDesigner() : nullptr;
}

Ref<IRoot> ActiveRoot() {
    const auto designer = ActiveDesigner();
    return designer ? designer->GetRoot() : nullptr;
}

int RegisterDesignNotification(const Ref<IDesignNotification>& notification) {
    return Notifications().Add(notification);
}

void UnregisterDesignNotification(int index) { Notifications().Remove(index); }

// The caller gets its own vector, so a listener may register or unregister during a round without
// upsetting the loop; one removed midway is still in that round's list.
std::vector<Ref<IDesignNotification>> DesignNotifications() { return Notifications().Items(); }

}  // namespace dravel
