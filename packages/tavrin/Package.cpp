#include "base/Packages.h"
#include "tavrin/projects/parser/ParserThread.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "tavrin/workbench/options/OTAEnvironmentOptions.h"

namespace tavrin {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    // services
    {"AppStrs", [] { InitAppIniFile(); }, DoneAppIniFile},
    {"IDEIntf", nullptr, DoneIDEIntf},
    {"IDEServices", InitPersonalityServices, DonePersonalityServices},
    {"IDETimerServices", InitIDETimerServices},
    {"FileFilters", InitFileFilters, DoneFileFilters},

    // workbench
    {"EnvironmentOptions", InitEnvironmentOptions, DoneEnvironmentOptions},
    {"OTAEnvironmentOptions", InitOTAEnvironmentOptions, DoneOTAEnvironmentOptions},

    // projects
    {"MSBNodes", xml::InitMSBNodes, xml::DoneMSBNodes},
    {"ParserThread", InitParserThread, DoneParserThread},

    // project-manager

    // build

    // debugger

    // editor-core

    // editor

    // insight

    // repository

    // The start-up registration comes last: it loads the other packages.
};

}  // namespace
}  // namespace tavrin

LINTERA_PACKAGE(tavrin::Units, "Description=Lintera core\n")
