#pragma once

#include <QImage>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "pellam/packages/templates/TemplateNames.h"

/// Component templates: groups of components saved from a form that the palette shows as one item, which pastes
/// them again. They are kept in one template library per user and read once at start-up. Main thread only.
namespace pellam {

inline constexpr char sInvalidCCLib[] = "Invalid Component Template file";
/// A template library that this system cannot read: its start, or a size in it, is wrong.
struct ECCLibFormat : Exception {
    explicit ECCLibFormat(std::string_view message = sInvalidCCLib) : Exception(message) {}
};

inline constexpr char sUnreadableLibrary[] =
    "The component template library \"%s\" cannot be read: %s\nIt was kept as \"%s\", and new templates go to a "
    "new library beside it.";
inline constexpr char sUnitNeededInProject[] =
    "The following unit: %s, is needed in your project to create the template. Do you wish to add it?";
inline constexpr char sUnitsNeededInProject[] =
    "The following units: %s, are needed in your project to create the template. Do you wish to add them?";
/// The designer type of a record whose name has none.
inline constexpr char sTessel[] = "sfm";

class TTemplatePalettePageItem : public TPalettePageItem {
public:
    /// The stream, bitmap and list are copied when given. Without a designer type, the active designer's is taken.
    TTemplatePalettePageItem(const std::string* stream, const std::string& name, const std::string& designerType,
                             TComponentPaletteManager& parentGroup, const QImage* bitmap, const TStrings* units,
                             const std::string& pageName);

    /// "TComponentBased.Template." and the template's name.
    static std::string GenIDString(std::string_view name);

    bool GetCanDelete() override { return true; }
    /// Takes the template from the palette and rewrites the library.
    void Delete() override;
    std::optional<QImage> GetImage(TPaintIconSize size) override;

    void AllocateBuffer(const std::string* stream);
    /// Each size takes a copy of a bitmap of its width, else the bitmap scaled into a square of its own.
    void AllocateImages(const QImage* bitmap);
    /// Asks to add to the active project the units that the components need and that it lacks. Throws EAbort
    /// when the user cancels.
    void EnsureUnits();

    std::array<std::optional<QImage>, 3> FBitmaps;
    std::string FBuffer;
    std::string FDesignerType;
    std::string FOriginalPageName;
    TStrings FUnitDependencies;

protected:
    Owned<TPaletteItemDelegate> CreateItemDelegate() override;
};

class TTemplatePalettePageItemDelegate : public TInternalPaletteItemDelegate, public IInternalTemplateItem {
public:
    explicit TTemplatePalettePageItemDelegate(TTemplatePalettePageItem& item);

    std::optional<QImage> GetImage(TPaintIconSize size) override;
    /// Shown exactly while a form designer of the template's designer type is active.
    void CheckValid(const Ref<IDesigner>& customModule) override;
    /// Pastes the components into parent; makes no component of its own, so answers none.
    Ref<IDesignComponent> CreateComponent(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent,
                                          const TRect& rect) override;

    std::string GetFormat() override;
    bool QueryGetData(const std::string& format) override { return format == GetFormat(); }
    bool GetData(const std::string& format, std::string& data) override;

    void SetShouldDelete(bool value) override { FShouldDelete = value; }
    bool GetShouldDelete() override { return FShouldDelete; }
    void SaveToLibrary(std::string& library) override;
    void LoadFromLibrary(std::string_view chunks, uint32_t version) override;
    std::string GetOriginalPageName() override { return FTemplatePalettePageItem.FOriginalPageName; }
    std::string GetDesignerType() override { return FTemplatePalettePageItem.FDesignerType; }
    void SetOriginalPageName(const std::string& value) override { FTemplatePalettePageItem.FOriginalPageName = value; }
    void SetDesignerType(const std::string& value) override { FTemplatePalettePageItem.FDesignerType = value; }
    std::optional<std::string> GetDesignerStream() override;

private:
    bool FShouldDelete = false;
    TTemplatePalettePageItem& FTemplatePalettePageItem;
};

/// The mime type of the components that a dragged template carries.
inline constexpr char TemplateComponentsFormat[] = "application/x-sarvik-components";

// The manager's template operations

/// Replaces any template of that name, wherever it is, with a new one on the page. Throws when the names do not fit
/// the library.
Ref<IOTAComponentPaletteItem> AddComponentTemplate(TComponentPaletteManager& manager, const std::string& page,
                                                   const std::string& name, const std::string& designerType,
                                                   const std::string* stream, const QImage* bitmap,
                                                   const TStrings* unitDependencies);
/// Takes the template of that id from its page; the page stays.
void DeleteCodeTemplate(TComponentPaletteManager& manager, const std::string& idString);

/// The library's bytes of every template on the pages of the palette.
std::string ComponentTemplateLibrary(TComponentPaletteManager& manager);
/// Reads templates from the library's bytes. Throws ECCLibFormat, having read none, for bytes that are no library
/// or whose sizes reach outside the library or a record.
void ReadComponentTemplates(TComponentPaletteManager& manager, std::string_view library);

/// The template library: in the settings' "Component Templates" folder, else the user's application-data one.
std::string ComponentTemplateFileName();
/// Reads the library, when there is one. One that cannot be read is moved aside, so that the next save starts a
/// new library beside it, and the user is told.
void LoadComponentTemplates(TComponentPaletteManager& manager);
/// Reads the user's library the first time it is asked for, once the palette is there.
void LoadComponentTemplatesOnce();
/// Replaces the library as a whole, or not at all.
void SaveComponentTemplates(TComponentPaletteManager& manager);

/// Component > Create Component Template...: saves the selected components of the active form as a template.
void CreateComponentTemplate();

/// Reads the template library.
void InitCompTemplates();
/// Puts the command on the Component menu once the main window is there.
void IDERegisterCompTemplates();
void DoneCompTemplates();

}  // namespace pellam
