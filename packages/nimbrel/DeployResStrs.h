#pragma once

/// The texts of the deploy wizard.
namespace nimbrel {

inline constexpr char StorageSectionKey[] = "DeployToTheCloud";

// The wizard framework.
inline constexpr char sNoPages[] = "This wizard contains no pages";
inline constexpr char sInvalidPageIndex[] = "Invalid page index specified";
inline constexpr char sDirectionNone[] = "Direction is none";
inline constexpr char sLastPage[] = "You are on the last page of the wizard";
inline constexpr char sFirstPage[] = "You are on the first page of the wizard";
inline constexpr char sUnexpectedError[] = "An unexpected error has occurred in the wizard";
inline constexpr char sFinish[] = "&Finish";
inline constexpr char sNext[] = "&Next";
inline constexpr char sMainInstruction[] = "Main Instruction";

// The command and the wizard.
inline constexpr char sDeployCaption[] = "Deploy to the Cloud...";
inline constexpr char sWizardCaption[] = "Deploy %s to the Cloud";
inline constexpr char sNoProjectStorage[] = "Active project does not support project file storage.";
inline constexpr char sConfirmCancel[] = "Are you sure you want to cancel deployment for this project?";
inline constexpr int WizardHelpContext = 16101;

// The deployment.
inline constexpr char sMessageGroup[] = "Deploy to the Cloud";
inline constexpr char sDeployingTo[] = "Deploying to %s";
inline constexpr char sFileNotFound[] = "File not found: %s";
inline constexpr char sDeployingFile[] = "Deploying \"%s\" to %s";
inline constexpr char sCannotCreateFolder[] = "Unable to create the destination folder.";
inline constexpr char sDeployedCount[] = "Deployed %d of %d files";
inline constexpr char sShareNotFound[] = "The network path was not found: %s";

// Paths.
inline constexpr char sInvalidMachineName[] = "\"%s\" is not a machine name: it may not be empty, \".\" or \"..\", "
                                              "nor hold \"/\", \"\\\" or control characters.";
inline constexpr char sDestinationOutsideMachine[] = "The destination leaves the machine's folder: %s";
inline constexpr char sNotARemoteName[] = "%s does not name a file on a machine.";

// The account page.
inline constexpr char sAccountInstruction[] = "Account Details";
inline constexpr char sAccountContent[] = "Enter in the account details.";
inline constexpr char sMachineErrors[] =
    "The following errors occurred while retrieving the available machines for your account:\r\n%s";
inline constexpr char sNoMachines[] = "There are no machines available for deployment.";
inline constexpr char sNoMachineSelected[] = "No machine selected for deployment.";
inline constexpr char sOneMachineOnly[] = "Only one machine can be selected for deployment.";
inline constexpr char sStillRetrieving[] = "The available machines are still being retrieved.";
inline constexpr char sRetrievingMachines[] = "Retrieving the available machines...";
inline constexpr char sRetrievingRegions[] = "Retrieving the available regions...";

// The region dialog.
inline constexpr char sRegionErrors[] = "The following errors occurred while retrieving the list of available regions:\r\n%s";

// The file-list page and its dialog.
inline constexpr char sFilesInstruction[] = "Files to Deploy";
inline constexpr char sFilesContent[] = "Select the files to be deploy.";
inline constexpr char sNoFiles[] = "Include at least one file to be deployed.";
inline constexpr char sSourceRequired[] = "At least one file to add is required.";
inline constexpr char sDestinationRequired[] = "A destination folder is required.";

// The review page.
inline constexpr char sReviewInstruction[] = "Review files to Deploy";
inline constexpr char sReviewContent[] = "Review the list of files to be deployed to your selected machine.";
inline constexpr char sDeployButton[] = "&Deploy";
inline constexpr char sNothingToDeploy[] = "There are no files to deploy.";

// The connection program.
inline constexpr char sCloudProgram[] = "Skyferry";
inline constexpr char sProgramMissing[] = "Unable to locate the file: %s";
inline constexpr char sAccountLineBreak[] = "The user name and the password may not hold line breaks.";

}  // namespace nimbrel
