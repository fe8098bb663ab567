/*
 * Shows text that a caller holds, or that lies in a temporary file, as a module under a name
 * nothing else uses. Both ways settle the free name first with one helper and answer that name.
 * Text goes through a creator and the module services, while a temporary file is opened as a
 * document and then renamed.
 */
#include "tavrin/projects/modules/ModuleCreator.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/source/SourceModule.h"

namespace tavrin {
namespace {

std::string UnusedName(std::string_view desiredName) {
    std::string name(desiredName);
    // The number goes into the desired name, not into the last try: with a.pas and a(1).pas taken,
    // the next try is a(2).pas. Open modules are checked as well as files, since a new module may
    // not be on the disk yet.
    for (int number = 1; FileExists(name) || Service<IOTAModuleServices>()->FindModule(name); ++number)
        name = Format("%s(%d)%s", ChangeFileExt(desiredName, ""), number, ExtractFileExt(desiredName));
    return name;
}

}  // namespace

TOTAModuleCreator::TOTAModuleCreator(std::string_view fileName, std::string source)
    : FFileName(fileName), FFile(New<TSourceFile>(std::move(source))) {}

Ref<TOTAModuleCreator> TOTAModuleCreator::CreateFromDisk(std::string_view fileName, std::string_view tempFileName) {
    const TStringList lines = SplitLines(DecodeText(ReadFile(tempFileName)));
    return New<TOTAModuleCreator>(fileName, lines.Text());
}

std::string CreateSourceFromText(std::string_view source, std::string_view desiredName) {
    const std::string name = UnusedName(desiredName);
    const auto creator = New<TOTAModuleCreator>(name, std::string(source));
    if (const auto module = Service<IOTAModuleServices>()->CreateModule(creator))
        module->Show();
    return name;
}

std::string CreateSourceFromTempFile(std::string_view tempFileName, std::string_view desiredName) {
    const std::string name = UnusedName(desiredName);
    if (TDocModule* module = OpenFile(tempFileName, true, true))
        module->Rename(name);
    return name;
}

}  // namespace tavrin
