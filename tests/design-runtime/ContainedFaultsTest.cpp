#include <unistd.h>
#include <QImage>
#include <QPushButton>
#include <csignal>
#include <cstring>
#include <deque>
#include <thread>

#include "design-runtime/CallWatch.h"
#include "design-runtime/Faults.h"
#include "tests/design-runtime/Fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Forms.h"

namespace design {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// A package whose painted control writes through nil in Paint, whose component's Value setter spins for as long as
/// the file that its HoldFile names exists, whose other component refuses to be made, and whose last one has a thread
/// of its own queue a call that fails, then one that says it is done.
constexpr char ContainedUnit[] = R"(unit Contained;
interface
uses Classes, SysUtils, Controls;
type
  TBadPaint = class(TCustomControl)
  private
    FPaints: Integer;
  protected
    procedure Paint; override;
  published
    property Paints: Integer read FPaints;
  end;
  THolder = class(TComponent)
  private
    FValue: Integer;
    FHoldFile: string;
    procedure SetValue(Value: Integer);
  published
    property Value: Integer read FValue write SetValue default 0;
    property HoldFile: string read FHoldFile write FHoldFile;
  end;
  TRaiser = class(TComponent)
  public
    constructor Create(AOwner: TComponent); override;
  end;
  TQueuer = class(TComponent)
  private
    FSay: string;
    FDone: Boolean;
    { Kept until the component goes: a thread's queued calls go with it. }
    FThread: TThread;
    procedure SetSay(const Value: string);
    procedure Failing;
    procedure Finish;
  published
    property Say: string read FSay write SetSay;
    property Done: Boolean read FDone;
  public
    destructor Destroy; override;
  end;
procedure Register;
implementation
type
  TQueueing = class(TThread)
  private
    FQueuer: TQueuer;
  protected
    procedure Execute; override;
  end;
procedure TQueueing.Execute;
begin
  Queue(FQueuer.Failing);
  Queue(FQueuer.Finish);
end;
procedure TQueuer.SetSay(const Value: string);
var
  Thread: TQueueing;
begin
  FSay := Value;
  Thread := TQueueing.Create(True);
  Thread.FQueuer := Self;
  FThread := Thread;
  Thread.Start;
end;
destructor TQueuer.Destroy;
begin
  if FThread <> nil then
  begin
    FThread.WaitFor;
    FThread.Free;
  end;
  inherited Destroy;
end;
procedure TQueuer.Failing;
begin
  raise Exception.Create('TQueuer says ' + FSay);
end;
procedure TQueuer.Finish;
begin
  FDone := True;
end;
procedure TBadPaint.Paint;
begin
  Inc(FPaints);
  PInteger(nil)^ := FPaints;
end;
procedure THolder.SetValue(Value: Integer);
begin
  while (FHoldFile <> '') and FileExists(FHoldFile) do
    Inc(FValue);
  FValue := Value;
end;
constructor TRaiser.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  raise Exception.Create('TRaiser refuses to be made');
end;
procedure Register;
begin
  RegisterComponents('Samples', [TBadPaint, THolder, TRaiser, TQueuer]);
end;
end.
)";

class ContainedFaults : public DesignLibraryTest {
protected:
    // Only this package: the fixture's faulty one is not needed here.
    void SetUp() override {
        UseOnly("Contained", ContainedUnit);
        OnComponentFault([this](const std::string& message) { Faults.push_back(message); });
    }
    void TearDown() override { OnComponentFault(nullptr); }

    std::vector<std::string> Faults;
};

// What a component's thread queues for the main thread runs on the IDE's, in order; a queued call that fails is
// reported, and those after it still run.
TEST_F(ContainedFaults, ACallQueuedByAComponentsThreadRunsOnTheIDEsThreadAndItsFailureIsReported) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle queuer = library.CreateComponent(form->Handle(), "TQueuer");
    library.SetProperty(queuer, "Say", "hello");
    EXPECT_TRUE(WaitUntil([&] { return library.GetProperty(queuer, "Done") == "True"; }));
    EXPECT_THAT(Faults, ElementsAre(HasSubstr("TQueuer says hello")));
}

class ContainedFaultsOnceTheEnvironmentMoved : public ContainedFaults {
protected:
    // Set before the library loads, so that the list of variables it is handed is one that the C library allocated
    // and frees when it moves.
    const TScopedProcessEnvironmentVariable Earlier{"CONTAINED_SET_BEFORE_LOADING", "1"};
};

// Code in the process adds variables once the design library was loaded (the IDE keeps its own apart, a package's
// code may not), until the C library moves their list and frees the one the library was handed. A component's thread started then asks the environment for its locale as it begins: it
// runs, and its calls reach the IDE's thread.
TEST_F(ContainedFaultsOnceTheEnvironmentMoved, AComponentsThreadStartsAndRuns) {
    char** const handed = environ;
    std::deque<TScopedProcessEnvironmentVariable> added;
    while (environ == handed && added.size() < 10000)
        added.emplace_back("CONTAINED_SET_WHILE_DESIGNING_" + std::to_string(added.size()), "1");
    ASSERT_NE(environ, handed);

    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle queuer = library.CreateComponent(form->Handle(), "TQueuer");
    library.SetProperty(queuer, "Say", "hello");
    EXPECT_TRUE(WaitUntil([&] { return library.GetProperty(queuer, "Done") == "True"; }));
    EXPECT_THAT(Faults, ElementsAre(HasSubstr("TQueuer says hello")));
}

TEST_F(ContainedFaults, AComponentFailingInPaintIsNamedOnceAndThenDrawnAsAPlaceholder) {
    // The library shows no message box of its own: that would run in the middle of painting, again and again.
    OnNextDialog([](QWidget& box) { ADD_FAILURE() << "The design library showed a box: " << Text(&box); });
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle bad = library.CreateComponent(form->Handle(), "TBadPaint");
    library.SetProperty(bad, "Left", "20");
    library.SetProperty(bad, "Top", "30");
    library.SetProperty(bad, "Width", "100");
    library.SetProperty(bad, "Height", "60");
    const THandle button = library.CreateComponent(form->Handle(), "TButton");
    library.SetProperty(button, "Left", "200");

    const QImage first = Host.grab().toImage();
    const QImage second = Host.grab().toImage();
    ASSERT_EQ(Faults.size(), 1u);
    EXPECT_THAT(Faults[0], HasSubstr("The component BadPaint1 (TBadPaint, package Contained) failed while drawing "
                                     "itself: Access violation"));
    EXPECT_THAT(Faults[0], HasSubstr("placeholder until the form is opened again"));
    // Its Paint ran once; from then on the placeholder is drawn, framed in red.
    EXPECT_EQ(library.GetProperty(bad, "Paints"), "1");
    auto* widget = Host.findChild<QWidget*>("BadPaint1");
    ASSERT_TRUE(widget);
    const QPoint corner = widget->mapTo(&Host, QPoint(0, 0));
    for (const QImage& image : {first, second})
        EXPECT_EQ(image.pixelColor(corner), QColor(Qt::red));

    // The rest of the form goes on: another component is placed and shows.
    library.SetProperty(button, "Caption", "Still here");
    const THandle other = library.CreateComponent(form->Handle(), "TButton");
    EXPECT_EQ(library.GetProperty(other, "Name"), "Button2");
    Host.grab();
    EXPECT_EQ(Host.findChild<QPushButton*>("Button1")->text(), "Still here");
    EXPECT_EQ(Faults.size(), 1u);

    // Opened again, the form's control is called on once more.
    Runtime.Close(*form);
    const auto again = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const THandle anew = library.CreateComponent(again->Handle(), "TBadPaint");
    Host.grab();
    EXPECT_EQ(library.GetProperty(anew, "Paints"), "1");
    EXPECT_EQ(Faults.size(), 2u);
}

TEST_F(ContainedFaults, AConstructorThatRaisesIsTheCallsErrorAndLeavesNothingBehind) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    EXPECT_THAT([&] { Runtime.Library().CreateComponent(form->Handle(), "TRaiser"); },
                testing::ThrowsMessage<EDesignError>(HasSubstr("TRaiser refuses to be made")));
    EXPECT_EQ(form->Components().size(), 1u);
    EXPECT_TRUE(Faults.empty());
    EXPECT_EQ(StalledCall(std::chrono::milliseconds(0)), "");
}

TEST_F(ContainedFaults, ACallThatDoesNotReturnIsNamedFromAnotherThreadAndLeftForTheNextStart) {
    // The watchdog starts once in the process, with the record file it is given first: a run of the test again uses
    // that file too, in a folder that lasts as long as the process.
    static const TTempDirectory watched;
    const std::string record = watched / "stalled-call";
    WatchDesignCalls(record);
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);
    const auto& library = Runtime.Library();
    const THandle holder = library.CreateComponent(form->Handle(), "THolder");
    EXPECT_EQ(StalledCall(std::chrono::milliseconds(0)), "");

    // While the setter spins on this thread, another sees which call it is, the record file says so, and then the
    // other thread lets the setter return.
    const std::string hold = Temporary / "hold";
    WriteFile(hold, "");
    library.SetProperty(holder, "HoldFile", hold);
    std::string seen, seenBySignalSafeCall, recorded;
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (recorded.empty() && std::chrono::steady_clock::now() < deadline) {
            if (FileExists(record))
                recorded = ReadFile(record);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        seen = StalledCall();
        char buffer[64];
        const size_t length = StalledCall(buffer, sizeof buffer);
        seenBySignalSafeCall.assign(buffer, length);
        DeleteFile(hold);
    });
    library.SetProperty(holder, "Value", "7");
    watcher.join();

    const std::string sentence =
        "The component Holder1 (THolder, package Contained) did not return from setting Value";
    EXPECT_EQ(seen, sentence);
    EXPECT_EQ(seenBySignalSafeCall, sentence.substr(0, 63));  // cut to the buffer, with its closing zero
    EXPECT_EQ(recorded, sentence + "; the IDE was ended.\n");
    EXPECT_EQ(library.GetProperty(holder, "Value"), "7");
    EXPECT_EQ(StalledCall(std::chrono::milliseconds(0)), "");

    // The call returned after all: the watchdog takes the record back, and the next start has nothing to tell.
    EXPECT_TRUE(WaitUntil([&] { return !FileExists(record); }));
    EXPECT_EQ(TakeStalledDesignCall(record), std::nullopt);
    // A session ended in the call leaves it, and the next start tells it once.
    WriteFile(record, recorded);
    EXPECT_EQ(TakeStalledDesignCall(record), sentence + "; the IDE was ended.");
    EXPECT_FALSE(FileExists(record));
}

/// The signal that stops a call which runs on and on is let pass where the thread runs outside the design library,
/// and comes again: a read that the thread waits in there meanwhile, in the C library, goes on as if it never came.
TEST_F(ContainedFaults, TheStoppingSignalLetPassCutsNoWaitOfTheThreadShort) {
    const auto form = Runtime.CreateRoot("TForm", "TForm1", &Host);  // the library's handlers are in place
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pthread_t self = pthread_self();
    std::thread stopper([&] {
        for (int sent = 0; sent < 3; ++sent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sigval value{};
            pthread_sigqueue(self, SIGFPE, value);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(ends[1], "x", 1), 1);
    });
    char byte = 0;
    const ssize_t got = read(ends[0], &byte, 1);
    const int error = errno;
    stopper.join();
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(got, 1) << strerror(error);
    EXPECT_EQ(byte, 'x');
}

}  // namespace
}  // namespace design
