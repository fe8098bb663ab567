/*
 * Counts nested batches and holds one parse lock and one palette update from the outermost begin
 * to its matching end, which then tells the parser thread and sends EvBatchOpenCloseEnded.
 */
#include "tavrin/projects/documents/BatchOpenClose.h"

#include <optional>

#include "base/Errors.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/parser/ParserThread.h"

namespace tavrin {
namespace {

int BatchCount = 0;
std::optional<TParseLock> BatchParseLock;
std::optional<TPaletteUpdate> BatchPaletteUpdate;

}  // namespace

void BeginBatchOpenClose() {
    if (++BatchCount == 1) {
        BatchParseLock.emplace();
        BatchPaletteUpdate.emplace();
    }
}

void EndBatchOpenClose() {
    // An end without a begin is ignored, so the count cannot fall below zero. After two begins the
    // first end takes it from 2 to 1 and returns.
    if (BatchCount == 0 || --BatchCount > 0)
        return;
    BatchParseLock.reset();
    BatchPaletteUpdate.reset();
    if (ParseThread)
        ParseThread->Modified();
    SendServiceEvent(&IModuleEvents::EvBatchOpenCloseEnded);
}

bool IsInBatchOpenClose() {
    return BatchCount > 0;
}

TBatchOpenClose::~TBatchOpenClose() {
    Guarded(EndBatchOpenClose);
}

}  // namespace tavrin
