#include "pellam/packages/designpackages/LibraryEditors.h"

#include <QIcon>
#include <optional>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Json.h"
#include "base/Paths.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "plugin-api/Creators.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/Experts.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "plugin-api/Wizards.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/services/packages/ExpertReg.h"

namespace pellam {
namespace {

/// Asks the design library in use; throws when none is.
std::string AskLibrary(std::string_view request) {
    auto* library = tavrin::LoadedFormDesigner();
    if (!library)
        throw EInvalidOperation("The design library that holds the package's code is not loaded");
    return library->AskDesignLibrary(request);
}

/// How the library names a designed component: "Form1.Gauge1", the root's name alone for the root. Empty for an
/// object that is no component.
std::string ReferenceOf(const Ref<IPersistentObject>& object) {
    const auto component = Supports<IDesignComponent>(object);
    if (!component)
        return {};
    if (component->IsRoot())
        return component->GetName();
    const auto designer = component->GetDesigner();
    const auto root = designer ? designer->GetRootComponent() : nullptr;
    return root ? root->GetName() + "." + component->GetName() : std::string();
}

TStrings Lines(std::string_view text) {
    TStrings lines = SplitLines(text);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

/// The commands that a component editor written in Pascal gives a component: asked of the design library, and run
/// there.
class TLibraryComponentEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;

    int GetVerbCount() override { return static_cast<int>(Verbs().size()); }
    std::string GetVerb(int index) override {
        const TStrings& verbs = Verbs();
        if (index < 0 || index >= static_cast<int>(verbs.size()))
            return TComponentEditor::GetVerb(index);
        return verbs[index];
    }
    void ExecuteVerb(int index) override {
        if (index < 0 || index >= GetVerbCount())
            return TComponentEditor::ExecuteVerb(index);
        GetComponent()->ExecuteLibraryVerb(index);
    }

private:
    /// Asked once: the menu asks for the count and every verb in a row.
    const TStrings& Verbs() {
        if (!FVerbs)
            FVerbs = GetComponent() ? GetComponent()->GetLibraryVerbs() : TStrings();
        return *FVerbs;
    }
    std::optional<TStrings> FVerbs;
};

/// A selection editor written in Pascal: its commands are asked of the library and run there.
class TLibrarySelectionEditorItem : public TSelectionEditor {
public:
    TLibrarySelectionEditorItem(Ref<IDesigner> designer, std::string editorClass)
        : TSelectionEditor(std::move(designer)), FEditorClass(std::move(editorClass)) {}

    int GetVerbCount() override { return static_cast<int>(Verbs().size()); }
    std::string GetVerb(int index) override {
        if (index < 0 || index >= GetVerbCount())
            return TSelectionEditor::GetVerb(index);
        return Verbs()[index];
    }
    void ExecuteVerb(int index, const TDesignSelection& selection) override {
        if (index < 0 || index >= GetVerbCount())
            return TSelectionEditor::ExecuteVerb(index, selection);
        std::string request = Concat({"SelectionEditor\nExecute\n", FEditorClass, "\n", std::to_string(index)});
        for (const auto& component : selection)
            if (std::string reference = ReferenceOf(component); !reference.empty())
                request += "\n" + reference;
        // The command may change the components, or make and delete some: a change of the designer, which reads the
        // form anew and can undo it.
        if (selection.empty())
            throw EInvalidOperation("A selection editor's command needs a selection");
        selection.front()->ChangeInLibrary(request);
    }
    void RequiresUnits(const TGetStrProc& proc) override {
        for (const auto& unit : Lines(AskLibrary(Concat({"SelectionEditor\nUnits\n", FEditorClass}))))
            proc(unit);
    }

private:
    /// Asked once: the menu asks for the count and every verb in a row.
    const TStrings& Verbs() {
        if (!FVerbs)
            FVerbs = Lines(AskLibrary(Concat({"SelectionEditor\nVerbs\n", FEditorClass})));
        return *FVerbs;
    }

    std::string FEditorClass;
    std::optional<TStrings> FVerbs;
};

/// The gallery's item of a wizard written in Pascal: a form wizard of the Pascal personality, on its page.
class TLibraryWizardItem : public IOTAFormWizard, public IOTARepositoryWizard80 {
public:
    TLibraryWizardItem(TLibraryWizard wizard, std::string_view packageFolder) : FWizard(std::move(wizard)) {
        if (!FWizard.Glyph.empty()) {
            const std::string file =
                IsAbsolutePath(FWizard.Glyph) ? FWizard.Glyph : IncludeTrailingPathDelimiter(packageFolder) + FWizard.Glyph;
            if (FileExists(file))
                FGlyph = QIcon(QString::fromStdString(file));
        }
    }

    std::string GetIDString() override { return FWizard.IDString; }
    std::string GetName() override { return FWizard.Name; }
    void Execute() override { AskLibrary(Concat({"PackageWizard\nExecute\n", FWizard.IDString})); }
    std::string GetAuthor() override { return FWizard.Author; }
    std::string GetComment() override { return FWizard.Comment; }
    std::string GetPage() override { return FWizard.Page; }
    const QIcon* GetGlyph() override { return FGlyph.isNull() ? nullptr : &FGlyph; }
    std::string GetDesigner() override { return "sfm"; }
    Ref<IOTAGalleryCategory> GetGalleryCategory() override { return nullptr; }
    std::string GetPersonality() override { return sSarvikPersonality; }

private:
    TLibraryWizard FWizard;
    QIcon FGlyph;
};

/// A new unit of the active project whose sections hold a wizard's texts; the IDE names it.
class TWizardUnitCreator : public IOTAModuleCreator {
public:
    TWizardUnitCreator(std::string interfaceText, std::string implementationText)
        : FInterface(std::move(interfaceText)), FImplementation(std::move(implementationText)) {}

    std::string GetCreatorType() override { return "Unit"; }
    Ref<IOTAModule> GetOwner() override {
        const auto modules = Service<IOTAModuleServices>();
        return modules ? Supports<IOTAModule>(modules->GetActiveProject()) : nullptr;
    }
    Ref<IOTAFile> NewImplSource(std::string_view unit, std::string_view, std::string_view) override {
        // Generated files end their lines with CR LF.
        const auto crlf = [](std::string_view text) {
            std::string result;
            for (const std::string& line : SplitLines(text))
                result += line + "\r\n";
            return result;
        };
        return New<TSourceFile>(Concat({"unit ", unit, ";\r\n\r\ninterface\r\n\r\n", crlf(FInterface),
                                        "\r\nimplementation\r\n\r\n", crlf(FImplementation), "\r\nend.\r\n"}));
    }

private:
    std::string FInterface, FImplementation;
};

/// A new unit of the active project with its form, whose root descends from the ancestor; the IDE names both.
class TWizardModuleCreator : public IOTAModuleCreator {
public:
    TWizardModuleCreator(std::string ancestorName, TOTANewModuleNames names)
        : FAncestorName(std::move(ancestorName)), FNames(std::move(names)) {}

    std::string GetCreatorType() override { return "Form"; }
    Ref<IOTAModule> GetOwner() override {
        const auto modules = Service<IOTAModuleServices>();
        return modules ? Supports<IOTAModule>(modules->GetActiveProject()) : nullptr;
    }
    std::string GetAncestorName() override { return FAncestorName; }
    std::string GetImplFileName() override { return FNames.FileName; }
    std::string GetFormName() override { return FNames.ClassName; }
    bool GetShowForm() override { return true; }

private:
    std::string FAncestorName;
    TOTANewModuleNames FNames;
};

/// "Wizard.CreateModule": the class that the new module's root descends from ("TGaugeModule").
std::string CreateWizardModule(const TStrings& args) {
    if (args.size() != 1 || !IsValidIdent(args.front()))
        throw EInvalidOperation("A new module needs the class it descends from");
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw EInvalidOperation("There is no IDE to make the module");
    const std::string& ancestor = args.front();
    std::string name = ancestor.size() > 1 && (ancestor[0] == 'T' || ancestor[0] == 't') ? ancestor.substr(1) : ancestor;
    // The root is named after its class: GaugeModule1, GaugeModule2, ...
    auto names = modules->GetNewModuleAndClassName("Unit", ".pas", name + "%d");
    modules->CreateModule(New<TWizardModuleCreator>(std::move(name), std::move(names)));
    return {};
}

/// "Wizard.CreateUnit": the interface text's length in bytes, then both texts, which run to the end;
/// "Wizard.CreateModule".
std::string ServeWizard(std::string_view operation, const TStrings& args) {
    if (operation == "CreateModule")
        return CreateWizardModule(args);
    if (operation != "CreateUnit")
        throw EInvalidOperation(Format("A wizard cannot ask the IDE for \"%s\"", operation));
    if (args.empty())
        throw EInvalidOperation("A new unit needs its texts");
    const std::string texts = Join(TStrings(args.begin() + 1, args.end()), "\n");
    const auto length = StrToIntDef(args.front(), -1);
    if (length < 0 || static_cast<size_t>(length) > texts.size())
        throw EInvalidOperation(Format("'%s' is not the length of a unit's interface", args.front()));
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw EInvalidOperation("There is no IDE to make the unit");
    modules->CreateModule(New<TWizardUnitCreator>(texts.substr(0, length), texts.substr(length)));
    return {};
}

int WizardRequests = 0;
TEventBase::THandlerId WizardRequestsUse = 0;
}  // namespace

void ReadLibraryRegistrations(const TJsonValue& unit, TLibraryRegistrations& into) {
    for (const auto& call : unit["calls"].Items()) {
        const std::string& kind = call["call"].Text();
        const std::string componentClass = call["classes"].Count() > 0 ? call["classes"].At(0).Text() : std::string();
        if (kind == "RegisterComponentEditor")
            into.ComponentEditors.emplace_back(componentClass, call["editor"].Text());
        else if (kind == "RegisterPropertyEditor")
            into.PropertyEditors.push_back(
                {call["type"].Text(), componentClass, call["property"].Text(), call["editor"].Text()});
        else if (kind == "RegisterSelectionEditor")
            into.SelectionEditors.push_back({componentClass, call["editor"].Text()});
        else if (kind == "RegisterCustomModule")
            into.CustomModules.push_back(
                {componentClass, call["editor"].Text(), call["unit"].Text(), call["visual"].AsBoolean()});
        else if (kind == "GroupDescendentsWith")
            into.ClassGroups.emplace_back(componentClass, call["group"].Text());
        else if (kind == "RegisterPackageWizard")
            into.Wizards.push_back({call["id"].Text(), call["name"].Text(), call["page"].Text(), call["author"].Text(),
                                    call["comment"].Text(), call["glyph"].Text()});
    }
}

Ref<IOTARepositoryWizard> MakeLibraryWizard(const TLibraryWizard& wizard, std::string_view packageFolder) {
    return New<TLibraryWizardItem>(wizard, packageFolder);
}

void RegisterLibraryItems(const TLibraryRegistrations& registrations, std::string_view packageFolder) {
    for (const auto& [componentClass, editorClass] : registrations.ComponentEditors)
        RegisterComponentEditor(
            componentClass,
            [](const Ref<IDesignComponent>& component, const Ref<IDesigner>& designer) -> Ref<IComponentEditor> {
                return New<TLibraryComponentEditor>(component, designer);
            },
            editorClass);
    for (const auto& editor : registrations.PropertyEditors)
        RegisterPropertyEditor(
            editor.PropertyType, editor.ComponentClass, editor.PropertyName,
            [editorClass = editor.EditorClass](const TPropertyEditorSite& site) -> Ref<IProperty> {
                // Only the designed components are the library's to ask; their parts are edited by kind.
                TStrings references;
                for (const auto& object : site.Objects) {
                    std::string reference = ReferenceOf(object);
                    if (reference.empty())
                        return nullptr;
                    references.push_back(std::move(reference));
                }
                if (references.empty())
                    return nullptr;
                // Rows are asked for while a form is designed, so the form designer is there.
                return tavrin::FormDesigner().NewLibraryPropertyEditor(site, std::move(references), editorClass);
            },
            editor.EditorClass);
    for (const auto& editor : registrations.SelectionEditors)
        RegisterSelectionEditor(
            editor.ComponentClass,
            [editorClass = editor.EditorClass](const Ref<IDesigner>& designer) -> Ref<ISelectionEditor> {
                return New<TLibrarySelectionEditorItem>(designer, editorClass);
            },
            editor.EditorClass);
    for (const auto& module : registrations.CustomModules)
        RegisterCustomModule(module.ComponentClass, module.Visual ? sCustomModule : sDataModuleCustomModule);
    for (const auto& [componentClass, groupClass] : registrations.ClassGroups)
        GroupDescendentsWith(componentClass, groupClass);
    for (const auto& wizard : registrations.Wizards) {
        // Its stand-in from the package cache, or the one of the library before, makes way.
        tavrin::UnregisterWizard(wizard.IDString);
        Guarded([&] { RegisterPackageWizard(MakeLibraryWizard(wizard, packageFolder)); });
    }
}

void InitLibraryEditors() {
    // The design library asks only once the form designer has loaded it.
    WizardRequestsUse = tavrin::WhenFormDesignerLoads([](designer::IFormDesignerLibrary& library) {
        WizardRequests = library.ServeDesignRequests("Wizard", ServeWizard);
    });
}

void DoneLibraryEditors() {
    tavrin::ForgetFormDesignerUse(std::exchange(WizardRequestsUse, 0));
    if (auto* library = tavrin::LoadedFormDesigner(); library && WizardRequests != 0)
        library->StopServingDesignRequests(std::exchange(WizardRequests, 0));
    ForgetAwaitedWizard();
}

}  // namespace pellam
