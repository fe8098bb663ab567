#pragma once

#include "base/Text.h"
#include "tavrin/repository/store/TemplateLibs.h"

namespace tavrin {

/// The libraries that the user added. No two have one identifier.
class TAddOnGalTemplateLibs {
public:
    explicit TAddOnGalTemplateLibs(Ref<TRepositoryCreators> creators) : FCreators(std::move(creators)) {}

    /// Replaces the one with the same identifier.
    void AddLibrary(Ref<TAddOnGalTemplateLib> lib);
    /// Replaces all. A file that is no library is reported and left out.
    void SetFiles(const TStrings& fileNames);
    /// The first call takes the files from the settings. A library that cannot be read is reported.
    void LoadAll();
    bool GetLoaded() const;
    const std::vector<Ref<TAddOnGalTemplateLib>>& Libraries() const { return FRepositories; }

private:
    Ref<TRepositoryCreators> FCreators;
    bool FLoaded = false;
    std::vector<Ref<TAddOnGalTemplateLib>> FRepositories;
};

/// Holds the creators, the IDE's own repository and the add-on libraries. It reads nothing until it is asked to.
class TObjectRepositoryManager : public virtual TObject {
public:
    /// Answers the index for unregistering.
    int RegisterCreator(Ref<IRepositoryCreator> creator) { return FCreators->Register(std::move(creator)); }
    void UnregisterCreator(int index) { FCreators->Unregister(index); }
    const TNotifierList<IRepositoryCreator>& GetCreators() const { return FCreators->All(); }
    Ref<IRepositoryCreator> FindCreator(std::string_view id) const { return FCreators->Find(id); }
    /// For a library that the manager does not hold.
    const Ref<TRepositoryCreators>& Creators() const { return FCreators; }

    /// One that cannot be read is reported, and the others still load.
    void LoadRepositories();
    bool GetLoaded() const { return FOrvoObjectRepository->GetLoaded() && FAddOnTemplateLibs.GetLoaded(); }
    /// Those of the repository, then those of each add-on library.
    TRepositoryItems GetAllItems() const;

    const Ref<TOrvoObjectRepository>& GetObjectRepository() const { return FOrvoObjectRepository; }
    TAddOnGalTemplateLibs& GetAddOnTemplateLibs() { return FAddOnTemplateLibs; }

    /// Lets go of all that belongs to other packages, before those end.
    void ReleaseReferences();

private:
    Ref<TRepositoryCreators> FCreators = New<TRepositoryCreators>();
    Ref<TOrvoObjectRepository> FOrvoObjectRepository = New<TOrvoObjectRepository>(FCreators);
    TAddOnGalTemplateLibs FAddOnTemplateLibs{FCreators};
};

extern Ref<TObjectRepositoryManager> GalleryManager;
extern Ref<TOrvoObjectRepository> ObjectRepository;

/// The host's to call. Until then the list in the settings reads as empty.
void EnableTemplateLibraries();
bool HaveTemplateLibrariesSupport();

/// The files of the add-on libraries as the user named them, kept in the settings.
TStrings LoadLibraryList();
void SaveLibraryList(const TStrings& fileNames);

void InitRepositoryManager();
void DoneRepositoryManager();

}  // namespace tavrin
