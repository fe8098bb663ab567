#pragma once

#include "tavrin/project-manager/nodes/Containers.h"

/// A project's platforms in the project manager. All that they show is read from its configurations each time.
namespace tavrin {

struct IProjectBuildConfigurations;

/// "Platforms", for a project that has configurations:
///     New<TBasePlatformContainer>(TNodeInfo{.Model = model, .Project = project, .Parent = this})
class TBasePlatformContainer : public TStdContainer {
public:
    explicit TBasePlatformContainer(const TNodeInfo& info);

    int StaticSortIndex() override { return 6; }
    bool HasChildren() override { return true; }
    TGraphLocations GetChildren() override;

protected:
    TCompareItems GetCompareProc() override { return {}; }
};

class TPlatformContainer : public TStdContainer,
                           public virtual IProjectItemStatus,
                           public virtual IProjectItemStatusEx {
public:
    /// Its ident is the platform's name.
    explicit TPlatformContainer(const TNodeInfo& info);

    std::string GetString() override;
    TColor GetTextColor() override;
    void SetTextColor(TColor) override {}
    bool IsActive() override;
    void SetActive(bool active) override;
    bool IsOpen() override { return false; }
    /// Activates the platform, if it is available and enabled.
    bool OpenItem() override;

    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool CommandHandler(std::string_view verb, bool multiSelect) override;

    /// Whether it is available too.
    bool GetPlatformEnabled() const;

private:
    Ref<IProjectBuildConfigurations> BuildConfigurations() const;
    void AddProfileMenus(TOTALocalMenus& menus);
    void ProfileCommand(std::string_view verb);
};

}  // namespace tavrin
