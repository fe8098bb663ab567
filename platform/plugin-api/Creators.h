#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/DateTime.h"
#include "base/Interfaces.h"

/// How a plug-in has the IDE make a module, a project or a project group. Where a creator answers nothing, the IDE's
/// own creator of that type fills in.
inline namespace dravel {

struct IOTAFormEditor;
struct IOTAModule;
struct IOTAProject;

/// The text of a new file.
struct IOTAFile : virtual IInterface {
    virtual std::string GetSource() = 0;
    /// NoTime stands for now.
    virtual TTimeStamp GetAge() { return NoTime; }
};

/// A new file's text, held in memory.
class TSourceFile : public IOTAFile {
public:
    explicit TSourceFile(std::string source) : FSource(std::move(source)) {}
    std::string GetSource() override { return FSource; }

private:
    std::string FSource;
};

struct IOTACreator : virtual IInterface {
    /// Names the IDE's default creator, such as "Unit" or "Console"; empty for none.
    virtual std::string GetCreatorType() { return {}; }
    virtual bool GetExisting() { return false; }
    virtual std::string GetFileSystem() { return {}; }
    /// The project or group that it joins.
    virtual Ref<IOTAModule> GetOwner() { return {}; }
    /// Whether the first save asks for a name.
    virtual bool GetUnnamed() { return true; }
};

struct IOTAModuleCreator : virtual IOTACreator {
    virtual std::string GetImplFileName() { return {}; }
    virtual std::string GetIntfFileName() { return {}; }
    virtual std::string GetFormName() { return {}; }
    virtual std::string GetAncestorName() { return {}; }
    virtual bool GetMainForm() { return false; }
    virtual bool GetShowForm() { return false; }
    virtual bool GetShowSource() { return true; }

    virtual Ref<IOTAFile> NewImplSource(std::string_view /*unit*/, std::string_view /*form*/,
                                        std::string_view /*ancestor*/) {
        return {};
    }
    virtual Ref<IOTAFile> NewIntfSource(std::string_view /*unit*/, std::string_view /*form*/,
                                        std::string_view /*ancestor*/) {
        return {};
    }
    virtual Ref<IOTAFile> NewFormFile(std::string_view /*form*/, std::string_view /*ancestor*/) { return {}; }
    virtual void FormCreated(Ref<IOTAFormEditor>) {}
};

struct IOTAAdditionalFilesModuleCreator : virtual IOTAModuleCreator {
    virtual int GetAdditionalFilesCount() = 0;
    /// When the name is empty, the file is named like the module, with the extension.
    virtual std::string GetAdditionalFileName(int index) = 0;
    virtual std::string GetAdditionalFileExt(int index) = 0;
    virtual Ref<IOTAFile> NewAdditionalFileSource(int index, std::string_view unit, std::string_view form,
                                                  std::string_view ancestor) = 0;
};

struct IOTAProjectCreator : virtual IOTACreator {
    virtual std::string GetFileName() { return {}; }
    virtual std::string GetOptionFileName() { return {}; }
    /// Empty for the current personality.
    virtual std::string GetProjectPersonality() { return {}; }
    virtual bool GetShowSource() { return true; }

    virtual Ref<IOTAFile> NewProjectSource(std::string_view /*projectName*/) { return {}; }
    virtual Ref<IOTAFile> NewOptionSource(std::string_view /*projectName*/) { return {}; }
    virtual void NewProjectResource(Ref<IOTAProject>) {}
    /// The time to add the project's first modules.
    virtual void NewDefaultModule() {}
    virtual void NewDefaultProjectModule(Ref<IOTAProject>) {}
};

struct IOTAProjectGroupCreator : virtual IOTACreator {
    virtual std::string GetFileName() { return {}; }
};

}  // namespace dravel
