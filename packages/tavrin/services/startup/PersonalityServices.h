#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Event.h"
#include "plugin-api/Personalities.h"

namespace tavrin {

/// A personality trait: which names count as its files although they have none of its extensions.
struct ICheckExtensionlessPathTrait : virtual IInterface {
    virtual bool CheckExtensionlessPath(std::string_view fileName) = 0;
};

/// The personality of the open project that has an entry for the file. The project groups answer it while they are
/// there; it is asked on the main thread only, since other threads cannot ask projects.
using TProjectPersonalityOf = std::function<std::optional<std::string>(std::string_view fileName)>;
void SetProjectPersonalityOf(TProjectPersonalityOf answer);

/// What the personality services tell, heard through `Service<IPersonalityChanges>()` while they exist.
struct IPersonalityChanges : virtual IInterface {
    /// The current personality has changed.
    TEvent<> EvPersonalityChanged;
};

/// The registry behind IOTAPersonalityServices. Its tables hold a handful of entries each, so they are searched as
/// they are, under one lock, and nothing is cached that a removal could leave dangling.
class TPersonalityServices : public IOTAPersonalityServices, public IPersonalityChanges {
public:
    TStrings GetPersonalities() override;
    int AddPersonality(std::string_view personality) override;
    void RemovePersonality(std::string_view personality) override;
    bool IsRegistered(std::string_view personality) override;
    bool PersonalityExists(std::string_view personality) override;
    int GetPersonalityIndex(std::string_view personality) override;

    std::string GetCurrentPersonality() override;
    void SetCurrentPersonality(std::string_view personality) override;
    bool SelectPersonality(TInterfaceId trait) override;

    void AddPersonalityTrait(std::string_view personality, TInterfaceId id, Ref<IInterface> trait) override;
    void RemovePersonalityTrait(std::string_view personality, TInterfaceId id) override;
    Ref<IInterface> GetTrait(std::string_view personality, TInterfaceId id) override;
    Ref<IInterface> FindTrait(std::string_view personality, TInterfaceId id) override;

    int AddFileType(std::string_view personality, std::string_view fileType) override;
    void RemoveFileType(std::string_view personality, std::string_view fileType) override;
    void AddFileExtensions(std::string_view personality, std::string_view fileType,
                           std::string_view extensions) override;
    void RemoveFileExtensions(std::string_view personality, std::string_view fileType,
                              std::string_view extensions) override;

    void AddFileTrait(std::string_view personality, std::string_view fileType, TInterfaceId id,
                      Ref<IInterface> trait) override;
    void RemoveFileTrait(std::string_view personality, std::string_view fileType, TInterfaceId id) override;
    Ref<IInterface> GetFileTrait(std::string_view personality, std::string_view fileName, TInterfaceId id,
                                 TUseDefault useDefault) override;
    bool SupportsFileTrait(std::string_view personality, std::string_view fileName, TInterfaceId id,
                           TUseDefault useDefault) override;

    std::string GetFilePersonality(std::string_view fileName) override;
    Ref<IInterface> FindFileTrait(std::string_view fileName, TInterfaceId id) override;

private:
    class TTraitTable {
    public:
        void Add(TInterfaceId id, Ref<IInterface> trait);
        /// Answers the trait, so that it can be let go outside the lock.
        Ref<IInterface> Remove(TInterfaceId id);
        Ref<IInterface> Find(TInterfaceId id) const;

    private:
        std::vector<std::pair<TInterfaceId, Ref<IInterface>>> FTraits;
    };

    struct TFileTraits {
        std::string Name;
        /// Without their dots. No other file type of the personality has any of them.
        TStrings Extensions;
        TTraitTable Traits;
    };

    struct TTraitLists {
        TFileTraits* TypeOfExtension(std::string_view extension);

        std::string Name;
        TTraitTable Traits;
        std::vector<TFileTraits> FileTypes;
    };

    TTraitLists& Checked(std::string_view personality);
    Ref<IInterface> TraitByExtension(std::string_view personality, std::string_view fileName, TInterfaceId id);
    Ref<IInterface> TraitOfFile(std::string_view personality, std::string_view fileName, TInterfaceId id);

    std::recursive_mutex FMutex;
    std::vector<TTraitLists> FPersonalities;
    std::string FCurrentPersonality;
};

}  // namespace tavrin
