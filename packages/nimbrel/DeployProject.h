#pragma once

#include <span>
#include <string>
#include <string_view>

#include "nimbrel/DeployTypes.h"
#include "plugin-api/Messages.h"

/// Copying a project's files to a machine's share, file by file, with a report and a way to stop.
namespace nimbrel {

enum class TProgressBarState { Normal, Error, Paused };

/// Where the deployment reports to: the message view, error boxes and the progress window.
struct IDeploySink {
    virtual ~IDeploySink() = default;
    /// Clears the report and gives it a title.
    virtual void AddTitle(std::string_view text) = 0;
    virtual TOTAMessageRef AddMessage(std::string_view text, const TOTAMessageRef& parent = {}) = 0;
    virtual void ShowError(std::string_view text) = 0;
    virtual void ShowProgress() = 0;
    /// Shows the file being copied; false when the user asked to stop.
    virtual bool UpdateProgress(std::string_view source, std::string_view remote) = 0;
    virtual void SetProgressState(TProgressBarState state) = 0;
};

/// One deployment to one machine, whose share is its folder below the mount root.
class TDeployment {
public:
    TDeployment(std::string machine, std::string mountRoot, IDeploySink& sink)
        : FMachine(std::move(machine)), FMountRoot(std::move(mountRoot)), FSink(sink) {}

    /// Copies each source to its remote name (the item's destination), replacing what is there. Answers the outcome
    /// of the last file that was tried, and false when none was. A copy that fails twice throws its error.
    bool Run(std::span<const TFileDeployItem> files);

    int Deployed() const { return FDeployed; }
    int Processed() const { return FProcessed; }

private:
    /// Whether the machine's share can be reached; says why not in an error box.
    bool Connect();
    std::string MachineFolder() const;
    /// False when the file's folder cannot be made; throws what the second failed copy threw.
    bool CopyOne(const TFileDeployItem& file, const TOTAMessageRef& line);

    std::string FMachine, FMountRoot;
    IDeploySink& FSink;
    int FDeployed = 0, FProcessed = 0;
};

}  // namespace nimbrel
