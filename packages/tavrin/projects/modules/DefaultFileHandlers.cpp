#include "tavrin/projects/modules/DefaultFileHandlers.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/PersonalityTraits.h"
#include "tavrin/services/about/ProductArt.h"
#include "tavrin/services/files/FileNames.h"

namespace tavrin {
namespace {

constexpr char DefaultFileType[] = "Default Files";

class TDefaultFileOpenHandler : public TFileOpenHandler {
public:
    void GetFilters(TFilterList&, bool) override {}
    bool CanOpen(int, const std::string&) override { return false; }
    TDocModule* FileOpen(int, const std::string& fileName, bool show) override {
        TDocModule* module = FindDocModule(fileName);
        if (!module)
            module = NewModule<TSourceModule>(fileName, "", FileExists(fileName));
        if (show)
            module->Show();
        return module;
    }
};

class TTextFileOpenHandler : public TDefaultFileOpenHandler {
public:
    void GetFilters(TFilterList& list, bool projectOnly) override {
        if (!projectOnly)
            list.AddFilter("Text file (*.txt)|*.txt", 0, this, true);
    }
};

class TDefaultFileTraits : public IActivePersonalityIconTrait, public IOpenFileAtCursorFileTrait {
public:
    std::string GetIconName() override { return ProductIconName; }
    std::string GetDisplayName() override { return "Olvanta Lintera"; }

    void OpenFileAtCursor(TEditView& view) override {
        constexpr int MaxNameLength = 260;
        const std::string name = GetFileNameEditorToken(&view, MaxNameLength, FileChars(sDefaultPersonality));
        if (name.empty())
            return QuorvelIDE->OpenFile({});
        std::string fileName = CorrectFileNameCase(QualifyPath(view.GetFileName(), name));
        // Reading a device or a pipe would never end.
        if (auto info = GetFileInfo(fileName); info && !info->IsRegular)
            throw Exception(Format("'%s' is an invalid filename", name));
        QuorvelIDE->OpenFile(FileExists(fileName) ? fileName : FindFileName(name));
    }
};

TDefaultFileOpenHandler AnyFileHandler;
TTextFileOpenHandler TextFileHandler;

}  // namespace

void RegisterDefaultFileTraits() {
    auto traits = New<TDefaultFileTraits>();
    PersonalityServices()->AddFileType(sDefaultPersonality, DefaultFileType);
    PersonalityServices()->AddFileTrait<IOpenFileAtCursorFileTrait>(sDefaultPersonality, DefaultFileType, traits);
    PersonalityServices()->AddPersonalityTrait<IActivePersonalityIconTrait>(sDefaultPersonality, traits);
}

void RegisterDefaultOpenHandlers() {
    RegisterOpenHandler(&TextFileHandler);
    DefaultFileHandler = &AnyFileHandler;
}

void UnregisterDefaultOpenHandlers() {
    DefaultFileHandler = nullptr;
    UnregisterOpenHandler(&TextFileHandler);
}

}  // namespace tavrin
