/*
 * Holds one process-wide reader function and runs it on each text that an outline is constructed
 * from, throwing when none is installed.
 */
#include "compiler/SourceOutline.h"

#include "base/Errors.h"

namespace ormic {
namespace {

TSourceOutlineReader& Reader() {
    static TSourceOutlineReader reader;
    return reader;
}

}  // namespace

void SetSourceOutlineReader(TSourceOutlineReader reader) {
    Reader() = std::move(reader);
}

TSourceOutline::TSourceOutline(std::string_view text) {
    if (!Reader())
        throw Exception("No reader of Pascal sources is installed, so the main source cannot be read");
    Reader()(text, *this);
}

}  // namespace ormic
