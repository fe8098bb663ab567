#pragma once

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/ModuleNotifiers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"

namespace tavrin {

/// The least that a file's document can be.
class TTextDocument : public TDocModule {
public:
    explicit TTextDocument(std::string fileName) : FFileName(std::move(fileName)), FDiskAge(FileAge(FFileName)) {}

    void Type(std::string text) {
        Text = std::move(text);
        Modified();
    }

    std::string GetFileName() override { return FFileName; }
    TVirtualFileSystem* GetFileSystem() override { return &FDisk; }
    TDocModules GetDependentModules() override { return Dependents; }
    TDocModules GetModuleDependencies() override { return Dependencies; }
    bool CheckFileDate() override { return std::exchange(FDiskAge, FileAge(FFileName)) != FileAge(FFileName); }
    void ReloadFile() override { Text = ReadFile(FFileName); }
    void SaveFile() override {
        TTimeStamp age = Now();
        WriteEditorStream(FFileName, FDisk, age, FDiskAge, [this](TStream& stream) { stream.Write(Text); });
    }
    void Rename(const std::string& newFileName) override {
        RenameInOwner(newFileName);
        FFileName = newFileName;
        TDocModule::Rename(newFileName);
    }

    std::string Text;
    TDocModules Dependents, Dependencies;

protected:
    void AfterConstruction() override {
        TDocModule::AfterConstruction();
        ClosedFile().TakeBack();
    }
    void RenameFiles(const std::string& from, const std::string& to) override { MoveFilesTogether({{from, to}}); }

private:
    std::string FFileName;
    TTimeStamp FDiskAge;
    TDefaultFileSystem FDisk;
};

struct TLoggingNotifier : IOTAProjectNotifier {
    void BeforeSave() override { Log.push_back("before"); }
    void AfterSave() override { Log.push_back("after"); }
    void Destroyed() override { Log.push_back("destroyed"); }
    bool AllowSave() override { return Allows; }

    TStrings Log;
    bool Allows = true;
};

class TDocumentTest : public testing::Test {
protected:
    TDocumentTest() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        InitCompileEvents();
        InitFileFilters();
        InitDirectoryServices();
        xml::InitMSBNodes();
        InitModuleEvents();
        StartupDir = Folder.Path() + "/";
    }
    /// Undoes what the constructor registered, so that the next test of the program starts as this one did.
    ~TDocumentTest() override {
        // What a test left on its way to the disk ends while its folders are still there, and any failure of it is
        // the test's, not the next one's.
        SavesReachTheDisk();
        DoneDocModules();
        DoneModuleEvents();
        xml::DoneMSBNodes();
        DoneDirectoryServices();
        DoneFileFilters();
        DoneCompileEvents();
        DonePersonalityServices();
    }

    /// Lets the saves on their way reach the disk, and their documents hear it, as the window's loop would.
    static void SavesReachTheDisk() {
        FinishWritesAside();
        ProcessPostedCalls();
    }

    /// Opens a new file that holds "old".
    TTextDocument* Open(std::string_view name) {
        WriteFile(Folder / name, "old");
        return NewModule<TTextDocument>(Folder / name);
    }

    THomeOfItsOwn Home;
    TScopedUserSettings Settings;
    TTempDirectory Folder;
};

}  // namespace tavrin
