#include <QLabel>

#include "base/Files.h"
#include "base/Packages.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user whose first form needs the design library built first: the IDE goes on serving them meanwhile.
class WaitingForm : public DesignerUser {
protected:
    void TearDown() override { WaitsForForms = true; }
};

TEST_F(WaitingForm, TheFirstFormShowsItsFrameWhileTheLibraryIsBuiltAndTheUnitCanBeEditedMeanwhile) {
    Run({"-NS"}, [&] {
        WaitsForForms = false;
        Menu("File|New|Application");
        // The build starts once the project's design packages, which load one at a time, have all loaded.
        WaitFor([] { return designer::InstalledDesignEnvironment()->Building(); });
        // The Design tab shows the form's frame and what it waits for.
        ClickViewTab("Design");
        const auto* frame = Get<QWidget>("DesignSurface").findChild<QLabel*>("WaitingFrame");
        ASSERT_TRUE(frame);
        EXPECT_EQ(FromQt(frame->text()), "Building the design library...");
        Screenshot("waiting-form");
        // Meanwhile the user goes on with the unit, and nothing typed is lost.
        ClickViewTab("Code");
        TypeBefore("end.", "{ typed while the library builds }\n");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ typed while the library builds }"));

        // Once the library is built, the form shows on the Design tab, selected, and can be designed.
        ClickViewTab("Design");
        WaitFor([] { return designer::InstalledDesignEnvironment()->Ready(); });
        Settle();
        WaitFor([] { return ActiveDesigner() && ActiveDesigner()->GetRootComponent(); });
        EXPECT_EQ(ActiveDesigner()->GetRootComponent()->GetName(), "Form1");
        EXPECT_FALSE(Get<QWidget>("DesignSurface").findChild<QLabel*>("WaitingFrame"));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ typed while the library builds }"));
        ASSERT_TRUE(ActiveDesigner()->CreateComponent("TButton", nullptr, TRect{16, 16, 75, 25}));
        ExpectMessage("Save changes", "NoButton");
    });
}

// A start that designs nothing loads none of the designer, also with a unit open: the design packages answer from
// their cache, which the first start wrote. The first form loads it, and opens as it always did.
TEST_F(WaitingForm, NothingOfTheDesignerLoadsBeforeTheFirstForm) {
    WriteFile(Path("Plain.pas"), "unit Plain;\n\ninterface\n\nimplementation\n\nend.\n");
    Run({"-NS"}, [&] { Settle(); });
    Run({"-NS", Path("Plain.pas")}, [&] {
        Settle();
        EXPECT_FALSE(tavrin::LoadedFormDesigner());
        EXPECT_FALSE(LoadedDesigners());
        EXPECT_THAT(DesignerExtensions(), ElementsAre("sfm"));
        // The form designer's library is mapped off the main thread, and the new project follows once it is.
        Menu("File|New|Application", [] {
            EXPECT_FALSE(tavrin::LoadedFormDesigner());
            EXPECT_TRUE(tavrin::FormDesignerMapping());
        });
        ASSERT_TRUE(tavrin::LoadedFormDesigner());
        ASSERT_TRUE(LoadedDesigners());
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() && ActiveDesigner()->GetRootComponent(); });
        EXPECT_EQ(ActiveDesigner()->GetRootComponent()->GetName(), "Form1");
    });
}

// A first form made with no project open, and a frame after it, are made once the form designer's library is
// mapped off the main thread.
TEST_F(WaitingForm, TheFirstFormWithoutAProjectMapsTheDesignerFirst) {
    // The first start writes the design packages' cache, which the next one answers from.
    Run({"-NS"}, [&] { Settle(); });
    Run({"-NS"}, [&] {
        Menu("File|New|Form", [] {
            EXPECT_FALSE(tavrin::LoadedFormDesigner());
            EXPECT_TRUE(tavrin::FormDesignerMapping());
        });
        EXPECT_EQ(ShowDesign()->GetRootComponent()->GetName(), "Form1");
        Menu("File|New|Frame", [] { EXPECT_FALSE(tavrin::FormDesignerMapping()); });
        EXPECT_THAT(ShowDesign()->GetRootComponent()->GetName(), testing::StartsWith("Frame"));
        ExpectMessage("Save changes to Unit2.pas", "NoButton");
        ExpectMessage("Save changes to Unit1.pas", "NoButton");
    });
}

// A unit opened with its form has the form designer's library mapped off the main thread first, and opens with its
// form once it is.
TEST_F(WaitingForm, AUnitOpenedWithItsFormMapsTheDesignerFirst) {
    const std::string unit = Write("Greeting.pas",
                                   "unit Greeting;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
                                   "  TGreeter = class(TForm)\n    Button1: TButton;\n  end;\n\nvar\n  Greeter: "
                                   "TGreeter;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n");
    Write("Greeting.sfm", "object Greeter: TGreeter\n  object Button1: TButton\n    Caption = 'Hello'\n  end\nend\n");
    Run({"-NS"}, [&] {
        ExpectFileDialog({unit});
        Menu("FileOpenItem", [] {
            EXPECT_FALSE(tavrin::LoadedFormDesigner());
            EXPECT_TRUE(tavrin::FormDesignerMapping());
        });
        const auto designer = ShowDesign();
        EXPECT_EQ(designer->GetRootComponent()->GetName(), "Greeter");
        EXPECT_TRUE(designer->FindComponent("Button1"));
    });
}

// A form designer that cannot be loaded is told once, and the new forms are kept all the same: a unit opens as code,
// and saving writes the form file beside it.
TEST_F(WaitingForm, ADesignerThatCannotLoadIsToldAndTheNewFormIsStillMadeAndSaved) {
    Run({"-NS"}, [&] {
        SetDesignersLoader({.Load = [] { throw EPackageError("The library liborvo-form-designer.so is damaged"); },
                            .Extensions = {"sfm"}});
        ExpectMessage("The form designer could not be loaded: The library liborvo-form-designer.so is damaged");
        Menu("File|New|Application");
        EXPECT_FALSE(LoadedDesigners());
        ASSERT_THAT(Page().GetEditBuffer()->FileName(), testing::EndsWith("Unit1.pas"));
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileSaveAllItem");
        EXPECT_THAT(Read("App/Unit1.pas"), HasSubstr("TForm1 = class(TForm)"));
        EXPECT_THAT(Read("App/Unit1.sfm"), HasSubstr("object Form1: TForm1"));
        EXPECT_THAT(Read("App/App.spr"), HasSubstr("Application.CreateForm(TForm1, Form1);"));
        Menu("File|New|Form");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("TForm2 = class(TForm)"));
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

}  // namespace
