#pragma once

#include <functional>

#include "tavrin/repository/store/RepositoryIntf.h"

/// Putting what is open into the object repository. Main thread only.
namespace tavrin {

/// Offered by a project that adds itself in a way of its own.
struct IGalleryAddProjectToRepository : virtual IInterface {
    virtual void AddProjectToRepository() = 0;
};

/// Runs the work while the repository is locked and up to date; or says who has the lock, and does not.
void WithRepositoryLocked(const std::function<void()>& work);
/// Stores the item in the place of any with its identifier. When that fails, the repository is as it was.
void StoreRepositoryItem(Ref<IRepositoryItem> item);
/// Whether an entry of any library has that FileName.
bool ItemInRepository(std::string_view fileName);

/// Project > Add to Repository, for the active project.
void SaveProjectTemplate();
void DefaultAddProjectToRepository();

/// Registers the kinds of template, and the handler of the editor's "Add to Repository".
void InitTemplates();
void DoneTemplates();

}  // namespace tavrin
