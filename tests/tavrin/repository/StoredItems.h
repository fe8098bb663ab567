#pragma once

#include "base/Format.h"
#include "tavrin/repository/store/RepositoryItem.h"
#include "tavrin/repository/store/RepositoryManager.h"

/// A kind of repository item, "Note", that has nothing but the basic data.
namespace tavrin {

struct TNoteTemplate : TGalleryTemplate {
    static inline std::string LastRun;

    TTimeStamp GetFileDate() const override { return NoTime; }
    TBrowseOptions GetBrowseOptions() const override { return {TBrowseOption::Copy, TBrowseOption::Reference}; }
    void Selected(TBrowseOption option) override {
        LastRun = (option == TBrowseOption::Copy ? "copy " : "use ") + IDString;
    }
};

struct TNoteItem : TBaseRespositoryItem {
    using TBaseRespositoryItem::TBaseRespositoryItem;

    std::string GetCreatorIDString() override { return "Note"; }
    bool GetCanDelete() override { return FIDString != "fixed"; }
    void LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override {
        FLoadedItem = std::make_unique<TNoteTemplate>();
        LoadBasicData(lib, node);
    }
    void SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) override {
        node->Clear();
        SaveBasicData(lib, node);
    }
    std::unique_ptr<TGalleryItem> CreateGalleryItem() override {
        auto item = std::make_unique<TNoteTemplate>();
        item->Assign(*FLoadedItem);
        return item;
    }
    bool Edit() override {
        FLoadedItem->Name += " (edited)";
        return true;
    }
};

struct TNoteCreator : IRepositoryCreator {
    std::string GetIDString() override { return "Note"; }
    Ref<IRepositoryItem> CreateRepositoryItem(std::string_view id) override { return New<TNoteItem>(id); }
};

/// Its name is its identifier.
inline std::string NoteXml(std::string_view id, std::string_view more = {}) {
    return Format(R"(<Item IDString="%0:s" CreatorIDString="Note"><Name Value="%0:s"/>%1:s</Item>)", id, more);
}

inline std::string RepositoryXml(std::string_view items) {
    return Format(
        R"(<LinteraObjectRepository Version="2"><Name Value="Mine"/><Items>%s</Items></LinteraObjectRepository>)",
        items);
}

}  // namespace tavrin
