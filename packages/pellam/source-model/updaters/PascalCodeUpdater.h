#pragma once

#include "pellam/source-model/managers/PascalCodeManager.h"
#include "plugin-api/ToDo.h"
#include "tavrin/projects/code/CodeUpdater.h"
#include "tavrin/projects/code/Updaters.h"

namespace pellam {

/// These throw an EModuleError unless Pascal allows the name. That of a module may be dotted.
void ValidateIdent(std::string_view name);
void ValidateModuleName(std::string_view name);

/// Lets a caller recognise a Pascal updater.
struct IPascalCodeUpdater : virtual IInterface {};

/// Edits one Pascal source, at the positions that its manager's last parse found. An operation that throws has
/// changed nothing and leaves nothing queued.
class TPascalCodeUpdater : public TCodeUpdater,
                           public IPascalCodeUpdater,
                           public virtual IModuleNameValidator,
                           public IToDoUpdater {
public:
    /// The manager is told that the text may have changed since it last read it, unless its module tells it of each
    /// change itself (`toldOfChanges`): then a parse that is current is read as it is.
    explicit TPascalCodeUpdater(Ref<TPascalCodeManager> codeManager, bool toldOfChanges = false);

    bool GetIsEditable() override { return true; }
    bool ShowSource() override { return true; }
    bool GetReadOnly() override { return TCodeUpdater::GetReadOnly(); }
    /// Also for the cached managers of the module.
    void Modified() override;
    bool SourceIsValid() override { return FCodeManager->SourceIsValid(); }
    void Validate() override { FCodeManager->Validate(); }
    void ModuleClosed() override;

    std::string GetModuleName() override { return FCodeManager->FindModuleName(); }
    std::string GetModuleTab() override { return GetModuleName(); }
    void SetModuleName(std::string_view name) override;
    void ValidateIdent(std::string_view name) override { pellam::ValidateIdent(name); }
    void ValidateFileIdent(std::string_view name) override { ValidateModuleName(name); }
    std::string GetAncestorClassName(std::string_view className) override;

    bool HasCompanionFile(std::string_view) override { return false; }
    std::string GetCompanionFileName(std::string_view) override { return {}; }
    std::string HasForm(std::span<const std::string> extensions) override { return FCodeManager->HasForm(extensions); }
    TStrings GetAdditionalFiles() override;

    TStrings GetUsedInterfaceUnits() override;
    TStrings GetUsedImplementationUnits() override;
    TStrings GetUsedPackages() override;
    bool Imports(std::string_view unitName) override;
    void ImportUnit(std::string_view unitName, bool toInterface) override;
    void EnsureUnitsUsed(const TStrings& unitNames) override;
    TStrings FilterUsedUnits(const TStrings& unitNames) override;

    bool CanAddTodo(std::string_view fileName) override;
    void AddText(int position, std::string_view text) override { UpdateText(position, position, text); }
    void DeleteText(int start, int end) override { UpdateText(start, end, {}); }
    void UpdateText(int start, int end, std::string_view text) override;
    std::string MakeComment(std::string_view text) override { return Concat({"{ ", text, " }"}); }
    void ParseItems(const std::function<void(std::string_view comment, int position)>& report) override;

    /// Queues one text in the place of another.
    void Replace(int start, int end, std::string_view text, tavrin::TAddType addType = tavrin::TAddType::Any);

protected:
    /// Queues what `queueEdits` adds and makes it in one pass, after which the source is parsed anew when needed.
    void Edit(const std::function<void()>& queueEdits, TCommitKind kind = TCommitKind::Permanent);
    /// Queues those of the units that the clause lacks.
    void DoEnsureUnitsUsed(const TStrings& unitNames, const TUsesClause& clause);

    const Ref<TPascalCodeManager> FCodeManager;
    const Ref<ISource> FSource;

private:
    void AddToClause(const TStrings& unitNames, const TUsesClause& clause);
};

}  // namespace pellam
