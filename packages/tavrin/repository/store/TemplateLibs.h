#pragma once

#include <set>

#include "base/DateTime.h"
#include "tavrin/repository/store/EditLock.h"
#include "tavrin/repository/store/NodeManagers.h"
#include "tavrin/repository/store/RepositoryCreators.h"
#include "tavrin/repository/store/RepositoryIntf.h"

namespace tavrin {

inline constexpr char TemplateLibExt[] = ".orvotemplatelib";

/// One XML file of repository items. It lists those whose creator and personality are installed.
class TGalTemplateLib : public IGalTemplateLib {
public:
    /// Those read and write the items, and keep what they have for the library as a whole.
    explicit TGalTemplateLib(Ref<TRepositoryCreators> creators) : FCreators(std::move(creators)) {}

    /// Reads the file, unless it is unchanged since it was read. A missing file is an empty library. When it throws,
    /// the library is empty and not loaded.
    void LoadRepository();
    bool GetLoaded() const { return FLoaded; }
    const TGalTemplateLibHeading& Heading() const { return FHeading; }
    const TRepositoryItems& GetItems() const { return FItems; }
    /// Lets go of the items, with any changes to them. The next load reads the file again.
    virtual void ReleaseReferences();

    std::string ResolvePath(std::string_view storedPath) const override;

protected:
    virtual std::string GetRepositoryFileName() const = 0;
    virtual std::string QualifyIDString(const std::string& id) const { return id; }

    /// Throws unless it is a library of this dialect.
    Ref<IXMLDocument> OpenDocument() const;
    TGalRepositoryNodeManager RootOf(IXMLDocument& document) const;

    const Ref<TRepositoryCreators> FCreators;
    TGalTemplateLibHeading FHeading;
    TRepositoryItems FItems;

private:
    void AddRepositoryItemFromNode(const TGalRepositoryItemNodeManager& stored);

    bool FLoaded = false;
    TTimeStamp FFileAge = NoTime;
};

/// The IDE's own library, which can be changed: lock, load, change, save, unlock.
class TOrvoObjectRepository : public TGalTemplateLib {
public:
    using TGalTemplateLib::TGalTemplateLib;

    /// False while another IDE edits it.
    bool LockRepository();
    /// Does nothing unless this IDE has the lock.
    void UnlockRepository() { FLock.Release(); }
    std::string GetLockOwner() const { return FLock.Owner(); }

    /// These two load it if need be.
    void AddItem(Ref<IRepositoryItem> item);
    void RemoveItem(const std::string& id);
    /// Items of the file that were not loaded stay in it. A file that cannot be read is never written.
    void SaveRepository();
    void ReleaseReferences() override;

    const TGalRepositoryNodeManagers& GetNodeManagers() const override { return OrvoRepositoryNodeManagers; }
    bool IsAddOn() const override { return false; }
    std::string GetPath() const override { return GetRepositoryFileName(); }

private:
    std::string GetRepositoryFileName() const override;
    void EnsureLoaded();

    mutable std::string FRepositoryFileName;
    TEditLock FLock;
    /// Removed since the last load or save.
    std::set<std::string> FDeleteList;
};

/// A library that the user added. It is only read.
class TAddOnGalTemplateLib : public TGalTemplateLib {
public:
    /// The name may hold macros.
    TAddOnGalTemplateLib(std::string_view fileName, Ref<TRepositoryCreators> creators);

    void LoadRepositoryHeading();
    /// Reads the heading, and throws unless the file exists and has an identifier.
    void ValidateRepository();

    const TGalRepositoryNodeManagers& GetNodeManagers() const override;
    bool IsAddOn() const override { return true; }
    std::string GetPath() const override;

private:
    std::string GetRepositoryFileName() const override { return FFileName; }
    std::string QualifyIDString(const std::string& id) const override;

    std::string FFileName;
};

}  // namespace tavrin
