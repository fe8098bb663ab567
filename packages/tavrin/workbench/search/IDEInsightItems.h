#pragma once

#include <QIcon>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FlagSet.h"
#include "plugin-api/IDEInsight.h"
#include "plugin-api/PaletteAPI.h"
#include "ui/Actions.h"
#include "tavrin/workbench/search/FileInsightItems.h"


/// What the IDE's search finds out of the box, and the sources that hand it to the search service.
namespace tavrin {

class TGalleryItem;
class TBaseProject;

/// An item whose glyph is painted once, on first use.
class TBaseIDEInsightItem : public INTAIDEInsightItem {
public:
    void Execute() override {}
    std::string GetDescription() override { return {}; }
    bool GetDescriptionSearchable() override { return true; }
    bool GetGlyph(QIcon& glyph) override;
    bool GetSticky() override { return false; }
    std::string GetTitle() override { return {}; }
    bool GetVisible() override { return true; }
    void Update() override {}

protected:
    /// Answers whether there is a glyph.
    virtual bool Draw(QIcon& glyph) = 0;

private:
    std::optional<QIcon> FGlyph;
};

/// A command: "prefix | category | hint or caption", found by that alone, shown with its shortcut. Once the action is
/// gone the item is hidden and does nothing.
class TFAIAction : public TBaseIDEInsightItem {
public:
    TFAIAction(TAction& action, std::string_view titlePrefix);

    TAction* Action() const { return FAction; }

    void Execute() override;
    std::string GetDescription() override;
    bool GetDescriptionSearchable() override { return false; }
    bool GetSticky() override { return true; }
    std::string GetTitle() override;
    bool GetVisible() override;
    void Update() override;

protected:
    bool Draw(QIcon& glyph) override;

private:
    QPointer<TAction> FAction;
    std::string FTitlePrefix;
};

/// What File > New offers: found by name and description, shown with its personality and whether it inherits.
class TFAIGalleryItem : public TBaseIDEInsightItem {
public:
    explicit TFAIGalleryItem(std::unique_ptr<TGalleryItem> item);
    ~TFAIGalleryItem() override;

    /// Asks how to create it when it can be made in more than one way; a cancel does nothing.
    void Execute() override;
    std::string GetDescription() override;
    std::string GetTitle() override;
    bool GetVisible() override;

protected:
    bool Draw(QIcon& glyph) override;

private:
    std::unique_ptr<TGalleryItem> FItem;
};

/// A file open in the editor, brought to the front.
class TFAIEditBuffer : public TFAIFile {
public:
    using TFAIFile::TFAIFile;
    void Execute() override;
};

/// A file or project closed lately, opened again as it was.
class TFAIRecentFile : public TFAIFile {
public:
    TFAIRecentFile(std::string_view fileName, bool isProject) : TFAIFile(fileName), FIsProject(isProject) {}
    void Execute() override;

private:
    bool FIsProject;
};

/// A project of the open group, made the active one.
class TFAIProject : public TFAIFile {
public:
    using TFAIFile::TFAIFile;
    void Execute() override;
    std::string GetDescription() override { return FileName(); }
    bool GetDescriptionSearchable() override { return true; }
    std::string GetTitle() override;
};

/// A desktop layout, applied without becoming the selected one.
class TFAIDesktopStateItem : public TBaseIDEInsightItem {
public:
    explicit TFAIDesktopStateItem(std::string_view displayName) : FDisplayName(displayName) {}
    void Execute() override;
    std::string GetTitle() override { return FDisplayName; }

protected:
    bool Draw(QIcon& glyph) override;

private:
    std::string FDisplayName;
};

/// A component of the palette, found by its name and its category, and offered only while a form is designed in
/// front. Choosing it places the component as a double click on the palette does.
class TFAIComponentPaletteItem : public TBaseIDEInsightItem {
public:
    TFAIComponentPaletteItem(Ref<IOTAComponentPaletteItem> item, std::string_view groupCaption)
        : FItem(std::move(item)), FGroupCaption(groupCaption) {}

    void Execute() override { FItem->Execute(); }
    std::string GetDescription() override { return FGroupCaption; }
    bool GetSticky() override { return true; }
    std::string GetTitle() override { return FItem->GetName(); }
    bool GetVisible() override;

protected:
    bool Draw(QIcon& glyph) override;

private:
    Ref<IOTAComponentPaletteItem> FItem;
    std::string FGroupCaption;
};

/// The source of the "Component Palette" category: the palette's components, read again only after the palette
/// gained or lost an item, since the items are sticky.
class TFAIComponentPaletteItemManager : public IOTAPaletteNotifier {
public:
    void AddComponents(IOTAIDEInsightService& service);
    /// The same from that tree of the palette.
    void AddComponents(IOTAIDEInsightService& service, IOTAPaletteGroup& base);

    void ItemAdded(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override { FNeedsLoad = true; }
    void ItemRemoved(const Ref<IOTAPaletteGroup>&, const Ref<IOTABasePaletteItem>&) override { FNeedsLoad = true; }
    /// A palette rebuilt as a whole may have other items, though it told of none.
    void Modified() override { FNeedsLoad = true; }
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>&) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}

private:
    void AddGroup(IOTAIDEInsightService& service, IOTAPaletteGroup& group);

    bool FNeedsLoad = true;
};

/// Whether the current module shows its form designer.
bool IsFormDesignerInFront();

/// A code template that fits the file on top; choosing it expands the template at that file's caret.
class TFAICodeTemplateItem : public TBaseIDEInsightItem {
public:
    TFAICodeTemplateItem(std::string_view name, std::string_view description)
        : FName(name), FDescription(description) {}
    void Execute() override;
    std::string GetTitle() override { return FName; }
    std::string GetDescription() override { return FDescription; }
    bool GetDescriptionSearchable() override { return false; }

protected:
    bool Draw(QIcon& glyph) override;

private:
    std::string FName, FDescription;
};

/// The pages of Tools > Options and the labelled controls on them, under "Preferences"; read once, when the category
/// is first wanted.
class TIDEInsightEnvPageManager {
public:
    void AddPages(IOTAIDEInsightService& service);

private:
    bool FNeedsLoad = true;
};

/// Each search asks it for new items, open files, lately closed files and projects, desktops and the option pages,
/// each category unless the user switched it off.
class TDefaultIDEInsightNotifier : public IOTAIDEInsightNotifier {
public:
    void RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>& context) override;
};

enum class TViewUnitsView { vuUnits, vuForms, vuProjects };
using TViewUnitsViews = TFlagSet<TViewUnitsView>;

/// The units, forms and projects of the open group, each kind unless its category is switched off.
class TViewUnitsIDEInsightNotifier : public IOTAIDEInsightNotifier {
public:
    explicit TViewUnitsIDEInsightNotifier(TViewUnitsViews views) : FViews(views) {}
    void RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>& context) override;

private:
    TViewUnitsViews FViews;
};

/// The captions of the built-in categories.
inline constexpr char sNewItemsCategory[] = "New Items", sOpenFilesCategory[] = "Open Files",
                      sRecentFilesCategory[] = "Recent Files", sRecentProjectsCategory[] = "Recent Projects",
                      sCodeTemplatesCategory[] = "Code Templates", sDesktopsCategory[] = "Desktop SpeedSettings",
                      sProjectsCategory[] = "Projects", sComponentPaletteCategory[] = "Component Palette",
                      sFilesCategory[] = "Files", sFormsCategory[] = "Forms", sCommandsCategory[] = "Commands";

/// Registers the built-in sources with the search service, once, at start-up.
void RegisterDefaultIDEInsights();
void UnregisterDefaultIDEInsights();

}  // namespace tavrin
