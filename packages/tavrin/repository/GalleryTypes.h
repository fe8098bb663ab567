#pragma once

#include <QIcon>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/FlagSet.h"

namespace tavrin {

/// How the user asked for an item. With Internal it was the IDE that chose it.
enum class TBrowseOption { Copy, Inherit, Reference, Internal };
using TBrowseOptions = TFlagSet<TBrowseOption>;

enum class TGalleryItemOperation { CreatesProject, AddsToFolder, AddsToProject };
using TGalleryItemOperations = TFlagSet<TGalleryItemOperation>;

struct TGalleryIcon {
    QIcon Image;
    /// Where it came from, if that was a file.
    std::string FileName;
};

/// What the gallery shows of an item. One item takes it from another with `Assign`.
struct TGalleryItemInfo {
    std::string Name;
    /// For an item of the repository, its directory or template.
    std::string FileName;
    std::string Description, Author;
    TGalleryIcon Icon;
    /// In the image list of the view that shows it.
    int ImageIndex = 0;
    bool Enabled = true;
    std::string Designer = "Any";
    /// The identifier of its category.
    std::string Category;
    /// Empty for all.
    std::string Personality;
    std::string IDString;
    TGalleryItemOperations Operations;
};

/// An entry of the New Items gallery, whatever supplies it.
class TGalleryItem : public TGalleryItemInfo {
public:
    virtual ~TGalleryItem() = default;

    /// Whether items of its kind make sense just now, as with the active project.
    virtual bool IsItemVisible() const { return true; }

    virtual void Assign(const TGalleryItem& source) { TGalleryItemInfo::operator=(source); }

    virtual bool GetEnabled() const { return Enabled; }
    virtual std::string GetIDString() const { return IDString; }
    virtual std::string GetPersonality() const { return Personality; }
    /// NoTime when it has no file.
    virtual TTimeStamp GetFileDate() const = 0;
    virtual TBrowseOptions GetBrowseOptions() const { return {}; }
    virtual bool Valid() const { return true; }
    virtual bool GetProject() const { return Operations.Has(TGalleryItemOperation::CreatesProject); }
    void SetProject(bool value) { Operations.Set(TGalleryItemOperation::CreatesProject, value); }

    /// Runs it under its own personality, which stays the current one unless that fails.
    void DoSelect(TBrowseOption option);
    /// Items with one identifier share it.
    QIcon GetDisabledIcon() const;

protected:
    /// Does what the item is for.
    virtual void Selected(TBrowseOption option) = 0;
};

using TGalleryItems = std::vector<std::unique_ptr<TGalleryItem>>;

/// An item that is made from a template.
class TGalleryTemplate : public TGalleryItem {};

void DoneGalleryTypes();

}  // namespace tavrin
