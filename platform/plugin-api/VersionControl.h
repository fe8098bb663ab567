#pragma once

#include <optional>

#include "plugin-api/ProjectMenus.h"

/// How a version-control system joins the IDE. The IDE only shows its commands and hands it projects.
inline namespace dravel {

/// The identifiers are those of a node of the project manager, or for the editor a file's name and no project.
struct IOTAVersionControlNotifier : virtual IOTANotifier {
    virtual std::string GetDisplayName() = 0;
    virtual bool IsFileManaged(const Ref<IOTAProject>& project, const TStrings& idents) = 0;
    /// Appends its commands for what it manages.
    virtual void ProjectManagerMenu(const Ref<IOTAProject>& project, const TStrings& idents, TOTALocalMenus& menus,
                                    bool multiSelect) = 0;
    /// It may also be the project group.
    virtual void AddNewProject(const Ref<IOTAProject>& project) = 0;
};

/// A system that can check projects out.
struct IOTAVersionControlCheckout : virtual IOTAVersionControlNotifier {
    virtual std::string GetName() = 0;
    /// These answer the name of the project's file, or nothing when they gave up.
    virtual std::optional<std::string> CheckoutProject() = 0;
    virtual std::optional<std::string> CheckoutProjectWithConnection(std::string_view connection) = 0;
};

struct IOTAVersionControlServices : virtual IInterface {
    virtual int AddNotifier(Ref<IOTAVersionControlNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    /// The index of one that was removed still counts, and answers nothing.
    virtual int GetCount() = 0;
    virtual Ref<IOTAVersionControlNotifier> GetItem(int index) = 0;
};

}  // namespace dravel
