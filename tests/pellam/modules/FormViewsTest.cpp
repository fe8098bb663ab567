#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/compiler/PasCppComInOut.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "plugin-api/Creators.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/FileClock.h"
#include "tests/tavrin/documents/Documents.h"

namespace pellam {
namespace {

using fake::TDesigners;
using fake::TFormDesigner;
using fake::TRoot;
using testing::ElementsAre;
using testing::HasSubstr;

std::string UnitText(std::string_view unit, std::string_view form) {
    return Format(
        "unit %s;\n\ninterface\n\nuses Classes, Forms;\n\ntype\n  T%s = class(TForm)\n  end;\n\nvar\n  %1:s: "
        "T%1:s;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n",
        unit, form);
}

/// A root whose stream is the text it was last given, whose links are those its form file names after "links", and
/// which refuses a text that holds "broken".
class TTextRoot : public TRoot {
public:
    using TRoot::TRoot;

    std::string GetStream(bool) override { return Text; }
    void SetStream(std::string_view stream) override {
        if (stream.find("broken") != stream.npos)
            throw Exception("Invalid property value");
        Text = stream;
    }
    TStrings GetLinkedRoots() override { return Links; }
    bool IsLinkedTo(std::string_view root) override { return IndexText(root, Links) >= 0; }
    void RemoveLinksTo(std::string_view root) override { Removed.emplace_back(root); }

    std::string Text;
    TStrings Links, Removed;
};

class TTextDesigner : public TFormDesigner {
public:
    Ref<IRoot> CreateRoot(const Ref<IDesignerModule>& module, std::string_view fileName,
                          const Ref<IOTACreator>& creator) override {
        const auto plugIn = Supports<IOTAModuleCreator>(creator);
        auto root = New<TTextRoot>(module, std::string(fileName), plugIn ? plugIn->GetFormName() : "Form1");
        Roots.push_back(root);
        return LastRoot = root;
    }
    Ref<IRoot> LoadRoot(const Ref<IDesignerModule>& module, std::string_view fileName, std::string_view) override {
        const TStrings lines = SplitLines(ReadFile(fileName));
        auto root = New<TTextRoot>(module, std::string(fileName), lines.front());
        root->Text = Join(lines, "\n");
        for (const auto& line : lines)
            if (line.starts_with("links "))
                root->Links.push_back(line.substr(6));
        Roots.push_back(root);
        return LastRoot = root;
    }

    std::vector<Ref<TTextRoot>> Roots;
};

class FormViews : public TDocumentTest {
protected:
    FormViews() {
        InitEditorBuffers();
        InitEditViews();
        InitSourceModule();
        RegisterPascalUpdaters<TPascalUpdaters>();
        InitSarvikModule();
        InitPasCppComInOut();
        Designers->Register(Designer);
        InstallDesigners(Designers);
    }
    ~FormViews() override {
        DoneDocModules();
        InstallDesigners(nullptr);
        DonePasCppComInOut();
        DoneSarvikModule();
        UnRegisterPascalUpdaters(TInterfaceId::Of<TPascalUpdaters>());
    }

    TSourceModule* OpenUnit(std::string_view unit, std::string_view form, std::string_view formText = {}) {
        WriteFile(Folder / Concat({unit, ".pas"}), UnitText(unit, form));
        WriteFile(Folder / Concat({unit, ".sfm"}), formText.empty() ? std::string(form) : std::string(formText));
        return NewModule<TSourceModule>(Folder / Concat({unit, ".pas"}), "", true);
    }

    static TPascalCodeMgrModHandler& HandlerOf(TDocModule* module) {
        return *Supports<IGetPascalCodeMgrModHandler>(module)->GetModHandler();
    }
    static TTextRoot& RootOf(TDocModule* module) { return dynamic_cast<TTextRoot&>(*HandlerOf(module).GetRoot()); }
    static TSourceModule* Open(const std::string& fileName) {
        return dynamic_cast<TSourceModule*>(FindDocModule(fileName));
    }
    static bool CanSwap(TDocModule* module) { return module->GetModuleIntf()->GetCanSwapViews(); }
    /// As View as Text and View as Form do.
    static void Swap(TDocModule* module) { module->GetModuleIntf()->SwapSourceFormView(); }
    /// What the compiler reads of the file.
    static std::string CompilerReads(const std::string& fileName) {
        Ref<TStream> stream;
        Service<ICompileEvents>()->EvFileOpenEvent.Send(fileName, false, stream);
        return stream ? stream->ReadToEnd() : "(disk)";
    }

    std::string Unexpected;
    Ref<TTextDesigner> Designer = New<TTextDesigner>();
    Ref<TDesigners> Designers = New<TDesigners>();
};

TEST_F(FormViews, TextAndBackKeepTheUnsavedSourceAndTakeTheEditedForm) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1", "Form1\nCaption = 'Form1'");
    unit->GetMainSource()->SetText(ReplaceStr(UnitText("Unit1", "Form1"), "  end;", "    procedure Go;\n  end;"));
    const std::string edited = unit->GetMainSource()->GetText();
    ASSERT_TRUE(CanSwap(unit));

    Swap(unit);
    TSourceModule* text = Open(Folder / "Unit1.sfm");
    ASSERT_TRUE(text);
    // The text's module answers for the unit while the unit travels in it.
    EXPECT_EQ(Open(Folder / "Unit1.pas"), text);
    EXPECT_EQ(text->GetMainSource()->GetText(), "Form1\nCaption = 'Form1'");
    EXPECT_TRUE(CanSwap(text));
    // The compiler reads the unit from memory, as it stands unsaved.
    EXPECT_EQ(CompilerReads(Folder / "Unit1.pas"), edited);

    text->GetMainSource()->SetText("Form1\nCaption = 'Hello'");
    Swap(text);
    TSourceModule* back = Open(Folder / "Unit1.pas");
    ASSERT_TRUE(back);
    EXPECT_FALSE(Open(Folder / "Unit1.sfm") && Open(Folder / "Unit1.sfm") != back);
    EXPECT_EQ(back->GetMainSource()->GetText(), edited);
    EXPECT_EQ(RootOf(back).Text, "Form1\nCaption = 'Hello'");
    EXPECT_EQ(RootOf(back).GetName(), "Form1");
    EXPECT_EQ(CompilerReads(Folder / "Unit1.pas"), "(disk)");
}

TEST_F(FormViews, ATextThatMakesNoFormStaysAsItWasEdited) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    unit->GetMainSource()->SetText(UnitText("Unit1", "Form1") + "{ edited }\n");
    Swap(unit);
    TWeak<TSourceModule> text = Open(Folder / "Unit1.sfm");
    ASSERT_TRUE(text);
    text->GetMainSource()->SetText("Form1\nbroken");

    std::string message;
    AnswerNextMessage("OKButton", &message);
    Swap(text.Get());
    EXPECT_THAT(message, HasSubstr("Invalid property value"));
    // The text view stays open, with what was typed in it, and the unit still travels along from the start.
    ASSERT_TRUE(text);
    EXPECT_EQ(Open(Folder / "Unit1.sfm"), text.Get());
    EXPECT_EQ(Open(Folder / "Unit1.pas"), text.Get());
    EXPECT_EQ(text->GetMainSource()->GetText(), "Form1\nbroken");
    EXPECT_THAT(CompilerReads(Folder / "Unit1.pas"), HasSubstr("{ edited }"));

    text->GetMainSource()->SetText("Form1");
    Swap(text.Get());
    ASSERT_TRUE(Open(Folder / "Unit1.pas"));
    EXPECT_THAT(Open(Folder / "Unit1.pas")->GetMainSource()->GetText(), HasSubstr("{ edited }"));
}

// The error is shown while the text's module is out of the list, so that what shows modules (the title) may name
// another one meanwhile: once the module is back it is told again.
TEST_F(FormViews, ATextThatMakesNoFormIsShownAgainOnceItsModuleIsBack) {
    OpenUnit("Unit2", "Form2");
    Swap(OpenUnit("Unit1", "Form1"));
    TWeak<TSourceModule> text = Open(Folder / "Unit1.sfm");
    ASSERT_TRUE(text);
    text->GetMainSource()->SetText("Form1\nbroken");

    std::vector<bool> listed;
    const auto id = Service<IModuleEvents>()->EvModuleDisplayChanged.Add(
        [&] { listed.push_back(text && Open(Folder / "Unit1.sfm") == text.Get()); });
    AnswerNextMessage("OKButton");
    Swap(text.Get());
    Service<IModuleEvents>()->EvModuleDisplayChanged.Remove(id);
    ASSERT_TRUE(text);
    ASSERT_FALSE(listed.empty());
    EXPECT_TRUE(listed.back());
}

TEST_F(FormViews, SavingTheTextWritesTheUnitFromMemoryAndTheFormFromTheText) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    unit->GetMainSource()->SetText(UnitText("Unit1", "Form1") + "{ unsaved }\n");
    Swap(unit);
    TSourceModule* text = Open(Folder / "Unit1.sfm");
    ASSERT_TRUE(text);
    text->GetMainSource()->SetText("Form1\nCaption = 'Saved'");

    ASSERT_TRUE(text->Save(false, true));
    EXPECT_THAT(ReadFile(Folder / "Unit1.pas"), HasSubstr("{ unsaved }"));
    EXPECT_EQ(ReadFile(Folder / "Unit1.sfm"), "Form1\nCaption = 'Saved'");
}

TEST_F(FormViews, AFormFileOpenedByItselfBecomesItsUnitWithTheForm) {
    OpenUnit("Unit1", "Form1")->Free();
    WriteFile(Folder / "Lonely.sfm", "Lonely1");
    TSourceModule* alone = NewModule<TSourceModule>(Folder / "Lonely.sfm", "", true);
    EXPECT_FALSE(CanSwap(alone));

    TSourceModule* form = NewModule<TSourceModule>(Folder / "Unit1.sfm", "", true);
    ASSERT_TRUE(CanSwap(form));
    form->GetMainSource()->SetText("Form1\nCaption = 'From the text'");
    AnswerNextMessage("OKButton", &Unexpected);
    Swap(form);
    EXPECT_EQ(Unexpected, "");
    TSourceModule* unit = Open(Folder / "Unit1.pas");
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetMainSource()->GetText(), UnitText("Unit1", "Form1"));
    EXPECT_EQ(RootOf(unit).Text, "Form1\nCaption = 'From the text'");
}

TEST_F(FormViews, RemovingAFormOffersToDeleteTheLinksThatPointToIt) {
    TSourceModule* first = OpenUnit("Unit1", "Form1", "Form1\nlinks Form4");
    TSourceModule* second = OpenUnit("Unit2", "Form2", "Form2\nlinks Form1");
    TSourceModule* third = OpenUnit("Unit3", "Form3", "Form3\nlinks Form1");
    EXPECT_THAT(HandlerOf(first).GetDependentModules(), ElementsAre(second, third));
    EXPECT_THAT(HandlerOf(second).GetModuleDependencies(), ElementsAre(first));

    const struct {
        const char* button;
        bool removes, result;
    } cases[] = {{"CancelButton", false, false}, {"NoButton", false, true}, {"YesButton", true, true}};
    for (const auto& [button, removes, result] : cases) {
        std::string question;
        AnswerNextMessage(button, &question);
        EXPECT_EQ(HandlerOf(first).CheckLinks(), result) << button;
        EXPECT_EQ(question,
                  "Modules Unit2, Unit3 link to module Unit1. Delete links to Unit1 before removing it "
                  "from the project?");
        // The links of the other forms go, not this form's own.
        EXPECT_EQ(RootOf(second).Removed, removes ? TStrings{"Form1"} : TStrings{}) << button;
        EXPECT_EQ(RootOf(third).Removed, removes ? TStrings{"Form1"} : TStrings{}) << button;
        EXPECT_TRUE(RootOf(first).Removed.empty());
    }
    EXPECT_TRUE(HandlerOf(second).CheckLinks());
}

TEST_F(FormViews, AFormWithAnOpenDescendantStaysAndIsNotReadAgainUnderIt) {
    TSourceModule* ancestor = OpenUnit("Unit1", "Form1");
    WriteFile(Folder / "Unit2.pas", ReplaceStr(UnitText("Unit2", "Form2"), "class(TForm)", "class(TForm1)"));
    WriteFile(Folder / "Unit2.sfm", "Form2");
    TSourceModule* descendant = NewModule<TSourceModule>(Folder / "Unit2.pas", "", true);
    // As the designer asks while it reads the inherited form.
    EXPECT_EQ(HandlerOf(descendant).GetAncestorClassName(), "TForm1");
    HandlerOf(descendant).RootResurrected();
    ASSERT_EQ(HandlerOf(descendant).GetAncestorModule(), ancestor);
    // Inheriting is a link of its own, without a component that points at the ancestor.
    EXPECT_THAT(HandlerOf(ancestor).GetDependentModules(), ElementsAre(descendant));
    EXPECT_THAT(HandlerOf(descendant).GetModuleDependencies(), ElementsAre(ancestor));

    std::string message;
    AnswerNextMessage("OKButton", &message);
    EXPECT_FALSE(HandlerOf(ancestor).CheckLinks());
    EXPECT_EQ(message, "Module 'Unit1' has descendent forms and cannot be removed from the project.");
    EXPECT_TRUE(RootOf(descendant).Removed.empty());

    // Unchanged or gone on disk there is nothing to read again; changed, the descendant stands in the way.
    auto& handler = HandlerOf(ancestor);
    EXPECT_FALSE(handler.CanReloadFile());
    ASSERT_TRUE(std::filesystem::remove(std::string(Folder / "Unit1.sfm")));
    EXPECT_FALSE(handler.CanReloadFile());
    WriteFile(Folder / "Unit1.sfm", "Form1\nCaption = 'Changed'");
    std::filesystem::last_write_time(std::string(Folder / "Unit1.sfm"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
    try {
        handler.CanReloadFile();
        ADD_FAILURE() << "no refusal";
    } catch (const EModuleError& error) {
        EXPECT_EQ(error.Message(), Format("Module '%s' has open descendents or linked modules. Cannot reload.",
                                          ancestor->GetFileName()));
    }
    handler.ReloadFile();
    EXPECT_EQ(Designer->Roots.size(), 2u);
    EXPECT_EQ(RootOf(ancestor).Text, "Form1");
}

TEST_F(FormViews, APlugInsFormNotifierHearsThatTheFormIsAboutToBeSaved) {
    struct TFormSaving : IOTAFormNotifier {
        void FormSaving() override { ++Told; }
        int Told = 0;
    };
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    const auto notifier = New<TFormSaving>();
    const auto module = Supports<IOTAModule>(unit->GetModuleIntf());
    ASSERT_TRUE(module);
    const int index = module->AddNotifier(notifier);
    // As the designer says before it writes the form file.
    HandlerOf(unit).RootSaving();
    EXPECT_EQ(notifier->Told, 1);
    module->RemoveNotifier(index);
    HandlerOf(unit).RootSaving();
    EXPECT_EQ(notifier->Told, 1);
}

TEST_F(FormViews, ASaveUnderANewNameNamesTheFormFileToo) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    const auto files = unit->GetModuleIntf()->GetOverwriteFiles(Folder / "Main.pas");
    EXPECT_THAT(files, ElementsAre(Folder / "Main.sfm"));
}

TEST_F(FormViews, TheSaveFilterListsEveryFormExtensionInOnePattern) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    struct TCfmDesigner : TTextDesigner {
        std::string GetFormExtension() override { return "cfm"; }
    };
    Designers->Register(New<TCfmDesigner>());
    EXPECT_EQ(HandlerOf(unit).GetSaveFilter(), "Sarvik unit (*.pas)|*.pas|Sarvik form (*.sfm;*.cfm)|*.sfm;*.cfm");
    InstallDesigners(nullptr);
    EXPECT_EQ(HandlerOf(unit).GetSaveFilter(), "");
    InstallDesigners(Designers);
}

TEST_F(FormViews, TheDesktopKeepsWhetherTheFormShowsAndWasInFront) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    auto& handler = HandlerOf(unit);
    TMemIniFile desktop;
    handler.Activate(true);
    handler.SaveDesktopData(desktop);
    EXPECT_EQ(desktop.ReadInteger(unit->GetFileName(), "FormState", -1), 1);
    EXPECT_TRUE(desktop.ReadBool(unit->GetFileName(), "FormOnTop", false));

    handler.MakeFormDormant();
    handler.Activate(false);
    handler.SaveDesktopData(desktop);
    EXPECT_EQ(desktop.ReadInteger(unit->GetFileName(), "FormState", -1), 0);
    EXPECT_FALSE(desktop.ReadBool(unit->GetFileName(), "FormOnTop", true));
}

TEST_F(FormViews, AFormThatADesktopShowsBeforeTheMainWindowComesToTheFrontOnceThatWindowShows) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    auto& handler = HandlerOf(unit);
    auto& root = dynamic_cast<TRoot&>(*handler.GetRoot());
    EnvironmentOptions().EmbeddedDesigner.Set(false);
    TFinally embedded([] { EnvironmentOptions().EmbeddedDesigner.Set(true); });
    TMemIniFile desktop;
    desktop.WriteInteger(unit->GetFileName(), "FormState", 0);
    handler.LoadDesktopData(desktop);
    EXPECT_EQ(root.Shown, 0);

    desktop.WriteInteger(unit->GetFileName(), "FormState", 1);
    BeginDesktopUpdate();
    handler.LoadDesktopData(desktop);
    EndDesktopUpdate();
    EXPECT_EQ(root.Shown, 1);
    tavrin::MainFormShown().Send();
    EXPECT_EQ(root.Shown, 2);
    tavrin::MainFormShown().Send();
    EXPECT_EQ(root.Shown, 2);
    // Outside a desktop's loading it shows at once, and that is all.
    handler.LoadDesktopData(desktop);
    tavrin::MainFormShown().Send();
    EXPECT_EQ(root.Shown, 3);
}

/// Another program that rewrites the form file in place and puts back its size and time has changed it, which only the
/// file's change time and bytes tell; one that only gives it another mode has not.
TEST_F(FormViews, AFormRewrittenInPlaceWithItsSizeAndTimePutBackIsAChangeAModeIsNone) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    auto& handler = HandlerOf(unit);
    // This designer reads its file itself: the IDE hashes the bytes aside.
    FinishWritesAside();
    EXPECT_FALSE(handler.CheckFileDate());
    const std::string form = Folder / "Unit1.sfm";
    UntilTheFileClockPasses(GetTargetInfo(form)->Changed);
    ASSERT_EQ(chmod(form.c_str(), 0600), 0);
    EXPECT_FALSE(handler.CheckFileDate()) << "a change of mode";
    std::string text = ReadFile(form);
    const size_t letter = text.find_last_of("abcdefghijklmnopqrstuvwxyz");
    ASSERT_NE(letter, std::string::npos);
    text[letter] = char(std::toupper(static_cast<unsigned char>(text[letter])));
    const TTimeStamp age = FileAge(form);
    UntilTheFileClockPasses(GetTargetInfo(form)->Changed);
    std::fstream(form, std::ios::in | std::ios::out) << text;
    FileSetAge(form, age);
    EXPECT_TRUE(handler.CheckFileDate());
    EXPECT_FALSE(handler.CheckFileDate()) << "told once";
}

TEST_F(FormViews, AFormChangedOnDiskIsReadAgainOnlyThen) {
    TSourceModule* unit = OpenUnit("Unit1", "Form1");
    auto& handler = HandlerOf(unit);
    EXPECT_FALSE(handler.CheckFileDate());
    handler.ReloadFile();
    EXPECT_EQ(Designer->Roots.size(), 1u);

    const TTimeStamp before = FileAge(Folder / "Unit1.sfm");
    WriteFile(Folder / "Unit1.sfm", "Form1\nCaption = 'Changed'");
    // Some file systems keep whole seconds only.
    std::filesystem::last_write_time(std::string(Folder / "Unit1.sfm"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
    ASSERT_NE(FileAge(Folder / "Unit1.sfm"), before);
    EXPECT_TRUE(handler.CheckFileDate());
    // A change is told once, so that No to the question is not asked again; Yes still reads it.
    EXPECT_FALSE(handler.CheckFileDate());
    EXPECT_TRUE(handler.CanReloadFile());
    handler.ReloadFile();
    ASSERT_EQ(Designer->Roots.size(), 2u);
    EXPECT_EQ(RootOf(unit).Text, "Form1\nCaption = 'Changed'");
    EXPECT_FALSE(handler.CheckFileDate());

    // A file that is gone has nothing to read: the form stays as the user has it, even when the unit is read again,
    // and it is the only copy, which makes the unit modified.
    EXPECT_FALSE(unit->GetModified());
    ASSERT_TRUE(std::filesystem::remove(std::string(Folder / "Unit1.sfm")));
    EXPECT_FALSE(handler.CheckFileDate());
    EXPECT_TRUE(unit->GetModified());
    EXPECT_TRUE(handler.GetIsModuleModified());
    handler.ReloadFile();
    EXPECT_EQ(Designer->Roots.size(), 2u);
    EXPECT_EQ(RootOf(unit).Text, "Form1\nCaption = 'Changed'");
    // Put back, it is a change again.
    WriteFile(Folder / "Unit1.sfm", "Form1\nCaption = 'Back'");
    EXPECT_TRUE(handler.CheckFileDate());
    handler.ReloadFile();
    ASSERT_EQ(Designer->Roots.size(), 3u);
    EXPECT_EQ(RootOf(unit).Text, "Form1\nCaption = 'Back'");
}

// A save of the unit that cannot reach the disk puts the old form file back too: that is no change of the form.
TEST_F(FormViews, AFormFilePutBackByAFailedSaveIsNoChange) {
    const std::string form = Folder / "Unit1.sfm";
    WriteFile(Folder / "Unit1.pas", UnitText("Unit1", "Form1"));
    WriteFile(form, "Form1");
    // Older than the refused save's file can be.
    const TTimeStamp old = FileAge(form) - 10 * NanosecondsPerSecond;
    FileSetAge(form, old);
    auto* unit = NewModule<TSourceModule>(Folder / "Unit1.pas", "", true);
    auto& handler = HandlerOf(unit);
    ASSERT_FALSE(handler.CheckFileDate());
    As<IModule>(unit)->GetSource()->GetUndoableWriter()->Insert("{ lost }");
    const TScopedErrorReporter reporter([](const std::exception&) {});
    {
        const auto failing = FailSavesOf(Folder / "Unit1.pas", TSaveStep::Sync, EIO);
        ASSERT_TRUE(unit->Save(false, true));
        FinishWritesAside();
    }
    ProcessPostedCalls();
    ASSERT_EQ(FileAge(form), old) << "the old form file is not back";
    EXPECT_FALSE(handler.CheckFileDate()) << "the old form file that it put back taken for another program's change";
}

// A save of a unit with its changed form that cannot reach the disk leaves the form's change unsaved: the unit stays
// modified when its text is back as saved, as an undo in the editor brings it, and the next save writes the form.
TEST_F(FormViews, AFormWhoseSaveFailedStaysModified) {
    auto* unit = OpenUnit("Unit1", "Form1");
    auto& handler = HandlerOf(unit);
    RootOf(unit).Text = "Form1\nCaption = 'Moved'";
    handler.RootModified();
    ASSERT_TRUE(handler.GetIsModuleModified());
    const TScopedErrorReporter reporter([](const std::exception&) {});
    {
        const auto failing = FailSavesOf(Folder / "Unit1.pas", TSaveStep::Sync, EIO);
        ASSERT_TRUE(unit->Save(false, true));
        FinishWritesAside();
    }
    ProcessPostedCalls();
    ASSERT_EQ(ReadFile(Folder / "Unit1.sfm"), "Form1") << "the refused save reached the disk";
    EXPECT_TRUE(handler.GetIsModuleModified());
    for (TEditBuffer* buffer : unit->GetSourceBuffers())
        buffer->SetModified(false);
    unit->UnModifySource();
    EXPECT_TRUE(unit->GetModified()) << "the form's change, on no disk, taken for saved";

    ASSERT_TRUE(unit->Save(false, true));
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(Folder / "Unit1.sfm"), "Form1\nCaption = 'Moved'");
    EXPECT_FALSE(handler.GetIsModuleModified());
}

// The form file refused as the save replaces it, once the unit's new source stands, saved in place or as another
// unit: the unit's own old files are back as the save fails, and neither is a change on the disk.
TEST_F(FormViews, AUnitPutBackWithItsRefusedFormFileIsNoChange) {
    const struct {
        std::string Unit, SavedAs;
    } cases[] = {{"Unit1", ""}, {"Unit3", "Unit4"}};
    for (const auto& [name, savedAs] : cases) {
        const std::string source = Folder / (name + ".pas"), form = Folder / (name + ".sfm");
        WriteFile(source, UnitText(name, "Form1"));
        WriteFile(form, "Form1");
        // Older than the refused save's files can be.
        const TTimeStamp old = FileAge(source) - 10 * NanosecondsPerSecond;
        FileSetAge(source, old);
        FileSetAge(form, old);
        auto* unit = NewModule<TSourceModule>(source, "", true);
        auto& handler = HandlerOf(unit);
        ASSERT_FALSE(unit->CheckFileDate()) << name;
        As<IModule>(unit)->GetSource()->GetUndoableWriter()->Insert("{ lost }");
        const TScopedErrorReporter reporter([](const std::exception&) {});
        {
            const auto failing =
                FailSavesOf(Folder / ((savedAs.empty() ? name : savedAs) + ".sfm"), TSaveStep::Rename, EIO);
            if (savedAs.empty())
                EXPECT_THROW(unit->Save(false, true), std::exception);
            else
                EXPECT_THROW(unit->Saves().Write(std::string(Folder / (savedAs + ".pas"))), std::exception);
        }
        ProcessPostedCalls();
        ASSERT_EQ(unit->GetFileName(), source);
        ASSERT_EQ(FileAge(source), old) << name << ": the old source is not back";
        ASSERT_EQ(FileAge(form), old) << name << ": the old form file is not back";
        EXPECT_FALSE(std::filesystem::exists(std::string(Folder / (savedAs + ".pas")))) << name;
        EXPECT_TRUE(unit->GetModified()) << name;
        EXPECT_FALSE(unit->CheckFileDate()) << name << ": its old source taken for another program's change";
        EXPECT_FALSE(handler.CheckFileDate()) << name << ": its old form file taken for another program's change";

        // Another program's change is still found.
        FileSetAge(source, old - NanosecondsPerSecond);
        EXPECT_TRUE(unit->CheckFileDate()) << name;
    }
}

}  // namespace
}  // namespace pellam
