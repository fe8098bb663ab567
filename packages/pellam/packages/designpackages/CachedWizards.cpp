// The stand-ins of a pending package's repository wizards, and the counts of the IDE's commands that tell whether a
// package changes its menus: the parts of the package cache that meet windows.
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "base/Errors.h"
#include "base/Scope.h"
#include "pellam/packages/designpackages/CachedWizards.h"
#include "pellam/packages/designpackages/ProfiledPackage.h"
#include "plugin-api/Gallery.h"
#include "plugin-api/MainWindowServices.h"
#include "plugin-api/Services.h"
#include "plugin-api/Wizards.h"
#include "tavrin/services/packages/ExpertReg.h"
#include "ui/Actions.h"
#include "ui/Images.h"

namespace pellam {
namespace {

/// What every cached wizard answers, whichever of the repository interfaces it offers.
class TCachedWizardData {
public:
    TCachedWizardData(const TWizardCacheItem& item, TProfiledPackage& package) : FItem(item), FPackage(&package) {
        if (!item.Glyph.empty()) {
            try {
                FGlyph = QIcon(DecodeImage(item.Glyph));
            } catch (const EConvertError&) {
                // A damaged picture in the cache leaves the wizard without one until its package loads.
            }
        }
    }

    const TWizardCacheItem& Item() const { return FItem; }
    const QIcon* Glyph() const { return FGlyph.isNull() ? nullptr : &FGlyph; }

    Ref<IOTAGalleryCategory> Category() const {
        const auto manager = Service<IOTAGalleryCategoryManager>();
        return manager && !FItem.GalleryCategoryIdent.empty() ? manager->FindCategory(FItem.GalleryCategoryIdent)
                                                              : nullptr;
    }

    /// Loads the package, whose own registration puts its real wizard in this one's place, and runs that.
    void Execute() {
        if (FExecuting)
            return;
        const TScopedValue executing(FExecuting, true);
        auto package = FPackage.Lock();
        if (!package)
            return;
        package->Load();
        // The real wizard has this one's identifier; one that the package no longer registers leaves nothing to run.
        if (auto wizard = tavrin::FindWizard(FItem.IDString); wizard && !IsCachedWizard(wizard))
            wizard->Execute();
        else if (const auto* own = dynamic_cast<const TProfiledPackage*>(package.Get()); own && own->IsPascal())
            // Its code is in the design library, which is on its way: the wizard runs once that has registered it.
            RunWizardWhenRegistered(FItem.IDString);
    }

private:
    TWizardCacheItem FItem;
    TWeak<tavrin::TDesignPackage> FPackage;
    QIcon FGlyph;
    bool FExecuting = false;
};

/// The marker that tells a stand-in from the wizard it stands for.
struct ICachedWizard : virtual IInterface {};

/// `Interfaces` are the repository interfaces that the cached record can answer: whether the wizard makes forms or
/// projects, and the newest kind of repository wizard it fills.
template <class... Interfaces>
class TCachedWizard : public Interfaces..., public ICachedWizard {
public:
    TCachedWizard(const TWizardCacheItem& item, TProfiledPackage& package) : FData(item, package) {}

    std::string GetIDString() override { return FData.Item().IDString; }
    std::string GetName() override { return FData.Item().Name; }
    TWizardState GetState() override { return TWizardState::FromBits(static_cast<uint64_t>(FData.Item().State)); }
    void Execute() override {
        // Loading the package takes this one out of the wizard registry, which may hold the last reference to it.
        const Ref<IOTAWizard> self(this);
        FData.Execute();
    }
    std::string GetAuthor() override { return FData.Item().Author; }
    std::string GetComment() override { return FData.Item().Comment; }
    std::string GetPage() override { return FData.Item().Page; }
    const QIcon* GetGlyph() override { return FData.Glyph(); }

protected:
    TCachedWizardData FData;
};

template <class Kind>
class TCachedWizard60 final : public TCachedWizard<IOTARepositoryWizard60, Kind> {
public:
    using TCachedWizard<IOTARepositoryWizard60, Kind>::TCachedWizard;
    std::string GetDesigner() override { return this->FData.Item().Designer; }
};

template <class Kind>
class TCachedWizard80 final : public TCachedWizard<IOTARepositoryWizard80, Kind> {
public:
    using TCachedWizard<IOTARepositoryWizard80, Kind>::TCachedWizard;
    std::string GetDesigner() override { return this->FData.Item().Designer; }
    Ref<IOTAGalleryCategory> GetGalleryCategory() override { return this->FData.Category(); }
    std::string GetPersonality() override { return this->FData.Item().Personality; }
};

/// The stand-in of the newest interface that the record fills: one without a designer answers no
/// IOTARepositoryWizard60, one with neither a category nor a personality no IOTARepositoryWizard80.
template <class Kind>
Ref<IOTARepositoryWizard> MakeCachedWizard(const TWizardCacheItem& item, TProfiledPackage& package) {
    if (!item.GalleryCategoryIdent.empty() || !item.Personality.empty())
        return New<TCachedWizard80<Kind>>(item, package);
    if (!item.Designer.empty())
        return New<TCachedWizard60<Kind>>(item, package);
    return New<TCachedWizard<Kind>>(item, package);
}

int CountMenuItems(const QList<QAction*>& actions) {
    int count = 0;
    for (const QAction* action : actions) {
        ++count;
        if (const QMenu* menu = action->menu())
            count += CountMenuItems(menu->actions());
    }
    return count;
}

std::string AwaitedWizard;

}  // namespace

bool IsCachedWizard(const Ref<IOTAWizard>& wizard) {
    return Supports<ICachedWizard>(wizard) != nullptr;
}

Ref<IOTARepositoryWizard> TWizardCacheItem::ConstructWizard(TProfiledPackage& package) const {
    switch (WizardType) {
        case TWizardType::wtForm:
            return MakeCachedWizard<IOTAFormWizard>(*this, package);
        case TWizardType::wtProject:
            return MakeCachedWizard<IOTAProjectWizard>(*this, package);
    }
    return nullptr;
}

Ref<IOTAGalleryCategory> TGalleryCategoryCacheItem::RegisterCategory(IOTAGalleryCategoryManager& manager) const {
    const Ref<IOTAGalleryCategory> parent = Parent ? Parent->RegisterCategory(manager) : nullptr;
    return manager.AddCategory(parent, Ident, DisplayName);
}

std::string GlyphBytes(const QIcon* icon) {
    if (!icon || icon->isNull())
        return {};
    const QList<QSize> sizes = icon->availableSizes();
    return EncodePng(icon->pixmap(sizes.isEmpty() ? QSize(32, 32) : sizes.last()).toImage());
}

int HostActionCount() {
    const auto services = Service<INTAServices>();
    TActionList* actions = services ? services->GetActionList() : nullptr;
    return actions ? static_cast<int>(actions->Actions().size()) : 0;
}

int HostMenuItemCount() {
    const auto services = Service<INTAServices>();
    QMenuBar* menu = services ? services->GetMainMenu() : nullptr;
    return menu ? CountMenuItems(menu->actions()) : 0;
}

void RunWizardWhenRegistered(std::string idString) {
    AwaitedWizard = std::move(idString);
}

void RunAwaitedWizard() {
    if (AwaitedWizard.empty())
        return;
    const auto wizard = tavrin::FindWizard(AwaitedWizard);
    if (!wizard || IsCachedWizard(wizard))
        return;
    AwaitedWizard.clear();
    Guarded([&] { wizard->Execute(); });
}

void ForgetAwaitedWizard() {
    AwaitedWizard.clear();
}

}  // namespace pellam
