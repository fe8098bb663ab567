/*
 * Keeps a form in memory and reports changes to the unit's module. A TFakeFormDesigner makes a
 * root bound to the module, the root creates its first component and its designer, and the
 * designer looks components up in the root's own list. Drop and SetName change that list first and
 * call the module afterwards. Save writes one line for each component to the form's file.
 */
#include "FakeDesigner.h"

#include "base/Errors.h"
#include "base/Files.h"
#include "base/StringList.h"
#include "plugin-api/Creators.h"

namespace pellam::test {
namespace {

const std::vector<TPropertyDescription>& ComponentProperties() {
    // Built on the first call and kept, so the reference handed out stays valid for all
    // components.
    static const std::vector<TPropertyDescription> properties = {
        {.Name = "Name", .Kind = TPropertyKind::String, .TypeName = "TComponentName"},
        {.Name = "Caption", .Kind = TPropertyKind::String, .TypeName = "TCaption"},
        {.Name = "OnClick",
         .Kind = TPropertyKind::Method,
         .TypeName = "TNotifyEvent",
         .Params = {{.Name = "Sender", .TypeName = "TObject"}}},
    };
    return properties;
}

}  // namespace

const std::vector<TPropertyDescription>& TFakeComponent::GetProperties() {
    return ComponentProperties();
}

std::string TFakeComponent::GetPropValue(std::string_view path) {
    if (SameText(path, "Name"))
        return FName;
    // Other paths must match a key exactly, since the map compares them as they are; only Name
    // goes through SameText.
    const auto found = Values.find(path);
    return found == Values.end() ? "" : found->second;
}

void TFakeComponent::SetPropValue(std::string_view path, std::string_view value) {
    if (SameText(path, "Name"))
        FName = value;
    else
        Values[std::string(path)] = value;
}

Ref<IRoot> TFakeDesigner::GetRoot() {
    return FRoot.Get();
}

Ref<IDesignComponent> TFakeDesigner::GetRootComponent() {
    return FRoot->Components.front();
}

std::vector<Ref<IDesignComponent>> TFakeDesigner::GetComponents() {
    return {FRoot->Components.begin(), FRoot->Components.end()};
}

Ref<IDesignComponent> TFakeDesigner::FindComponent(std::string_view name) {
    for (const auto& component : FRoot->Components)
        if (SameText(component->GetName(), name))
            return component;
    return {};
}

TFakeRoot::TFakeRoot(Ref<IDesignerModule> module, std::string fileName, std::string name)
    : FModule(module.Get()), FFileName(std::move(fileName)), FDesigner(New<TFakeDesigner>(*this)) {
    // The form itself goes in first. GetName, SetName and GetRootComponent take front() without a
    // check, so the list must not become empty.
    Components.push_back(New<TFakeComponent>(std::move(name), "TForm", true));
}

Ref<TFakeComponent> TFakeRoot::Drop(std::string name, std::string className) {
    auto component = New<TFakeComponent>(name, className, false);
    // The component is listed before the module is told, so a module that looks it up during the
    // calls below finds it.
    Components.push_back(component);
    // The empty old name reports the new component as a rename from nothing.
    FModule->RenameComponent("", name, className);
    FModule->RootModified();
    return component;
}

void TFakeRoot::SetName(std::string_view name) {
    // Copied before the change, as GetName reads the first component and would give the new name
    // afterwards.
    const std::string old = GetName();
    Components.front()->SetPropValue("Name", name);
    FModule->RenameRoot(old, name);
}

// A form with a dropped button and no handlers gives "Form1 TForm \nButton1 TButton ", with the
// last space kept where OnClick is unset.
std::string TFakeRoot::GetStream(bool) {
    TStrings lines;
    for (const auto& component : Components)
        lines.push_back(
            Concat({component->GetName(), " ", component->GetClassName(), " ", component->GetPropValue("OnClick")}));
    return Join(lines, "\n");
}

void TFakeRoot::Save() {
    WriteFile(FFileName, GetStream(false));
}

Ref<IRoot> TFakeFormDesigner::CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                                         const Ref<IOTACreator>& creator) {
    ++Creates;
    // A creator without this interface has no form name to give, so the root is called Form1.
    const auto named = Supports<IOTAModuleCreator>(creator);
    return LastRoot = New<TFakeRoot>(module, std::string(fileName), named ? named->GetFormName() : "Form1");
}

Ref<IRoot> TFakeFormDesigner::LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                                       std::string_view) {
    // Counted before the throw, so failed loads count too, while LastRoot keeps the root of an
    // earlier call.
    ++Loads;
    if (!LoadError.empty())
        throw Exception(LoadError);
    TStringList lines;
    lines.SetText(ReadFile(fileName));
    LastRoot = New<TFakeRoot>(module, std::string(fileName), lines.Count() ? lines[0] : "Form1");
    return LastRoot;
}

Ref<IComponentDesigner> TFakeDesigners::Find(std::string_view extension) {
    // ".sfm" and "sfm" find the same designer; where two share an extension, the first registered
    // wins.
    if (extension.starts_with('.'))
        extension.remove_prefix(1);
    for (const auto& designer : FDesigners)
        if (SameText(designer->GetFormExtension(), extension))
            return designer;
    return {};
}

TStrings TFakeDesigners::GetExtensions() {
    TStrings extensions;
    for (const auto& designer : FDesigners)
        extensions.push_back(designer->GetFormExtension());
    return extensions;
}

}  // namespace pellam::test
