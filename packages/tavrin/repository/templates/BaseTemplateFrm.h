#pragma once

#include "tavrin/repository/GalleryTypes.h"
#include "ui/Forms.h"

inline namespace kiriv {
class TVirtualTree;
}

namespace tavrin {

/// "Add to Repository": asks for the title, description, author, icon and category of an entry. It stores nothing.
class TBaseTemplateForm : public TDialog {
public:
    explicit TBaseTemplateForm(std::string_view caption = "Add to Repository", int helpContext = 0);

    /// These two concern just the five things that it asks for.
    void LoadFrom(const TGalleryItemInfo& item);
    void StoreIn(TGalleryItemInfo& item) const;

    /// Empty when none is selected.
    std::string GetCurrentCategory() const;
    void SetCurrentCategory(std::string_view id);
    /// The user answered No to one of the questions that OK asked.
    bool Declined() const { return FDeclined; }

protected:
    /// A question that OK asks before it goes on: whether the user answered Yes. Cancel keeps the dialog open.
    bool Agrees(std::string_view question);

private:
    void LoadCategories();
    void NewCategory();
    void BrowseIcon();
    void SetIcon(TGalleryIcon icon);

    TVirtualTree* FCategories;
    QLineEdit* FTitle = Edit("edTitle");
    QLineEdit* FDescription = Edit("meDesc");
    QLineEdit* FAuthor = Edit("edAuthor");
    QLabel* FImage = Label("Image");
    TGalleryIcon FIcon;
    bool FDeclined = false;
};

/// "Edit Object Info". Answers whether the user confirmed; only then is the item changed.
bool EditRepositoryItem(TGalleryItem* item);

}  // namespace tavrin
