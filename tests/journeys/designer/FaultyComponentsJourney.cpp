#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "base/Environment.h"
#include "base/Text.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "host/SessionEnd.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/files/Recovery.h"
#include "tests/journeys/LiveRecovery.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/DesignLibrary.h"

namespace {

using namespace tavrin;

/// A design package whose components' code is wrong: one writes through nil when it is painted, another never returns
/// from painting, another's setter never returns once Value is set, and the last one's getter of Stuck never returns
/// once its Tag is set. Another's setter is busy for twelve seconds, and has the application serve its events all
/// along. The two whose setter of Value is at fault share its declaration.
constexpr char FaultyUnit[] = R"(unit FaultyParts;

interface

uses
  Classes, Controls, Forms, SysUtils;

type
  TBadPaint = class(TCustomControl)
  protected
    procedure Paint; override;
  end;

  TSlowPaint = class(TCustomControl)
  protected
    procedure Paint; override;
  end;

  TSlowLoader = class(TComponent)
  protected
    procedure Loaded; override;
  end;

  TValued = class(TComponent)
  private
    FValue: Integer;
  protected
    procedure SetValue(Value: Integer); virtual; abstract;
  published
    property Value: Integer read FValue write SetValue default 0;
  end;

  TLooper = class(TValued)
  protected
    procedure SetValue(Value: Integer); override;
  end;

  TPumper = class(TValued)
  protected
    procedure SetValue(Value: Integer); override;
  end;

  TStuckReader = class(TComponent)
  private
    function GetStuck: Integer;
    procedure SetStuck(Value: Integer);
  published
    property Stuck: Integer read GetStuck write SetStuck stored False;
  end;

procedure Register;

implementation

procedure TBadPaint.Paint;
begin
  PInteger(nil)^ := 1;
end;

procedure TSlowPaint.Paint;
begin
  while Visible do
    Tag := Tag + 1;
end;

procedure TSlowLoader.Loaded;
begin
  inherited Loaded;
  while Tag <> 0 do
    Tag := Tag + 1;
end;

procedure TLooper.SetValue(Value: Integer);
begin
  while Value <> 0 do
    FValue := Value;
end;

procedure TPumper.SetValue(Value: Integer);
var
  Start: QWord;
  Spin: Integer;
begin
  Start := GetTickCount64;
  while GetTickCount64 - Start < 12000 do
  begin
    for Spin := 1 to 2000000 do
      Tag := Tag + 1;
    Application.ProcessMessages;
  end;
  Tag := 0;
  FValue := Value;
end;

function TStuckReader.GetStuck: Integer;
begin
  Result := Tag;
  while Tag <> 0 do
    Result := Tag;
end;

procedure TStuckReader.SetStuck(Value: Integer);
begin
end;

procedure Register;
begin
  RegisterComponents('Samples', [TBadPaint, TLooper, TStuckReader, TSlowPaint, TSlowLoader, TPumper]);
end;

end.
)";

/// A user who installs a package of faulty components and designs a form with them.
class FaultyComponents : public DesignerUser {
protected:
    static bool OnPalette(const char* className) {
        return Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName(className, true) != nullptr;
    }
    /// Component > Install Component, into a new package FaultPack; then a new application's form in front.
    void InstallAndDesign() {
        InstallInNewPackage(Write("Faults/FaultyParts.pas", FaultyUnit), Path("Faults/FaultPack.spk"));
        WaitForDesignLibrary();
        WaitFor([] {
            return OnPalette("TBadPaint") && OnPalette("TLooper") && OnPalette("TStuckReader") &&
                   OnPalette("TSlowPaint");
        });
        Menu("FileSaveAllItem");
        Menu("File|New|Application");
        ShowDesign();
    }
    /// Where the IDE keeps the name of a component's call that did not return.
    static std::string StallRecord() { return JoinPath(CacheDirectory(), "Olvanta/design/stalled-call"); }
};

TEST_F(FaultyComponents, OneThatFailsInPaintIsNamedOnceAndShowsAsAPlaceholderAndTheFormGoesOn) {
    Run({"-NS"}, [&] {
        InstallAndDesign();
        ExpectMessage("The component BadPaint1 (TBadPaint, package FaultPack) failed while drawing itself: Access "
                      "violation. It is drawn as a placeholder until the form is opened again.");
        ASSERT_TRUE(Place("TBadPaint", QPoint(40, 40)));
        WaitForDialogs();
        Screenshot("faulty-paint-placeholder");

        // Drawn again and again, it is the placeholder, framed in red, and nothing more is said.
        auto& placeholder = Get<QWidget>("BadPaint1");
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(placeholder.grab().toImage().pixelColor(0, 0), QColor(Qt::red)) << round;
        Settle();

        // The rest of the IDE works: another control is placed beside it.
        const auto button = Place("TButton", QPoint(200, 40));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetName(), "Button1");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(FaultyComponents, OneWhoseSetterNeverReturnsIsNamedAtTheNextStart) {
    RunUntilStuck(
        {"-NS"},
        [&] {
            InstallAndDesign();
            ASSERT_TRUE(Place("TLooper", QPoint(40, 40)));
            Enter("Value", "42");  // never comes back
        },
        [&] { return FileExists(StallRecord()); });
    EXPECT_EQ(ReadFile(StallRecord()),
              "The component Looper1 (TLooper, package FaultPack) did not return from setting Value; the IDE was "
              "ended.\n");
    // Whether the new form was copied before the setter stalled depends on how busy the machine is; the copies and
    // their offer at the next start are the next journey's, so this one starts again without them.
    DeleteTree(RecoveryDirectory());

    // The next start says so once the window shows, and then no more.
    ExpectMessage("The component Looper1 (TLooper, package FaultPack) did not return from setting Value; the IDE "
                  "was ended.");
    Run({"-NS"}, [&] { WaitForDialogs(); });
    EXPECT_FALSE(FileExists(StallRecord()));
    Run({"-NS"});
}

/// A setter that never returns is stopped after a while, as a fault in it would be: the user is told which, and goes
/// on designing; what was typed elsewhere is still there, and nothing is named at the next start.
TEST_F(FaultyComponents, OneWhoseSetterNeverReturnsIsStoppedAndTheIDEGoesOn) {
    Run({"-NS"}, [&] {
        InstallAndDesign();
        ASSERT_TRUE(Place("TLooper", QPoint(40, 40)));
        const std::string unit = Page().GetEditBuffer()->FileName();
        As<IModule>(FindDocModule(unit))->GetSource()->GetUndoableWriter()->Insert("{ typed }");
        ExpectMessage(
            "The component Looper1 (TLooper, package FaultPack) did not return from setting Value within 10 "
            "seconds and was stopped");
        Enter("Value", "42");
        WaitForDialogs();
        WaitFor([&] { return !FileExists(StallRecord()); });  // the call returned after all
        const auto button = Place("TButton", QPoint(200, 40));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetName(), "Button1");
        EXPECT_THAT(ReadAllText(*As<IModule>(FindDocModule(unit))->GetSource()->GetReader()),
                    testing::StartsWith("{ typed }"));
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"});
}

/// A setter that takes long but has the application serve its events meanwhile leaves the window live: it is not
/// stopped, and the value it was given is set.
TEST_F(FaultyComponents, OneWhoseLongSetterServesTheEventsIsNotStopped) {
    Run({"-NS"}, [&] {
        InstallAndDesign();
        ASSERT_TRUE(Place("TPumper", QPoint(40, 40)));
        Enter("Value", "42");
        WaitForDialogs();
        EXPECT_EQ(GoTo("Value").text().toStdString(), "42");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(FaultyComponents, OneWhosePaintNeverReturnsIsStoppedAndShowsAsAPlaceholder) {
    Run({"-NS"}, [&] {
        InstallAndDesign();
        ExpectMessage(
            "The component SlowPaint1 (TSlowPaint, package FaultPack) did not return from drawing itself "
            "within 10 seconds and was stopped. It is drawn as a placeholder until the form is opened again.");
        ASSERT_TRUE(Place("TSlowPaint", QPoint(40, 40)));
        WaitForDialogs();
        EXPECT_EQ(Get<QWidget>("SlowPaint1").grab().toImage().pixelColor(0, 0), QColor(Qt::red));
        const auto button = Place("TButton", QPoint(200, 40));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetName(), "Button1");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(FaultyComponents, OneWhoseLoadedNeverReturnsIsStoppedAsItsFormOpensAndTheOtherFilesStay) {
    Run({"-NS"}, [&] { InstallAndDesign(); });
    Write("Loads/Unit1.pas",
          "unit Unit1;\n\ninterface\n\nuses\n  Classes, Forms, FaultyParts;\n\ntype\n  TForm1 = class(TForm)\n"
          "    SlowLoader1: TSlowLoader;\n  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n");
    Write("Loads/Unit1.sfm", "object Form1: TForm1\n  object SlowLoader1: TSlowLoader\n    Tag = 1\n  end\nend\n");
    Write("notes.txt", "notes\n");
    Run({"-NS", Path("notes.txt")}, [&] {
        As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetUndoableWriter()->Insert("typed ");
        ExpectFileDialog({Path("Loads/Unit1.pas")});
        ExpectMessage(
            "The component SlowLoader1 (TSlowLoader, package FaultPack) did not return from being loaded as its form "
            "was read within 10 seconds and was stopped");
        Menu("FileOpenItem");
        WaitForDialogs();
        Screenshot("slow-loader-stopped");
        EXPECT_THAT(ReadAllText(*As<IModule>(FindDocModule(Path("notes.txt")))->GetSource()->GetReader()),
                    testing::StartsWith("typed notes"));
        ExpectMessage("Save changes to notes.txt?", "NoButton");
    });
}

/// What the user typed in the form's unit and did on the form a moment before a component's setter stalls, too soon
/// for the copy that follows a change, is in the copies that killing the frozen IDE leaves.
TEST_F(FaultyComponents, WhatWasDoneJustBeforeASetterStallsOutlivesTheKill) {
    RunUntilStuck(
        {"-NS"},
        [&] {
            InstallAndDesign();
            ASSERT_TRUE(Place("TLooper", QPoint(40, 40)));
            const std::string unit = Page().GetEditBuffer()->FileName();
            Write("unit", unit);
            As<IModule>(FindDocModule(unit))->GetSource()->GetUndoableWriter()->Insert("{ typed }");
            Enter("Value", "42");  // never comes back
        },
        [&] { return FileExists(StallRecord()); });
    const std::string unit = Read("unit");
    const auto copies = RecoveryCopies();
    EXPECT_TRUE(std::ranges::any_of(copies, [&](const TRecoveryCopy& copy) {
        return copy.Kind == TRecoveryKind::Text && copy.Original == unit &&
               ReadFile(copy.Copy).starts_with("{ typed }");
    })) << "the text typed in the unit";
    EXPECT_TRUE(std::ranges::any_of(copies, [](const TRecoveryCopy& copy) {
        return copy.Kind == TRecoveryKind::Form && ContainsStr(ReadFile(copy.Copy), "Looper1");
    })) << "the component placed";
    DeleteTree(RecoveryDirectory());
    ExpectMessage("did not return from setting Value; the IDE was ended.");
    Run({"-NS"}, [&] { WaitForDialogs(); });
}

/// What the user typed in another unit a moment before selecting a component whose getter never returns, too soon
/// for the copy that follows a change, is in the copies that killing the frozen IDE leaves, and the next start offers
/// it.
TEST_F(FaultyComponents, WhatWasTypedJustBeforeAGetterStallsOutlivesTheKill) {
    RunUntilStuck(
        {"-NS"},
        [&] {
            InstallAndDesign();
            const auto reader = Place("TStuckReader", QPoint(40, 40));
            ASSERT_TRUE(reader);
            // Its Tag is set while the form is selected, so that the Object Inspector does not read Stuck yet.
            const auto designer = ActiveDesigner();
            designer->SelectComponent(designer->GetRootComponent());
            Settle();
            reader->SetPropValue("Tag", "1");
            const std::string unit = Page().GetEditBuffer()->FileName();
            Menu("File|New|Unit");
            const std::string other = Page().GetEditBuffer()->FileName();
            Write("unit", other);
            FindDocModule(unit)->Show();
            ShowDesign();
            // The copy that follows the earlier changes is written: what is typed now waits for one of its own.
            WaitFor(host::RecoveryCopiesSettled);
            As<IModule>(FindDocModule(other))->GetSource()->GetUndoableWriter()->Insert("{ typed }");
            ClickForm(Where(reader));  // never comes back
        },
        [&] { return FileExists(StallRecord()); });
    const std::string other = Read("unit");
    EXPECT_TRUE(std::ranges::any_of(RecoveryCopies(), [&](const TRecoveryCopy& copy) {
        return copy.Kind == TRecoveryKind::Text && copy.Original == other &&
               ReadFile(copy.Copy).starts_with("{ typed }");
    })) << "the text typed in the other unit";
    // The next start says which component held the IDE, and offers it.
    ExpectMessage(
        "The component StuckReader1 (TStuckReader, package FaultPack) did not return from reading Stuck; "
        "the IDE was ended.");
    ExpectDialog("RecoveryDialog", [&](QWidget& dialog) {
        EXPECT_THAT(Items(&Get<QListWidget>("RecoveryList")), testing::Contains(testing::HasSubstr(other)));
        while (dialog.isVisible())
            Click("DiscardButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        WaitForDialogs();
    });
    EXPECT_TRUE(RecoveryCopies().empty());
}

TEST_F(FaultyComponents, ASetterThatNeverReturnsStillEndsBySigtermWithTheCopiesOfEarlierEdits) {
    RunUntilStuck(
        {"-NS"},
        [&] {
            InstallAndDesign();
            ASSERT_TRUE(Place("TLooper", QPoint(40, 40)));
            // The form's change is copied a moment later, while the IDE goes on. Each set that follows writes its
            // changed copies under new names and removes those before them: a copy listed here may be gone before it
            // is read, and the one that replaced it is read in a later look.
            WaitFor([] {
                for (const TFileInfo& copy : ListDirectory(RecoveryDirectory(), "*.sfm"))
                    if (const auto bytes = ReadUnlessReplaced(JoinPath(RecoveryDirectory(), copy.Name));
                        bytes && ContainsStr(*bytes, "Looper1"))
                        return true;
                return false;
            });
            const int log = open(Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(log, 0);
            dup2(log, STDERR_FILENO);
            Enter("Value", "42");  // never comes back
        },
        [&] { return FileExists(StallRecord()); }, SIGTERM);
    EXPECT_THAT(Read("stderr.txt"),
                testing::AllOf(testing::HasSubstr("did not answer SIGTERM within five seconds"),
                               testing::HasSubstr("The component Looper1 (TLooper, package FaultPack) did not "
                                                  "return from setting Value")));
    const auto copies = RecoveryCopies();
    ASSERT_TRUE(std::ranges::any_of(copies, [](const TRecoveryCopy& copy) {
        return copy.Kind == TRecoveryKind::Form && ContainsStr(ReadFile(copy.Copy), "Looper1");
    })) << "the form with the component placed before the setter stalled";

    // The next start says which component held the IDE, and offers the copies.
    ExpectMessage(
        "The component Looper1 (TLooper, package FaultPack) did not return from setting Value; the IDE "
        "was ended.");
    ExpectDialog("RecoveryDialog", [](QWidget& dialog) {
        while (dialog.isVisible())
            Click("DiscardButton");
    });
    Run({"-NS"}, [&] {
        Click("RecoveryShowButton");
        WaitForDialogs();
    });
    EXPECT_TRUE(RecoveryCopies().empty());
    EXPECT_FALSE(FileExists(StallRecord()));
}

}  // namespace
