#pragma once

#include <functional>

#include "plugin-api/Gallery.h"
#include "tavrin/repository/GalleryTypes.h"

/// The gallery items that packages register by class:
///     RegisterNewHandler(category, "Unit", "new-unit", "Sarvik.Unit", ItemClass<TNewUnitItem>, AddsToProject);
namespace tavrin {

/// The base of the form templates that personalities supply.
class TFormTemplate : public TGalleryTemplate {};

class TNewTemplate : public TGalleryTemplate {
public:
    TTimeStamp GetFileDate() const override { return NoTime; }

protected:
    void Selected(TBrowseOption) override {}
};

/// One that comes with the IDE.
class TNewQuorvelTemplate : public TNewTemplate {
public:
    TNewQuorvelTemplate() { Author = "Olvanta"; }
};

/// Starts a project group.
class TNewWorkspaceItem : public TNewQuorvelTemplate {
protected:
    void Selected(TBrowseOption option) override;
};

class TNewProjectItem : public TNewQuorvelTemplate {
public:
    void Assign(const TGalleryItem& source) override;
    /// Where new projects go.
    std::string GetApplicationDir() const;
    /// ProjectName, in that folder unless it names one; without it, the next free default name.
    virtual std::string GetProjectFileName();

    std::string ProjectName;
};

using TNewTemplateClass = std::function<std::unique_ptr<TNewTemplate>()>;

template <class T>
std::unique_ptr<TNewTemplate> ItemClass() {
    return std::make_unique<T>();
}

/// The icon is a name for ThemeIcon. An identifier that is registered already keeps its place, with the new values.
/// The description is what New Items shows below the list for the item.
void RegisterNewHandler(const Ref<IOTAGalleryCategory>& category, std::string_view name, std::string_view icon,
                        std::string_view id, TNewTemplateClass itemClass, TGalleryItemOperations operations = {},
                        std::string_view description = {});

/// Appends a fresh item of each: with `all`, even of those that make no sense just now.
void LoadNewItems(TGalleryItems& items, bool all = false);

/// Registers the category "Other Files", with the project group and the text file.
void InitNewItems();
void DoneNewItems();

}  // namespace tavrin
