#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Interfaces.h"

inline namespace tessel {
struct IXMLNode;
}

/// What a library of templates and the kinds of its items know of each other. Main thread only.
namespace tavrin {

class TGalleryItem;
class TGalRepositoryNodeManagers;

struct ERepositoryError : Exception {
    using Exception::Exception;
};

/// The library that an item is read from or written to.
struct IGalTemplateLib : virtual IInterface {
    virtual const TGalRepositoryNodeManagers& GetNodeManagers() const = 0;
    /// False for the IDE's own repository.
    virtual bool IsAddOn() const = 0;
    /// The repository's file; the folder of an add-on library, with a trailing delimiter.
    virtual std::string GetPath() const = 0;
    /// The full name of a file or folder that the library names. It is looked for beside an add-on library, then in
    /// GalleryDir, then among the shipped templates. One that is nowhere is taken to be in the first of these.
    virtual std::string ResolvePath(std::string_view storedPath) const = 0;
};

/// A reusable project, form or file. Derive from TBaseRespositoryItem.
struct IRepositoryItem : virtual IInterface {
    virtual std::string GetIDString() = 0;
    virtual std::string GetCreatorIDString() = 0;
    virtual bool GetCanDelete() = 0;
    /// Whether its gallery items are wanted for the repository dialog, not for running.
    virtual bool GetRepositoryConfigureMode() = 0;
    virtual void SetRepositoryConfigureMode(bool value) = 0;
    virtual void LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) = 0;
    /// The element may still hold what was saved before.
    virtual void SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) = 0;
    /// Null when it has nothing to show.
    virtual std::unique_ptr<TGalleryItem> CreateGalleryItem() = 0;
    /// Lets the user edit it, and answers whether it changed.
    virtual bool Edit() = 0;
};

using TRepositoryItems = std::vector<Ref<IRepositoryItem>>;

/// Makes the items of one kind. Register it with GalleryManager.
struct IRepositoryCreator : virtual IInterface {
    virtual std::string GetIDString() = 0;
    /// An item that is yet to be loaded, or nothing.
    virtual Ref<IRepositoryItem> CreateRepositoryItem(std::string_view id) = 0;
    /// For what it keeps for a library as a whole. The element is emptied before saving.
    virtual void LoadCreatorData(const Ref<IXMLNode>&) {}
    virtual void SaveCreatorData(const Ref<IXMLNode>&) {}
};

}  // namespace tavrin
