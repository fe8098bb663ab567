#pragma once

#include <string>
#include <string_view>

#include "plugin-api/Creators.h"

/// Shows text that is not on disk, such as a comparison's result, as an unnamed module of no project.
namespace tavrin {

class TOTAModuleCreator : public IOTAModuleCreator {
public:
    TOTAModuleCreator(std::string_view fileName, std::string source);
    /// With the lines of a file as its source.
    static Ref<TOTAModuleCreator> CreateFromDisk(std::string_view fileName, std::string_view tempFileName);

    std::string GetImplFileName() override { return FFileName; }
    Ref<IOTAFile> NewImplSource(std::string_view, std::string_view, std::string_view) override { return FFile; }

private:
    std::string FFileName;
    Ref<IOTAFile> FFile;
};

/// These answer the name that the module got: "a(1).pas" when a module or file is called "a.pas" already.
std::string CreateSourceFromText(std::string_view source, std::string_view desiredName);
std::string CreateSourceFromTempFile(std::string_view tempFileName, std::string_view desiredName);

}  // namespace tavrin
