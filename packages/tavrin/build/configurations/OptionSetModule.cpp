#include "tavrin/build/configurations/OptionSetModule.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/modules/ModuleCreator.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"
#include "tavrin/services/CompileEvents.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

/// What the editor holds, unsaved changes included. The module may be null.
std::string ModuleText(TSourceModule* module) {
    TEditBuffer* buffer = module ? module->GetMainSource() : nullptr;
    return buffer ? buffer->GetText() : "";
}

class TOptionSetModuleHandler : public IUpdater, public IOTAModuleNotifier {
public:
    explicit TOptionSetModuleHandler(TSourceModule& module) : FModule(&module) {
        if (const auto events = Service<ICompileEvents>())
            events->EvBeforeCompile.Add(this, &TOptionSetModuleHandler::BeforeCompile);
    }

    bool GetIsEditable() override { return false; }

    void Modified() override {
        FValidated = false;
        if (auto optionSet = OptionSet())
            optionSet->MarkModified();
    }

    void Validate() override {
        ProjectCreateFromXml(FModule->GetFileName(), {}, ModuleText(FModule.Get()));
        MSBuildValidateProject(*FModule);
        FValidated = true;
    }

    bool SourceIsValid() override {
        try {
            if (!FValidated)
                Validate();
        } catch (const std::exception&) {
            // The answer says so.
        }
        return FValidated;
    }

    void AfterSave() override {
        if (auto optionSet = OptionSet())
            optionSet->SetContents(ModuleText(FModule.Get()));
    }

    void Destroyed() override { FModule = nullptr; }

private:
    /// Looked up each time: after Save As the text is no longer that of the same option set.
    Ref<IOptionSet> OptionSet() const { return FModule ? FindOpenOptionSet(FModule->GetFileName()) : nullptr; }

    bool EnsureSaved() {
        if (!FModule->GetModified() && !FModule->IsUnnamed)
            return true;
        if (FModule->IsUnnamed &&
            !Confirm(Format("\"%s\" must be saved to disk in order to complete this operation.\r\nContinue?",
                            ExtractFileName(FModule->GetFileName()))))
            return false;
        return FModule->Save(false, true);
    }

    void BeforeCompile(const Ref<ICustomProject>& project, TCompileType compileType, bool& prevent) {
        const auto optionSet = OptionSet();
        const auto configurations = ConfigurationsOf(project);
        if (compileType != TCompileType::Normal || !optionSet || !configurations)
            return;
        const auto active = configurations->GetActiveConfiguration();
        if (!optionSet->IsReferencedBy(*project, active))
            return;
        try {
            Validate();
        } catch (const std::exception& error) {
            prevent |= !OfferToRemove(optionSet, active, error.what());
            return;
        }
        if (FModule->GetModified())
            configurations->MarkModifiedForRebuild();
        prevent |= !EnsureSaved();
    }

    static bool OfferToRemove(const Ref<IOptionSet>& optionSet, Ref<IBuildConfiguration> config,
                              std::string_view error) {
        const std::string question = Format(
            "Referenced option set \"%s\" contains errors. Remove all references and continue?\r\nError message: %s",
            optionSet->GetFilename(), error);
        if (MessageDlg(question, TMsgDlgType::Confirmation, Yes | No, 0, No) != Yes)
            return false;
        for (; config; config = config->GetParent())
            config->RemoveReference(optionSet, false);
        return true;
    }

    TWeak<TSourceModule> FModule;
    bool FValidated = false;
};

class TOptionSetGauntletHandler : public TModuleHandlerGauntletMember {
    void AttachHandler(TDocModule& module) override {
        if (auto* source = dynamic_cast<TSourceModule*>(&module);
            source && HasExtension(module.GetFileName(), OptionSetExt))
            module.GetModuleIntf()->AddModuleHandler(New<TOptionSetModuleHandler>(*source));
    }
};

const TModuleHandlerGauntletMember* GauntletHandler = nullptr;

}  // namespace

void InitOptionSetModule() {
    auto handler = std::make_unique<TOptionSetGauntletHandler>();
    GauntletHandler = handler.get();
    ModuleHandlerGauntlet.Add(std::move(handler), 1000);
}

void DoneOptionSetModule() {
    ModuleHandlerGauntlet.Remove(std::exchange(GauntletHandler, nullptr));
}

}  // namespace tavrin
