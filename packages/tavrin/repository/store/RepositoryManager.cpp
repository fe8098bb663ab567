/*
 * Holds the IDE's own repository and the add-on libraries, and loads and lists them together, the
 * repository first. The file names of the libraries are the keys of an ini section, which is read
 * only after EnableTemplateLibraries. InitRepositoryManager sets the two globals and
 * DoneRepositoryManager clears them; when the main form is destroyed in between, ReleaseReferences
 * drops the creators and has each library let go of its references.
 */
#include "tavrin/repository/store/RepositoryManager.h"

#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {
namespace {

constexpr char LibrariesSection[] = "Template Libraries";

bool TemplateLibrariesEnabled = false;

}  // namespace

Ref<TObjectRepositoryManager> GalleryManager;
Ref<TOrvoObjectRepository> ObjectRepository;

void TAddOnGalTemplateLibs::AddLibrary(Ref<TAddOnGalTemplateLib> lib) {
    // The newcomer replaces a library with the same IDString, so of two files with one identifier
    // the later in the list stays.
    std::erase_if(FRepositories, [&](const auto& old) { return old->Heading().IDString == lib->Heading().IDString; });
    FRepositories.push_back(std::move(lib));
}

void TAddOnGalTemplateLibs::SetFiles(const TStrings& fileNames) {
    // Set before any file is tried, so a failed one doesn't make LoadAll read the list again.
    FLoaded = true;
    FRepositories.clear();
    for (const auto& fileName : fileNames)
        Guarded([&] {
            const auto lib = New<TAddOnGalTemplateLib>(fileName, FCreators);
            lib->ValidateRepository();
            AddLibrary(lib);
        });
}

void TAddOnGalTemplateLibs::LoadAll() {
    if (!FLoaded)
        SetFiles(LoadLibraryList());
    for (const auto& lib : FRepositories)
        Guarded([&] { lib->LoadRepository(); });
}

bool TAddOnGalTemplateLibs::GetLoaded() const {
    // With no libraries this is true as soon as the list was set.
    return FLoaded && std::ranges::all_of(FRepositories, [](const auto& lib) { return lib->GetLoaded(); });
}

void TObjectRepositoryManager::LoadRepositories() {
    Guarded([&] { FOrvoObjectRepository->LoadRepository(); });
    FAddOnTemplateLibs.LoadAll();
}

TRepositoryItems TObjectRepositoryManager::GetAllItems() const {
    TRepositoryItems items = FOrvoObjectRepository->GetItems();
    for (const auto& lib : FAddOnTemplateLibs.Libraries())
        std::ranges::copy(lib->GetItems(), std::back_inserter(items));
    return items;
}

void TObjectRepositoryManager::ReleaseReferences() {
    FCreators->Clear();
    FOrvoObjectRepository->ReleaseReferences();
    for (const auto& lib : FAddOnTemplateLibs.Libraries())
        lib->ReleaseReferences();
}

// Belongs before the first LoadAll: that call would otherwise take an empty list as loaded, and
// later ones wouldn't read the section.
void EnableTemplateLibraries() {
    TemplateLibrariesEnabled = true;
}

bool HaveTemplateLibrariesSupport() {
    return TemplateLibrariesEnabled;
}

TStrings LoadLibraryList() {
    TStrings fileNames = TemplateLibrariesEnabled ? AppIniFile().ReadSection(LibrariesSection) : TStrings{};
    std::erase(fileNames, "");
    return fileNames;
}

void SaveLibraryList(const TStrings& fileNames) {
    // The file names are the keys, so without erasing the section first, libraries taken off the
    // list would stay in it.
    AppIniFile().EraseSection(LibrariesSection);
    for (const auto& fileName : fileNames)
        AppIniFile().WriteString(LibrariesSection, fileName, "(untitled)");
    AppIniFile().UpdateFileAside();
}

void InitRepositoryManager() {
    GalleryManager = New<TObjectRepositoryManager>();
    ObjectRepository = GalleryManager->GetObjectRepository();
    MainFormDestroyed().Add(GalleryManager.Get(), &TObjectRepositoryManager::ReleaseReferences);
}

void DoneRepositoryManager() {
    TemplateLibrariesEnabled = false;
    ObjectRepository = nullptr;
    GalleryManager = nullptr;
}

}  // namespace tavrin
