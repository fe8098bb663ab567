#include "nimbrel/DeployProject.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "nimbrel/DeployPaths.h"
#include "nimbrel/DeployResStrs.h"

namespace nimbrel {

std::string TDeployment::MachineFolder() const {
    return JoinPath(FMountRoot, FMachine);
}

bool TDeployment::Connect() {
    try {
        CheckMachineName(FMachine);
    } catch (const EDeployPathError& error) {
        FSink.ShowError(error.what());
        return false;
    }
    if (!DirectoryExists(MachineFolder())) {
        FSink.ShowError(Format(sShareNotFound, MachineRoot(FMachine)));
        return false;
    }
    return true;
}

bool TDeployment::Run(std::span<const TFileDeployItem> files) {
    FSink.AddTitle(Format(sDeployingTo, FMachine));
    if (!Connect())
        return false;
    FSink.ShowProgress();
    bool result = false;
    for (const auto& file : files) {
        if (!FileExists(file.Filename)) {
            FSink.AddMessage(Format(sFileNotFound, file.Filename));
            ++FProcessed;
            continue;
        }
        if (!FSink.UpdateProgress(file.Filename, file.Destination))
            return false;
        const auto line = FSink.AddMessage(
            Format(sDeployingFile, ExtractFileName(file.Destination), ExtractFileDir(file.Destination)));
        result = CopyOne(file, line);
        if (!result)
            return false;
        ++FDeployed;
        ++FProcessed;
    }
    if (FProcessed > 0)
        FSink.AddMessage(Format(sDeployedCount, FDeployed, FProcessed));
    return result;
}

bool TDeployment::CopyOne(const TFileDeployItem& file, const TOTAMessageRef& line) {
    std::string target;
    try {
        target = LocalPathOf(file.Destination, FMountRoot);
        const std::string folder = ExtractFileDir(target);
        CheckStaysInside(folder, MachineFolder());
        ForceDirectories(folder);
        CheckStaysInside(target, MachineFolder());
    } catch (const EDeployPathError& error) {
        FSink.AddMessage(error.what(), line);
        FSink.ShowError(error.what());
        return false;
    } catch (const EOSError&) {
        FSink.AddMessage(sCannotCreateFolder, line);
        FSink.ShowError(sCannotCreateFolder);
        return false;
    }
    try {
        CopyFile(file.Filename, target, TOverwrite::Yes);
        return true;
    } catch (const EOSError&) {
        // A share that is gone cannot be copied to again; any other failure gets one more try on a new connection.
        if (!DirectoryExists(MachineFolder())) {
            FSink.SetProgressState(TProgressBarState::Error);
            throw;
        }
    }
    FSink.SetProgressState(TProgressBarState::Paused);
    if (!Connect())
        return false;
    FSink.SetProgressState(TProgressBarState::Normal);
    FSink.AddMessage(Format(sDeployingFile, ExtractFileName(file.Destination), ExtractFileDir(file.Destination)),
                     line);
    try {
        CopyFile(file.Filename, target, TOverwrite::Yes);
        return true;
    } catch (const EOSError&) {
        FSink.SetProgressState(TProgressBarState::Error);
        throw;
    }
}

}  // namespace nimbrel
