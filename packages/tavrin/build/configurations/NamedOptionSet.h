#pragma once

#include <functional>

#include "tavrin/build/configurations/BuildConfiguration.h"

namespace tavrin {

inline constexpr char OptionSetExt[] = ".optset";

/// A personality trait.
struct IOptionSetTrait : virtual IInterface {
    virtual Ref<IOptionSet> CreateOptionSet(std::string_view fileName, bool loadIfExists) = 0;
};

class TNamedOptionSet : public TBuildConfiguration, public virtual IOptionSet, public virtual IEditConfiguration {
public:
    /// Throws EProjectFileException when the file cannot be read. The personality is for a new one.
    TNamedOptionSet(std::string_view fileName, std::string_view personality, bool loadIfExists);

    std::string GetFilename() override { return FName; }
    std::string Key() override { return FName; }
    void SetName(std::string_view fileName) override { FName = fileName; }
    std::string GetGroupCondition() override { return {}; }
    std::string RelativeFilename(ICustomProject& project) override;
    std::string GetImportCondition(ICustomProject& project, const Ref<IBuildConfiguration>& config) override;
    bool IsReferencedBy(ICustomProject& project, const Ref<IBuildConfiguration>& config = {}) override;

    std::string GetPersonality() override { return FPersonality; }
    void SetPersonality(std::string_view personality) override { FPersonality = personality; }
    std::string GetPersonalityVersion() override;
    void SetPersonalityVersion(std::string_view version) override;

    void SetContents(std::string_view xml) override;
    bool IsValid() override { return FProjectFile != nullptr; }
    std::string IfNotValidWhy() override { return FIfNotValidWhy; }
    void SaveToFile() override;
    /// Also writes the document to the option set's file.
    void Save(IMSProjectFile& projectFile) override;

    /// Runs the project options dialog on the option set alone; defined with the dialog, in option-dialog.
    void EditConfiguration(const Ref<IBuildConfiguration>&) override;
    /// Saves what `edit` changes if it answers true, and otherwise takes it all back.
    void Edit(const std::function<bool()>& edit);

protected:
    bool IsOptionSet() const override { return true; }

private:
    void MarkProjectsModified();

    Ref<IMSProjectFile> FProjectFile;
    std::string FIfNotValidWhy;
    std::string FPersonality;
};

/// For file dialogs.
std::string OptionsetFilter();

/// Asks for the personality unless it is a known one. Null when the user cancels, or it has no option sets.
Ref<IOptionSet> NewOptionSet(std::string_view personality, std::string_view fileName, bool loadIfExists);
/// A file has one option set, for as long as anybody holds it. With `prompt` the user chooses the file, starting in the
/// folder of the one given. Null when they cancel, or it must exist and does not. Throws EProjectFileException.
Ref<IOptionSet> OpenNamedOptionSet(std::string_view fileName, bool prompt, bool mustExist, std::string_view title = {});
/// The file's option set if somebody holds it.
Ref<IOptionSet> FindOpenOptionSet(std::string_view fileName);
/// Save As: does nothing without `prompt`. Answers whether it saved.
bool SaveNamedOptionSet(const Ref<IOptionSet>& optionSet, bool prompt, std::string_view title = {});
/// Asks for a file, and saves the configuration's own values there.
bool SaveConfigurationToOptionSet(IBuildConfiguration& config, std::string_view personality);

}  // namespace tavrin
