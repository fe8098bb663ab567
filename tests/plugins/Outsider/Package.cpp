/*
 * Plugs two version-control systems, documents for pages and deployments, and the folder projects
 * of Outsider.h into the IDE, with environment variables giving the answers a user would give. The
 * init functions here hand objects to a service or registry, and after that the IDE drives them
 * through their interfaces. What they are asked to do goes to Trace as short steps, in the order
 * of the calls. The page viewer and the deployment creator both end in a TPage, so both kinds of
 * document leave the same "show:" and "reload" steps.
 */
#include <utility>

#include "base/Packages.h"
#include "plugin-api/Projects.h"
#include "plugin-api/ServiceRegistry.h"
#include "plugin-api/Services.h"
#include "plugin-api/VersionControl.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/gallery/DeployDocTemplates.h"
#include "tavrin/services/utils/ShellUtils.h"
#include "tavrin/services/utils/UIIntf.h"
#include "tests/plugins/Outsider/Outsider.h"
#include "tests/plugins/Trace.h"

namespace outsider {
namespace {

using namespace tavrin;

// Version control: the systems "Ledger" and "Vault", of which the second can check out what OUTSIDER_CHECKOUT names.

struct TCommit : TIDEProjectManagerMenuObject {
    TCommit() : TIDEProjectManagerMenuObject({"Commit", "Commit", 7000010}) {}
    void Execute(const TOTAMenuContexts& contexts) override {
        // Only the first context is noted, however many there are; front() needs the list to hold
        // at least one.
        Trace("commit:" + ExtractFileName(contexts.front()->GetIdent()));
    }
};

/// Manages the files whose extension is its name.
struct TSystem : virtual IOTAVersionControlNotifier {
    explicit TSystem(std::string name) : Name(std::move(name)) {}

    std::string GetDisplayName() override { return Name; }
    // One match is enough for the whole list, and an empty list gives false. The system "Ledger"
    // looks for ".Ledger", so "a.txt" and "b.Ledger" together count as managed.
    bool IsFileManaged(const Ref<IOTAProject>&, const TStrings& idents) override {
        return std::ranges::any_of(idents, [&](const auto& ident) { return HasExtension(ident, "." + Name); });
    }
    void ProjectManagerMenu(const Ref<IOTAProject>&, const TStrings&, TOTALocalMenus& menus, bool) override {
        // The command is appended, so entries already in the menu stay. Both systems add the same
        // one, and its trace doesn't tell which system it came from.
        menus.push_back(New<TCommit>());
    }
    void AddNewProject(const Ref<IOTAProject>& project) override {
        Trace(Name + ":" + ExtractFileExt(project->GetFileName()));
    }

    // Display name, managed extension and trace prefix at once: changing it also changes which
    // files the system manages.
    std::string Name;
};

struct TVault : TSystem, IOTAVersionControlCheckout {
    TVault() : TSystem("Vault") {}

    std::string GetName() override { return Name; }
    // The variable is read at each call, so a test can change the answer between two checkouts.
    std::optional<std::string> CheckoutProject() override { return GetEnvironmentVariable("OUTSIDER_CHECKOUT"); }
    std::optional<std::string> CheckoutProjectWithConnection(std::string_view connection) override {
        return std::string(connection);
    }
};

void InitSystems() {
    Service<IOTAVersionControlServices>()->AddNotifier(New<TSystem>("Ledger"));
    Service<IOTAVersionControlServices>()->AddNotifier(New<TVault>());
}

// Documents of its own: web pages, and deployments from the template that OUTSIDER_TEMPLATE names.

struct TPage : TDocModule, IURLModule {
    explicit TPage(std::string_view url) : URL(url) {}

    std::string GetFileName() override { return URL; }
    std::string GetURL() override { return URL; }
    // The argument is ignored and URL stays as it was; only the request is noted.
    void LoadURL(std::string_view) override { Trace("reload"); }
    void Show() override { Trace("show:" + ExtractFileName(URL)); }

    std::string URL;
};

struct TDeploymentItem : TDeployDocTemplateItem {
    std::string GetFileNamePattern() const override { return "Deployment%d.deploy"; }
    Ref<ISourceCreator> GetSourceCreator() override {
        return New<TDeploySourceCreator>(NewFileName(), Supports<IOTAProject>(FDocModule), false,
                                         GetEnvironmentVariable("OUTSIDER_TEMPLATE"));
    }
};

/// Opens pages as documents of its own, and leaves showing one to the desktop.
struct TPageViewer : IWebPageViewer {
    bool ShowWebPage(std::string_view) override { return false; }
    TDocModule* OpenWebPage(std::string_view url) override {
        Trace("page:" + ExtractFileName(url));
        return NewModule<TPage>(url);
    }
};

/// Makes deployment documents as pages of its own.
struct TDeployDocuments : IDeployDocModuleCreator {
    // Notes the whole text of the source, so that a test can see what became of the template. The
    // source's name then serves as the page's URL and file name.
    TDocModule* CreateNewDeployDocModule(const Ref<ISourceCreator>& creator, TDocModule*) override {
        Trace(FileToString(creator->GetSource()));
        return NewModule<TPage>(creator->GetSource()->GetName());
    }
};

// The slots remember what was added, so DoneDocuments can take it back without naming the objects.
TServiceRegistrySlot Viewer, Deploy;

void InitDocuments() {
    Viewer.Add(New<TPageViewer>());
    Deploy.Add(New<TDeployDocuments>());
    RegisterNewHandler(GalleryCategoryManager->AddCategory({}, "Outsider.Deployment", sDeploymentCategory),
                       "Deployment", "new-text-file", "Outsider.DeploymentItem", ItemClass<TDeploymentItem>);
}

void DoneDocuments() {
    Deploy.Remove();
    Viewer.Remove();
}

constexpr TUnit Units[] = {
    {"FolderProjects", InitFolderProjects, DoneFolderProjects},
    {"Systems", InitSystems},
    {"Documents", InitDocuments, DoneDocuments},
};

}  // namespace
}  // namespace outsider

// The table lies in an unnamed namespace within outsider, whose names can still be reached as
// outsider::Units in this source file.
LINTERA_PACKAGE(outsider::Units, "Description=Folders, version control and deployment for the tests\n")
