#include "tests/debug-kernel/Debuggee.h"
#include "tests/support/CountedGdb.h"

namespace vorn {
namespace {

/// Counts what the session sends gdb, from before it starts its first.
class GdbKernelHover : protected TCountedGdb, public Debuggee {
protected:
    /// What a hint does: the value, and the walk that gives it its expand button.
    std::pair<std::string, TStrings> Hover(IVornThread& thread, std::string_view expr) {
        const std::string value = Evaluate(thread, expr);
        Ref<IVornInspect> inspect;
        EXPECT_TRUE(Read(thread.Inspect(expr, {}, inspect), inspect)) << expr << ": " << LastError();
        TStrings members;
        if (inspect) {
            inspect->SetDisplayFlags(0);
            for (uint32_t i = 0; i < inspect->GetMemberCount(TMemberList::Data); ++i) {
                TInspectMember member;
                inspect->GetMember(TMemberList::Data, i, member);
                members.push_back(Format("%s: %s = %s", member.Name, member.Type, member.Value));
            }
        }
        return {value, members};
    }
};

// A hint on an object in a handler shows its value, and its expand button its members, from a few commands: what
// gdb tells once a stop (the classes' fields and their types, a value read without side effects) is not asked again,
// and a change of gdb's language is sent only where the next command needs it. What the program changes shows.
TEST_F(GdbKernelHover, AHintOnAnObjectCostsAFewCommandsAndShowsWhatTheProgramChanged) {
    const auto [proc, thread] = StartAndRunToLine("handler", 41);
    const struct {
        std::string_view expr, value;
        size_t most;
        TStrings members;
    } hovers[] = {
        {"Sender", "$*", 20, {}},
        // An empty string that a class above declares shows as one, as the value's own would, and a routine held
        // there as the routine or nil; a nil object, class or pointer stays nil.
        {"Self",
         "(FOBSERVERS: nil; FOWNER: nil; FNAME: ''; *; FVCLCOMOBJECT: nil; *; FCaption: 'Form1'; FLeft: 0; *; "
         "FOnClick: nil; FParent: nil; FHint: ''; *; Button1: $*; "
         "Label1: $*; FClicks: 0; FCounts: (0, 0, 0); FTitle: 'Title')",
         30,
         {"FOWNER: TComponent = nil", "FNAME: AnsiString = ''", "FCOMPONENTSTATE: TCOMPONENTSTATE = []",
          "FCaption: AnsiString = 'Form1'", "FVisible: Boolean = False", "FParent: TControl = nil",
          "FHint: AnsiString = ''", "FScale: Double = 0", "Button1: TButton = $*", "FCounts: LongInt (*)[] = (0, 0, 0)",
          "FTitle: AnsiString = 'Title'"}},
        // The classes that it shares with Self have been read; the routine that its OnClick holds is looked up.
        {"Button1",
         "(FOBSERVERS: nil; FOWNER: $*; FNAME: 'Button1'; *; FCaption: 'OK'; *; FOnClick: (Proc: *Button1Click; Self: "
         "$*); FParent: $*; FHint: ''; *; FModalResult: 0)",
         22,
         {"FNAME: AnsiString = 'Button1'", "FParent: TControl = $*", "FHint: AnsiString = ''",
          "FModalResult: LongInt = 0"}},
        {"Label1",
         "(FOBSERVERS: nil; *; FNAME: ''; *; FCaption: ''; *; FWordWrap: False)",
         18,
         {"FCaption: AnsiString = ''", "FOnClick: TNotifyEvent = nil", "FParent: TControl = nil", "FText: * = ''",
          "FNote: * = ''", "FLink: * = nil"}},
        {"FTitle", "'Title'", 12, {}},
        // Read once a stop.
        {"Self", "(FOBSERVERS: nil; *; FClicks: 0; *)", 0, {"FClicks: LongInt = 0"}},
        {"Sender", "$*", 0, {}},
    };
    for (const auto& hover : hovers) {
        const size_t before = CommandsSent();
        const auto [value, members] = Hover(*thread, hover.expr);
        EXPECT_THAT(value, testing::MatchesRegex(Wildcard(hover.value))) << hover.expr;
        EXPECT_LE(CommandsSent() - before, hover.most) << hover.expr;
        for (const auto& member : hover.members)
            EXPECT_THAT(members, testing::Contains(testing::MatchesRegex(Wildcard(member)))) << hover.expr;
    }
    // A change that the user makes, and a step of the program, show at once.
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("FTitle", "'Changed'", result, code))) << LastError();
    EXPECT_THAT(Hover(*thread, "Self").first, testing::HasSubstr("FTitle: 'Changed'"));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_THAT(Hover(*thread, "Self").first, testing::HasSubstr("FClicks: 1;"));
    EXPECT_THAT(Hover(*thread, "Self").second, testing::Contains("FClicks: LongInt = 1"));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("1")) << Printed;
}

}  // namespace
}  // namespace vorn
