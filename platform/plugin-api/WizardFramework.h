#pragma once

#include <QPixmap>
#include <functional>
#include <string>
#include <vector>

#include "base/FlagSet.h"
#include "base/Interfaces.h"

class QWidget;

/// Multi-page wizards without form code. A plug-in hands its logic, an IMrWizard, to the wizard service, describes the
/// possible pages as a graph in Start, and fills ready-made pages that the service makes by page identifier. The
/// framework owns the dialog and the navigation.
inline namespace dravel {

struct IWizard;
struct IWizardPage;

/// The identifiers of the built-in pages; a page reports its own as PageID, and its creator the same.
namespace pageid {
inline const TGuid Options = *TGuid::Parse("{BDABFF22-8F8F-4D28-8D40-53D18071314E}");
inline const TGuid Choice = *TGuid::Parse("{A808B1CC-82B3-4804-BD1F-03225F0F0A4B}");
inline const TGuid Selection = *TGuid::Parse("{60628217-1B36-4D8A-BA64-D5347982065D}");
inline const TGuid NewComponent = *TGuid::Parse("{9F7D7246-71BC-42ED-A123-78C6F67A3DE3}");
inline const TGuid NewPackage = *TGuid::Parse("{E426BC11-0432-4C6E-A41E-338522BDB194}");
inline const TGuid WSDLLocation = *TGuid::Parse("{636768FE-5FDF-486E-B832-C7F67C907F85}");
inline const TGuid Features = *TGuid::Parse("{CC570D27-1BB7-47FA-B65E-415B99B68833}");
}  // namespace pageid

/// The callbacks of the selection managers that list packages to install into and component classes to descend from.
namespace callbackid {
inline const TGuid Win32PackagesCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F01}");
inline const TGuid SarvikWin32PackagesCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F02}");
inline const TGuid CppWin32PackagesCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F03}");
inline const TGuid SarvikWin32TesselComponentsCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F04}");
inline const TGuid CppWin32TesselComponentsCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F05}");
inline const TGuid DotNetPackagesCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F06}");
inline const TGuid DotNetTesselComponentsCallbackID = *TGuid::Parse("{3E1F6B4A-7C52-4D0E-8A91-2B6C5D7E8F07}");
}  // namespace callbackid

/// Decides which page follows the given one; nothing means the given one is the last.
using TWizardFunctionCallback = std::function<Ref<IWizardPage>(const Ref<IWizardPage>& page)>;
using TWizardProcedureCallback = std::function<void(const Ref<IWizardPage>& page)>;
using TWizardEvent = TWizardProcedureCallback;

enum class TWizardButtons { Back, Next, Finish, Cancel };
using TWizardButtonState = TFlagSet<TWizardButtons>;

enum class TWizardOption { NoNavigation, ShowInfo, PageNumbers };
using TWizardOptions = TFlagSet<TWizardOption>;

enum class TPageTransition { Next, Back, Finish };

/// Every page of a wizard.
struct IWizardPage : virtual IInterface {
    virtual std::string GetTitle() = 0;
    virtual void SetTitle(std::string_view title) = 0;
    virtual std::string GetDescription() = 0;
    virtual void SetDescription(std::string_view description) = 0;
    virtual std::string GetInfo() = 0;
    virtual void SetInfo(std::string_view info) = 0;
    /// The page is about to be visible.
    virtual void Show() = 0;
    /// The page is left forward; false keeps it.
    virtual bool Close() = 0;
    /// Its control, made on the first call inside the wizard's Owner.
    virtual QWidget* Page() = 0;
    virtual Ref<IWizard> GetWizard() = 0;
    virtual void SetWizard(const Ref<IWizard>& wizard) = 0;
    virtual Ref<IWizardPage> GetPreviousPage() = 0;
    virtual void SetPreviousPage(const Ref<IWizardPage>& page) = 0;
    /// Null for none.
    virtual const QPixmap* GetImage() = 0;
    virtual void SetImage(const QPixmap& image) = 0;
    virtual int GetHelpContext() = 0;
    virtual void SetHelpContext(int context) = 0;
    virtual void Clear() = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual TGuid PageID() = 0;
    virtual std::string GetName() = 0;
    virtual void SetName(std::string_view name) = 0;
};

/// A wizard as the plug-in and its pages see it.
struct IWizard : virtual IInterface {
    /// The panel that hosts the pages; valid while the form exists.
    virtual QWidget* Owner() = 0;
    /// Runs the wizard modally; it can be shown once.
    virtual void Show() = 0;
    /// The root of the page graph, replacing any earlier one.
    virtual void AddPage(const TGuid& pageID, std::string_view name, TWizardFunctionCallback callback) = 0;
    /// A child of the page (parentID, parentName); nothing happens when that is not in the graph. A page already in
    /// the graph keeps its callback and Back setting and gains another parent.
    virtual void AddPage(const TGuid& parentID, std::string_view parentName, const TGuid& pageID,
                         std::string_view name, TWizardFunctionCallback callback, bool allowBack) = 0;
    virtual bool GetBack() = 0;
    virtual void SetBack(bool enabled) = 0;
    /// Null before Show.
    virtual QWidget* GetForm() = 0;
    virtual bool GetNext() = 0;
    virtual void SetNext(bool enabled) = 0;
    virtual bool GetFinish() = 0;
    virtual void SetFinish(bool enabled) = 0;
    virtual bool GetCancel() = 0;
    virtual void SetCancel(bool enabled) = 0;
    /// Set before Show.
    virtual TWizardOptions GetWizardOptions() = 0;
    virtual void SetWizardOptions(TWizardOptions options) = 0;
    virtual std::string GetInfo() = 0;
    virtual void SetInfo(std::string_view info) = 0;
    virtual int GetInfoLines() = 0;
    virtual void SetInfoLines(int lines) = 0;
    /// Both only with TWizardOption::PageNumbers.
    virtual void SetPageCount(int count) = 0;
    virtual void SetPageIndex(int index) = 0;
    virtual void WaitCursor(bool wait) = 0;
    virtual Ref<IWizardPage> GetCurrentPage() = 0;
    virtual Ref<struct IMrWizard> GetMrWizard() = 0;
    /// Each answers whether the move took place.
    virtual bool GoBack() = 0;
    virtual bool GoNext() = 0;
    virtual bool GoFinish() = 0;
};

/// The plug-in's wizard logic.
struct IMrWizard : virtual IInterface {
    virtual Ref<IWizardPage> FirstPage() = 0;
    virtual std::string Caption() = 0;
    /// Called once before the first page is asked for: build the page graph here.
    virtual void Start() = 0;
    /// After the dialog closed with Finish.
    virtual void Finish() = 0;
    /// After the dialog closed with Cancel.
    virtual void Cancel() = 0;
    virtual Ref<IWizard> GetWizard() = 0;
    virtual void SetWizard(const Ref<IWizard>& wizard) = 0;
    virtual int GetHelpContext() { return 0; }
    /// Made current while Finish runs; empty keeps the current one.
    virtual std::string GetPersonality() { return {}; }
};

struct IWizardPageCreator : virtual IInterface {
    virtual Ref<IWizardPage> CreatePage() = 0;
    virtual TGuid PageID() = 0;
};

struct IWizardCallback : virtual IInterface {
    virtual TGuid CallbackID() = 0;
};

struct ISelectionManager;
struct ISelectionManagerWizardCallback : virtual IWizardCallback {
    virtual Ref<ISelectionManager> CreateSelectionManager() = 0;
};

/// Asked for at run time, of a page.
struct IWizardPageEvents : virtual IInterface {
    virtual void PageEntered(TPageTransition transition) = 0;
    virtual void PageLeft(TPageTransition transition) = 0;
    virtual void PageLeaving(TPageTransition transition, bool& allowed) = 0;
};

/// Asked for at run time, of the IMrWizard.
struct IMrWizardEvents : virtual IInterface {
    virtual void PageChanged(const Ref<IWizardPage>& oldPage, const Ref<IWizardPage>& newPage,
                             TPageTransition transition) = 0;
    virtual void PageLeft(const Ref<IWizardPage>& oldPage, TPageTransition transition) = 0;
    virtual void PageLeaving(const Ref<IWizardPage>& page, TPageTransition transition, bool& allowed) = 0;
};

/// The one wizard service, also reached as Service<IWizardService>().
struct IWizardService : virtual IInterface {
    /// Hands the new wizard to mrWizard's SetWizard.
    virtual Ref<IWizard> CreateWizard(const Ref<IMrWizard>& mrWizard) = 0;
    /// The first creator of a page identifier wins; later ones are dropped.
    virtual void RegisterWizardPageCreator(const Ref<IWizardPageCreator>& creator) = 0;
    /// Nothing when no creator makes such pages.
    virtual Ref<IWizardPage> CreatePage(const TGuid& pageID) = 0;
    virtual void RegisterWizardCallback(const Ref<IWizardCallback>& callback) = 0;
    virtual Ref<IWizardCallback> FindWizardCallback(const TGuid& id) = 0;
};

/// Empty while the repository package is not loaded.
extern Ref<IWizardService> QuorvelWizards;

/// What every page stores; a page derives from it and supplies PageID and Page.
class TWizardPage : public virtual IWizardPage {
public:
    std::string GetTitle() override { return FTitle; }
    void SetTitle(std::string_view title) override { FTitle = title; }
    std::string GetDescription() override { return FDescription; }
    void SetDescription(std::string_view description) override { FDescription = description; }
    std::string GetInfo() override { return FInfo; }
    void SetInfo(std::string_view info) override { FInfo = info; }
    void Show() override {}
    bool Close() override { return true; }
    Ref<IWizard> GetWizard() override { return FWizard; }
    void SetWizard(const Ref<IWizard>& wizard) override { FWizard = wizard; }
    Ref<IWizardPage> GetPreviousPage() override { return FPreviousPage.Lock(); }
    void SetPreviousPage(const Ref<IWizardPage>& page) override { FPreviousPage = page; }
    const QPixmap* GetImage() override { return FImage.isNull() ? nullptr : &FImage; }
    void SetImage(const QPixmap& image) override { FImage = image; }
    int GetHelpContext() override { return FHelpContext; }
    void SetHelpContext(int context) override { FHelpContext = context; }
    void Clear() override {}
    bool GetModified() override { return FModified; }
    void SetModified(bool modified) override { FModified = modified; }
    std::string GetName() override { return FName; }
    void SetName(std::string_view name) override { FName = name; }

private:
    std::string FTitle, FDescription, FInfo, FName;
    Ref<IWizard> FWizard;
    // Pages point back along the way the user came; the nodes of the graph own them.
    TWeak<IWizardPage> FPreviousPage;
    QPixmap FImage;
    int FHelpContext = 0;
    bool FModified = false;
};

// The built-in pages.

enum class TOptionChecked { Checked, Unchecked, NoOption };

struct IOptionsPage : virtual IWizardPage {
    virtual void AddOption(int id, std::string_view description, bool checked, TWizardProcedureCallback callback) = 0;
    /// A heading above the options that follow.
    virtual void AddGroup(std::string_view description) = 0;
    virtual int OptionsCount() = 0;
    virtual int GroupCount() = 0;
    /// Of the first option with that ID, as its box shows it.
    virtual TOptionChecked Checked(int id) = 0;
};

struct IChoicePage : virtual IWizardPage {
    /// The callback is called when the choice is chosen.
    virtual void AddChoice(int id, std::string_view description, TWizardProcedureCallback callback) = 0;
    virtual void AddChoice(int id, std::string_view description, bool selected) = 0;
    virtual int ChoiceCount() = 0;
    /// The ID of the ticked choice, -1 for none.
    virtual int Selection() = 0;
};

/// A row: value 0 for the first column, and so on.
using TSelectionItem = std::vector<std::string>;
using TSelectionItemArray = std::vector<TSelectionItem>;
using TColumns = std::vector<std::string>;
using TSelectionCallback = std::function<void(const TSelectionItem& item)>;

struct ISelectionPage;

/// Attached to an items page by the plug-in. The reading interfaces, ISelectionList and ISelectionEnumerator, are
/// called on a thread of their own; everything else on the main thread.
struct ISelectionManager : virtual IInterface {
    virtual TColumns Columns() = 0;
};

struct ISelectionManagerEx : virtual ISelectionManager {
    /// Empty shows no such button.
    virtual std::string AddCaption() = 0;
    virtual std::string RemoveCaption() = 0;
    virtual bool EnableSearch() = 0;
    /// The row to add; empty adds none.
    virtual TSelectionItem OnAdd() = 0;
    virtual Ref<ISelectionPage> GetWizardPage() = 0;
    virtual void SetWizardPage(const Ref<ISelectionPage>& page) = 0;
};

struct ISelectionList : virtual IInterface {
    virtual TSelectionItem GetItems(int index) = 0;
    virtual int Count() = 0;
};

struct ISelectionEnumerator : virtual IInterface {
    virtual void Reset() = 0;
    virtual TSelectionItem NextItem() = 0;
    virtual bool AtEnd() = 0;
};

struct ISingleSelection : virtual IInterface {
    virtual TSelectionItem GetSelection() = 0;
    virtual void SetSelection(const TSelectionItem& item) = 0;
    /// Whether the row may go.
    virtual bool OnRemove(const TSelectionItem& item) = 0;
};

/// Its presence allows several selected rows.
struct IMultiSelection : virtual IInterface {
    virtual void SetSelection(const TSelectionItemArray& items) = 0;
    virtual bool OnRemove(const TSelectionItemArray& items) = 0;
};

struct ISelectionPage : virtual IWizardPage {
    virtual Ref<ISelectionManager> GetSelectionManager() = 0;
    /// Before the page is first shown.
    virtual void SetSelectionManager(const Ref<ISelectionManager>& manager) = 0;
    virtual void SetDoubleClick(TSelectionCallback callback) = 0;
    virtual void SetOnChange(TSelectionCallback callback) = 0;
    /// Joins the rows at the next refill of the list; does nothing before the page is shown.
    virtual void Add(const TSelectionItem& values) = 0;
    /// Selects the row with these values; false when there is none.
    virtual bool Select(const TSelectionItem& item) = 0;
};

struct INewComponentPage : virtual IWizardPage {
    virtual void AddPalettePage(std::string_view name) = 0;
    virtual void SingleComponent(bool value) = 0;
    virtual void DirectoryBased(bool value) = 0;
    virtual void SetBrowseCallback(TWizardEvent callback) = 0;
    virtual void SetClassNamesCallback(TWizardEvent callback) = 0;
    /// Offers the wrapper box: with it ticked the palette page is `defaultPage`, without it `value`.
    virtual void EnableCheckBox(std::string_view caption, std::string_view value, std::string_view defaultPage) = 0;
    virtual std::string GetComponentName() = 0;
    virtual void SetComponentName(std::string_view name) = 0;
    virtual std::string GetPalettePage() = 0;
    virtual void SetPalettePage(std::string_view page) = 0;
    virtual std::string GetUnitFileName() = 0;
    virtual void SetUnitFileName(std::string_view fileName) = 0;
    virtual std::string GetSearchPath() = 0;
    virtual void SetSearchPath(std::string_view path) = 0;
};

struct INewPackagePage : virtual IWizardPage {
    virtual std::string GetPackageName() = 0;
    virtual void SetPackageName(std::string_view name) = 0;
    virtual std::string GetPackageDescription() = 0;
    virtual void SetPackageDescription(std::string_view description) = 0;
    virtual void SetBrowseCallback(TWizardEvent callback) = 0;
    virtual void SetOnChangeCallback(TWizardEvent callback) = 0;
};

struct IWSDLImporterWizardLocationPage : virtual IWizardPage {
    virtual std::string GetWSDLLocation() = 0;
    virtual std::string GetAuthenticationUserName() = 0;
    virtual std::string GetAuthenticationPassword() = 0;
    virtual std::string GetAuthenticationProxy() = 0;
    virtual void SetLastWSDLSourceDir(std::string_view dir) = 0;
    virtual std::string GetLastWSDLSourceDir() = 0;
    /// Appends to the history; nothing is cleared or merged.
    virtual void SetWSDLFileHistory(const std::vector<std::string>& history) = 0;
    /// The current location first, once.
    virtual std::vector<std::string> GetWSDLFileHistory() = 0;
};

struct IFeaturesPage;
using TFeaturesPageEvent = std::function<void(const Ref<IFeaturesPage>& page)>;

/// Features in two levels of groups and items, each with an ID unique in the page. Misused IDs throw.
struct IFeaturesPage : virtual IWizardPage {
    virtual void AddItem(int id, std::string_view name, std::string_view description) = 0;
    virtual void AddItem(int parentID, int id, std::string_view name, std::string_view description) = 0;
    virtual void AddGroup(int id, std::string_view name, std::string_view description) = 0;
    virtual void AddGroup(int parentID, int id, std::string_view name, std::string_view description) = 0;
    virtual bool GetItemChecked(int id) = 0;
    virtual void SetItemChecked(int id, bool value) = 0;
    /// -1 when none or several are selected.
    virtual int SelectedID() = 0;
    virtual TFeaturesPageEvent GetOnChecked() = 0;
    virtual void SetOnChecked(TFeaturesPageEvent handler) = 0;
    virtual TFeaturesPageEvent GetOnSelected() = 0;
    virtual void SetOnSelected(TFeaturesPageEvent handler) = 0;
    virtual std::string GetCaption(int id) = 0;
    using IWizardPage::GetDescription;
    virtual std::string GetDescription(int id) = 0;
};

}  // namespace dravel
