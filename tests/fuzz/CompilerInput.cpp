#include "compiler/Pirrel.h"
#include "compiler/SourceSet.h"
#include "pellam/source-model/project/SourceOutlineReader.h"

/// Every file has the same bytes, so the input is also what it includes, uses and links.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ormic::TCallbacks callbacks{
        .ReadFile = [&](const std::string& name) { return name.size() < 16 ? std::optional(bytes) : std::nullopt; },
        .WriteFile = [](const std::string&, std::string_view) {},
        .Msg = [](const ormic::TMessage&) {}};
    ormic::RcInitialize(callbacks);
    pellam::InitSourceOutlineReader();
    ormic::CompileResourceFile("/none/a.rc", "/none/a.res");
    const ormic::TSourceSet sources("/none/a.spr", ormic::TOptions("", "/none"), callbacks);
    return 0;
}
