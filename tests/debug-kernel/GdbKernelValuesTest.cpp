#include <sys/resource.h>
#include <set>

#include "GdbKernel.h"
#include "pellam/source-model/project/PropertyDeclReader.h"

namespace vorn {
namespace {

TEST_F(GdbKernel, EmptyValuesShowAsPascalDoes) {
    const auto proc = Start("values");
    const auto thread = MainThread(*proc);
    EXPECT_EQ(Evaluate(*thread, "Greeting"), "''");
    EXPECT_EQ(Evaluate(*thread, "Shape"), "nil");
    EXPECT_EQ(Evaluate(*thread, "Numbers"), "()");
    EXPECT_EQ(Evaluate(*thread, "Done"), "False");
}

TEST_F(GdbKernel, ATypedPointerToARecordShowsWhatItPointsAtAndAnInterfaceItsObject) {
    const auto [proc, thread] = StartAndRunToLine("pointers", 33);
    EXPECT_EQ(Evaluate(*thread, "Shape"), "TSquare(FREFCOUNT: 1; FDESTROYCOUNT: 0; REFCOUNT: 1; Size: 7)");
    EXPECT_EQ(Evaluate(*thread, "NoShape"), "nil");
    EXPECT_EQ(Evaluate(*thread, "P"), "^(A: 1; B: 'x')");
    EXPECT_EQ(Evaluate(*thread, "Empty"), "nil");
    EXPECT_EQ(Evaluate(*thread, "Bad"), "$00000010 (cannot be read)");
    // An untyped pointer has nothing to show but its address, as Pascal writes it, at the width of an address.
    EXPECT_THAT(Evaluate(*thread, "Untyped"), testing::MatchesRegex("\\$([0-9A-F]{8}|[0-9A-F]{16})"));
}

TEST_F(GdbKernel, ReadsDynamicArraysOfEveryKindWithTheirBounds) {
    const auto proc = Start("dynarrays");
    const auto thread = MainThread(*proc);
    struct TCase {
        std::string_view expr, value;
    };
    const auto check = [&](std::initializer_list<TCase> cases) {
        for (const auto& c : cases)
            EXPECT_EQ(Evaluate(*thread, c.expr), c.value) << c.expr;
    };
    RunToLine(*proc, "dynarrays", 26);  // inside a function that returns one
    check({
        {"Result", "(0, 1, 4, 9)"},
        {"Result[Count - 1]", "9"},
        {"Local", "(4, 5)"},
        {"Local[1] + Result[2]", "9"},
        // Rather than memory past the array.
        {"Local[2]", "error: Index 2 is out of range: the array holds 2 elements, from 0 to 1"},
        {"Result[Count]", "error: Index 4 is out of range: the array holds 4 elements, from 0 to 3"},
        {"Length(Result)", "4"},
        {"High(Result)", "3"},
        {"Low(Result)", "0"},
        {"Length(Count)", "error: LENGTH needs a dynamic array, an open array or a string"},
    });
    // The compiler gives the result several names that differ only in case: the locals list it once.
    Ref<IVornInspect> functionLocals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, 1, functionLocals), functionLocals));
    TStrings names;
    for (uint32_t index = 0; index < functionLocals->GetMemberCount(TMemberList::Data); ++index)
        if (TInspectMember local; IsOk(functionLocals->GetMember(TMemberList::Data, index, local)))
            names.push_back(local.Name);
    EXPECT_EQ(Join(names, " "), "Result Count Squares Local K");
    RunToLine(*proc, "dynarrays", 36);  // a var parameter and an open array
    check({
        {"Target", "(11, 21, 31)"},
        {"Target[K]", "31"},
        {"Source[1]", "20"},
        {"Source[3]", "error: Index 3 is out of range: the array holds 3 elements, from 0 to 2"},
        {"Target[K - 3]", "error: Index -1 is out of range: the array holds 3 elements, from 0 to 2"},
        {"Length(Source)", "3"},
        {"High(Source)", "2"},
    });
    // An open array is named as the routine declares it, not as gdb's C does.
    Ref<IVornInspect> source;
    ASSERT_TRUE(Read(thread->Inspect("Source", {}, source), source));
    ASSERT_FALSE(source->GetError()) << source->GetErrorText();
    EXPECT_EQ(source->GetTypeName(), "array of LongInt");
    RunToLine(*proc, "dynarrays", 50);  // globals
    check({
        {"Numbers", "(11, 21, 31)"},
        {"Empty", "()"},
        {"Empty[0]", "error: Index 0 is out of range: the array holds no elements"},
        {"Length(Empty)", "0"},
        {"High(Empty)", "-1"},
        {"Items", "((Key: 1; Name: 'one'), (Key: 2; Name: 'two'))"},
        {"Items[1]", "(Key: 2; Name: 'two')"},
        {"Items[1].Name", "'two'"},
        {"Items[I - 5].Key + 1", "2"},
        // In gdb's C "=" would assign: a comparison is never read there.
        {"Items[1].Key = 5", "error: Type TITEMS is not a structure or union type."},
        {"Items[1].Key", "2"},
        {"Grid", "((0, 1, 2), (3, 4, 5))"},
        {"Grid[1][2]", "5"},
        {"Grid[I - 4][0]", "3"},
        {"Grid[2][0]", "error: Index 2 is out of range: the array holds 2 elements, from 0 to 1"},
        {"Grid[1][3]", "error: Index 3 is out of range: the array holds 3 elements, from 0 to 2"},
        // Indexed as the program may write it, by both at once.
        {"Grid[1, 2]", "5"},
        {"Grid[I - 4, 0]", "3"},
        {"Grid[0, 3]", "error: Index 3 is out of range: the array holds 3 elements, from 0 to 2"},
        {"Length(Grid[1])", "3"},
        {"Length(Title)", "4"},
        {"High(Title)", "4"},
        {"Low(Title)", "1"},
        {"Length(\nNumbers)", "3"},  // a line break is a blank here too
        {"Length(Numbers) + 1", "error: No symbol \"Length\" in current context."},
    });
    // Nor is an element past the end written: that memory is another's.
    std::string written;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Numbers[3]", "99", {}, written, code))) << LastError();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(written, "Index 3 is out of range: the array holds 3 elements, from 0 to 2");
    ASSERT_TRUE(IsOk(thread->Modify("Numbers[2]", "99", {}, written, code))) << LastError();
    EXPECT_EQ(written, "99");
    EXPECT_EQ(Evaluate(*thread, "Numbers"), "(11, 21, 99)");

    // The inspector walks them element by element, down into arrays of arrays and records.
    Ref<IVornInspect> grid;
    ASSERT_TRUE(Read(thread->Inspect("Grid", {}, grid), grid));
    ASSERT_FALSE(grid->GetError()) << grid->GetErrorText();
    ASSERT_EQ(grid->GetMemberCount(TMemberList::Data), 2u);
    TInspectMember member;
    ASSERT_TRUE(IsOk(grid->GetMember(TMemberList::Data, 1, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "[1]=(3, 4, 5)");
    Ref<IVornInspect> row;
    ASSERT_TRUE(Read(grid->Inspect(TMemberList::Data, 1, row), row));
    ASSERT_EQ(row->GetMemberCount(TMemberList::Data), 3u);
    ASSERT_TRUE(IsOk(row->GetMember(TMemberList::Data, 2, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "[2]=5");
    Ref<IVornInspect> items;
    ASSERT_TRUE(Read(thread->Inspect("Items", {}, items), items));
    ASSERT_TRUE(IsOk(items->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "[0]=(Key: 1; Name: 'one')");
    // A range of them, of records or of an array's own elements.
    for (const auto& [inspect, start, listed] :
         {std::tuple(items, 1, "[1]=(Key: 2; Name: 'two')"), std::tuple(row, 2, "[2]=5")}) {
        ASSERT_TRUE(Read(inspect->SetRange(start, 5), inspect)) << LastError();
        ASSERT_EQ(inspect->GetMemberCount(TMemberList::Data), 1u) << listed;
        ASSERT_TRUE(IsOk(inspect->GetMember(TMemberList::Data, 0, member)));
        EXPECT_EQ(member.Name + "=" + member.Value, listed);
    }
}

// The inspector names an object's ancestors as their declarations spell them, the root first, where gdb names them in
// the compiler's upper case: the program's own classes as its source does, those of the libraries as the start told.
TEST_F(GdbKernel, TheInspectorNamesAnObjectsAncestorsAsDeclared) {
    const auto proc = Start("handler", {}, {}, [](std::string_view upper) {
        return upper == "TPERSISTENT" ? "TPersistent" : upper == "TCOMPONENT" ? "TComponent" : "";
    });
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "handler", 41);
    Ref<IVornInspect> form;
    ASSERT_TRUE(Read(thread->Inspect("Form1", {}, form), form));
    ASSERT_FALSE(form->GetError()) << form->GetErrorText();
    TStrings names;
    for (uint32_t index = 0; index < form->GetAncestorCount(); ++index) {
        TInspectAncestor ancestor;
        ASSERT_TRUE(IsOk(form->GetAncestor(index, ancestor)));
        names.push_back(ancestor.Name);
    }
    EXPECT_THAT(names, testing::ElementsAre("TObject", "TPersistent", "TComponent", "TControl"));
}

// A field and an enumeration's value are spelt as the unit that declares them does, where the file that the program
// stopped in only uses them, in its own way; the unit beside it is read for them aside, which is told, and the names
// asked for meanwhile are answered at once, as the sources read so far spell them.
TEST_F(GdbKernel, FieldsAndEnumerationValuesAreSpeltAsTheirUnitDeclaresThem) {
    ForceDirectories(Folder);
    CopyFile(Format("%s/tests/debug-kernel/speltform.pas", LINTERA_SOURCE_DIR), Folder + "/speltform.pas",
             TOverwrite::Yes);
    std::atomic<int> read = 0;
    TProcessStart start{
        .ExeName = Compile("spelt"), .Terminal = Terminal.SlaveName(), .SourceWordsRead = [&read] { ++read; }};
    uint32_t id = 0;
    const int stops = Client->Stops;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops; })) << Join(Client->Events, ", ");
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "spelt", 10);
    const auto members = [&] {
        Ref<IVornInspect> panel;
        EXPECT_TRUE(Read(thread->Inspect("Panel1", {}, panel), panel));
        TStrings shown;
        for (uint32_t index = 0; panel && index < panel->GetMemberCount(TMemberList::Data); ++index) {
            TInspectMember member;
            EXPECT_TRUE(IsOk(panel->GetMember(TMemberList::Data, index, member)));
            shown.push_back(member.Name + " = " + member.Value);
        }
        return shown;
    };
    const uint64_t waits = MainThreadWaits();
    EXPECT_THAT(members(), testing::SizeIs(3));
    ASSERT_TRUE(WaitFor([&] { return read > 0; }));
    EXPECT_THAT(members(), testing::ElementsAre("Button1 = nil", "Button2 = nil", "Mood = mdBusy"));
    EXPECT_EQ(MainThreadWaits(), waits);
    // The folder is read once.
    ExpectStillThere();
    EXPECT_EQ(read, 1);
}

TEST_F(GdbKernel, TheInspectorWalksObjectsRecordsAndLocals) {
    const auto [proc, thread] = StartAndRunToLine("values", 25);
    // Each walk reads aside and answers when it has: this thread never waits for gdb.
    const uint64_t waits = MainThreadWaits();

    Ref<IVornInspect> shape;
    ASSERT_TRUE(Read(thread->Inspect("Shape", {}, shape), shape));
    EXPECT_FALSE(shape->GetError()) << shape->GetErrorText();
    EXPECT_EQ(shape->GetKind(), 0u);
    EXPECT_EQ(shape->GetValue(), "(Sides: 4; Title: 'square')");
    EXPECT_EQ(shape->GetTypeName(), "TShape");
    EXPECT_EQ(shape->GetAncestorCount(), 1u);
    ASSERT_EQ(shape->GetMemberCount(TMemberList::Data), 2u);
    TInspectMember member;
    ASSERT_TRUE(IsOk(shape->GetMember(TMemberList::Data, 1, member)));
    EXPECT_EQ(member.Name, "Title");
    EXPECT_EQ(member.Value, "'square'");
    EXPECT_EQ(member.Type, "AnsiString");
    EXPECT_EQ(member.Flags, 0x1u);

    Ref<IVornInspect> point;
    ASSERT_TRUE(Read(thread->Inspect("Point", {}, point), point));
    Ref<IVornInspect> name;
    ASSERT_TRUE(Read(point->Inspect(TMemberList::Data, 1, name), name));
    EXPECT_EQ(name->GetExpression(), "(Point).Name");
    EXPECT_EQ(name->GetValue(), "'corner'");
    EXPECT_EQ(name->GetKind(), 1u);
    EXPECT_FALSE(point->GetAddress().empty());
    // Sorted by name on request, in declaration order again without it.
    for (const auto& [flags, first] : {std::pair(0x40u, "Name"), std::pair(0u, "X")}) {
        point->SetDisplayFlags(flags);
        ASSERT_TRUE(IsOk(point->GetMember(TMemberList::Data, 0, member)));
        EXPECT_EQ(member.Name, first) << flags;
    }

    Ref<IVornInspect> locals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, 1, locals), locals));
    ASSERT_EQ(locals->GetMemberCount(TMemberList::Data), 1u);
    ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name, "Step");
    EXPECT_EQ(member.Value, "1");

    Ref<IVornInspect> wrong;
    ASSERT_TRUE(Read(thread->Inspect("NoSuchName", {}, wrong), wrong));
    EXPECT_TRUE(wrong->GetError());
    EXPECT_EQ(wrong->GetKind(), 3u);
    Ref<IVornInspect> noFrame;
    EXPECT_FALSE(Read(thread->InspectLocals({}, 9, noFrame), noFrame));
    EXPECT_EQ(noFrame->GetErrorText(), "There is no call frame 9");
    EXPECT_EQ(MainThreadWaits(), waits);
}

// A typed pointer and an object, which gdb reads as a pointer too, can be walked down to what they point at, from the
// locals as from an expression or a field; nil shows as nil and leads nowhere.
TEST_F(GdbKernel, TheInspectorFollowsTypedPointersAndObjectsButNotNil) {
    const auto [proc, thread] = StartAndRunToLine("aimed", 28);
    constexpr uint32_t CanChange = 0x1, CanInspect = 0x2;
    const auto members = [](IVornInspect& walk) {
        TStrings listed;
        for (uint32_t index = 0; index < walk.GetMemberCount(TMemberList::Data); ++index)
            if (TInspectMember member; IsOk(walk.GetMember(TMemberList::Data, index, member)))
                listed.push_back(Format("%s=%s%s", member.Name, member.Value,
                                        member.Flags & CanInspect  ? " (inspect)"
                                        : member.Flags & CanChange ? " (change)"
                                                                   : ""));
        return listed;
    };
    Ref<IVornInspect> locals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, 1, locals), locals));
    const TStrings shown = members(*locals);
    ASSERT_EQ(shown.size(), 5u) << Join(shown, ", ");
    EXPECT_EQ(shown[0], "Pair=(A: 1; B: 'x') (inspect)");
    EXPECT_EQ(shown[1], "P=^(A: 1; B: 'x') (inspect)");
    EXPECT_EQ(shown[2], "Empty=nil (change)");
    // Inside a value a pointer shows as its address, as the value evaluated does.
    EXPECT_THAT(shown[3], testing::MatchesRegex("Thing=\\(Count: 3; Pair: \\$[0-9A-F]+\\) \\(inspect\\)"));
    EXPECT_EQ(shown[4], "NoThing=nil (change)");

    // From the locals, down a pointer, and from an object down the pointer that it holds.
    Ref<IVornInspect> target;
    ASSERT_TRUE(Read(locals->Inspect(TMemberList::Data, 1, target), target));
    EXPECT_EQ(target->GetKind(), 0u);
    EXPECT_EQ(Join(members(*target), ", "), "A=1 (change), B='x' (change)");
    Ref<IVornInspect> thing;
    ASSERT_TRUE(Read(locals->Inspect(TMemberList::Data, 3, thing), thing));
    EXPECT_EQ(thing->GetKind(), 0u);
    const TStrings fields = members(*thing);
    ASSERT_EQ(fields.size(), 2u) << Join(fields, ", ");
    EXPECT_EQ(fields[0], "Count=3 (change)");
    EXPECT_THAT(fields[1], testing::MatchesRegex("Pair=\\$[0-9A-F]+ \\(inspect\\)"));
    Ref<IVornInspect> held;
    ASSERT_TRUE(Read(thing->Inspect(TMemberList::Data, 1, held), held));
    EXPECT_EQ(Join(members(*held), ", "), "A=1 (change), B='x' (change)");

    // An expression that names one, as a watch does.
    Ref<IVornInspect> pointer;
    ASSERT_TRUE(Read(thread->Inspect("P", {}, pointer), pointer));
    EXPECT_EQ(pointer->GetKind(), 0u);
    EXPECT_EQ(pointer->GetValue(), "^(A: 1; B: 'x')");
    EXPECT_EQ(Join(members(*pointer), ", "), "A=1 (change), B='x' (change)");
    for (const char* nil : {"Empty", "NoThing"}) {
        Ref<IVornInspect> none;
        ASSERT_TRUE(Read(thread->Inspect(nil, {}, none), none)) << nil;
        EXPECT_EQ(none->GetKind(), 1u) << nil;
        EXPECT_EQ(none->GetValue(), "nil") << nil;
        EXPECT_EQ(none->GetMemberCount(TMemberList::Data), 0u) << nil;
    }
}

// A pointer or an object that leads back to itself is walked one step at a time, as far as it is asked, and a pointer
// to memory that cannot be read shows as its address with nothing under it.
TEST_F(GdbKernel, TheInspectorWalksACycleStepByStepAndLeavesADanglingPointerAsItIs) {
    const auto [proc, thread] = StartAndRunToLine("aimed", 56);
    const uint64_t waits = MainThreadWaits();
    const auto members = [](IVornInspect& walk) {
        TStrings listed;
        for (uint32_t index = 0; index < walk.GetMemberCount(TMemberList::Data); ++index)
            if (TInspectMember member; IsOk(walk.GetMember(TMemberList::Data, index, member)))
                listed.push_back(Format("%s=%s%s%s", member.Name, member.Value, member.Flags & 0x2 ? " (inspect)" : "",
                                        member.Error ? " (error)" : ""));
        return listed;
    };
    Ref<IVornInspect> locals;
    ASSERT_TRUE(Read(thread->InspectLocals({}, 1, locals), locals));
    const TStrings shown = members(*locals);
    ASSERT_EQ(shown.size(), 4u) << Join(shown, ", ");
    EXPECT_THAT(shown[1], testing::MatchesRegex("Self_=\\^\\(Tag: 7; Next: \\$[0-9A-F]+\\) \\(inspect\\)"));
    EXPECT_EQ(shown[2], "Lost=$00000010 (cannot be read)");
    EXPECT_THAT(shown[3], testing::MatchesRegex("Ring=\\(Tag: 8; Next: \\$[0-9A-F]+\\) \\(inspect\\)"));

    // Down the record's pointer to itself and the object that holds itself, each step the same fields again.
    for (const uint32_t index : {1u, 3u}) {
        Ref<IVornInspect> walk;
        ASSERT_TRUE(Read(locals->Inspect(TMemberList::Data, index, walk), walk)) << index;
        const std::string first = Join(members(*walk), ", ");
        for (int step = 0; step < 3; ++step) {
            Ref<IVornInspect> next;
            ASSERT_TRUE(Read(walk->Inspect(TMemberList::Data, 1, next), next)) << index << " " << step;
            EXPECT_EQ(Join(members(*next), ", "), first) << next->GetExpression();
            walk = next;
        }
    }
    Ref<IVornInspect> lost;
    ASSERT_TRUE(Read(locals->Inspect(TMemberList::Data, 2, lost), lost));
    EXPECT_FALSE(lost->GetError()) << lost->GetErrorText();
    EXPECT_EQ(lost->GetValue(), "$00000010 (cannot be read)");
    EXPECT_EQ(lost->GetMemberCount(TMemberList::Data), 0u);
    EXPECT_EQ(MainThreadWaits(), waits);
}

// A field of procedural type shows as the routine's address, which leads nowhere: only a method pointer, the routine
// and its object together, is walked down to those two.
TEST_F(GdbKernel, AProcedureFieldIsNoPointerToWalkDownAndAMethodPointerOpensOnItsRoutineAndObject) {
    const auto [proc, thread] = StartAndRunToLine("routed", 33);
    constexpr uint32_t CanInspect = 0x2;
    const auto members = [](IVornInspect& walk) {
        TStrings listed;
        for (uint32_t index = 0; index < walk.GetMemberCount(TMemberList::Data); ++index)
            if (TInspectMember member; IsOk(walk.GetMember(TMemberList::Data, index, member)))
                listed.push_back(Format("%s%s", member.Name, member.Flags & CanInspect ? " (inspect)" : ""));
        return listed;
    };
    Ref<IVornInspect> hooks;
    ASSERT_TRUE(Read(thread->Inspect("Hooks", {}, hooks), hooks));
    EXPECT_EQ(Join(members(*hooks), ", "), "Count, Notify (inspect), Tally");
    Ref<IVornInspect> notify;
    ASSERT_TRUE(Read(hooks->Inspect(TMemberList::Data, 1, notify), notify));
    const TStrings halves = members(*notify);
    ASSERT_EQ(halves.size(), 2u) << Join(halves, ", ");
    EXPECT_EQ(halves[0], "Proc") << "a routine's address";
}

TEST_F(GdbKernel, WalksAskedWhileAnEvaluationGoesOnAsideAreReadAfterItEachAnsweringAsItsOwnCall) {
    const auto [proc, thread] = StartAndRunToLine("values", 25);
    const uint64_t waits = MainThreadWaits();
    TEvalResultInfo ignored;
    const TResult evaluation = thread->EvaluateAside("Counter + Step", "", TSideEffects::None, {}, ignored);
    ASSERT_TRUE(IsDeferred(evaluation)) << LastError();
    Ref<IVornInspect> shape, locals;
    const TResult shapeRead = thread->Inspect("Shape", {}, shape);
    const TResult localsRead = thread->InspectLocals({}, 1, locals);
    ASSERT_TRUE(IsDeferred(shapeRead) && IsDeferred(localsRead));
    const std::set calls{DeferredApiNum(evaluation), DeferredApiNum(shapeRead), DeferredApiNum(localsRead)};
    EXPECT_EQ(calls.size(), 3u);
    // Until it has read, a walk shows nothing.
    EXPECT_EQ(shape->GetMemberCount(TMemberList::Data), 0u);
    EXPECT_EQ(shape->GetExpression(), "Shape");
    ASSERT_TRUE(Read(localsRead, locals));
    ASSERT_TRUE(Read(shapeRead, shape));
    std::vector<uint16_t> order;
    for (const auto& info : Client->Completions)
        if (calls.contains(static_cast<uint16_t>(info.ErrNum)))
            order.push_back(static_cast<uint16_t>(info.ErrNum));
    EXPECT_EQ(order, (std::vector{DeferredApiNum(evaluation), DeferredApiNum(shapeRead), DeferredApiNum(localsRead)}));
    EXPECT_EQ(shape->GetValue(), "(Sides: 4; Title: 'square')");
    TInspectMember member;
    ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, 0, member)));
    EXPECT_EQ(member.Name + "=" + member.Value, "Step=1");

    // A step asked while walks wait to be read lets them go, failed, and goes once the reading under way is over.
    // gdb is held until the step is asked, so that the evaluation is still under way and the walk still waits.
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    THeldGdb held(pid);
    ASSERT_TRUE(held.IsHeld());
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Counter", "", TSideEffects::None, {}, ignored)));
    Ref<IVornInspect> late;
    const TResult lateRead = thread->Inspect("Shape", {}, late);
    ASSERT_TRUE(IsDeferred(lateRead));
    RunToStop([&] {
        const TResult step = thread->StepOver(-1);
        held.Resume();
        return step;
    });
    EXPECT_FALSE(Read(lateRead, late));
    EXPECT_TRUE(late->GetError());
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(Where(*proc, *thread), "values.pas:26");
}

// An element of an array of const that holds a ShortString, a Currency or a Variant by its address shows the value
// there, as the program's own variables of those types show, where it showed the address.
TEST_F(GdbKernel, AnArrayOfConstShowsTheShortStringCurrencyAndVariantThatItHolds) {
    const auto [proc, thread] = StartAndRunToLine("consts", 11);
    for (const auto& [expr, value] : {
             std::pair("C", "('short', 12.5, 42, 'wide', 7)"),
             std::pair("C[0]", "'short'"),
             std::pair("C[1]", "12.5"),
             std::pair("C[2]", "42"),
             std::pair("C[3]", "'wide'"),
             std::pair("C[4]", "7"),
         })
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
}

TEST_F(GdbKernel, TheInspectorListsARangeOfAnArraysElementsByTheirOwnIndex) {
    const auto [proc, thread] = StartAndRunToLine("ranges", 13);
    const auto names = [](IVornInspect& inspect) {
        std::vector<std::string> result;
        TInspectMember member;
        for (uint32_t i = 0; i < inspect.GetMemberCount(TMemberList::Data); ++i)
            if (IsOk(inspect.GetMember(TMemberList::Data, i, member)))
                result.push_back(member.Name + "=" + member.Value);
        return result;
    };
    const struct {
        const char* Expr;
        int32_t Low, Start;
        uint32_t Count;
        std::vector<std::string> Listed;
    } cases[] = {
        {"Fixed", 1, 250, 3, {"[250]=500", "[251]=502", "[252]=504"}},
        {"Fixed", 1, 299, 5, {"[299]=598", "[300]=600"}},  // never past the last element
        {"Grown", 0, 247, 9, {"[247]=247", "[248]=248", "[249]=249"}},
    };
    for (const auto& [expr, low, start, count, listed] : cases) {
        Ref<IVornInspect> inspect;
        ASSERT_TRUE(Read(thread->Inspect(expr, {}, inspect), inspect));
        ASSERT_FALSE(inspect->GetError()) << inspect->GetErrorText();
        EXPECT_EQ(inspect->GetStatus(), 0x2u) << expr;
        EXPECT_EQ(inspect->GetRangeStart(), low) << expr;
        TInspectMember first;
        ASSERT_TRUE(IsOk(inspect->GetMember(TMemberList::Data, 0, first)));
        EXPECT_EQ(first.Name, Format("[%d]", low)) << expr;

        ASSERT_TRUE(Read(inspect->SetRange(start, count), inspect)) << LastError();
        EXPECT_EQ(inspect->GetStatus(), 0x12u) << expr;
        EXPECT_EQ(inspect->GetRangeStart(), start);
        EXPECT_EQ(names(*inspect), listed) << expr;
        ASSERT_TRUE(Read(inspect->Refresh(), inspect));
        EXPECT_EQ(names(*inspect), listed) << expr;
        // An element is reached through its own index.
        Ref<IVornInspect> element;
        ASSERT_TRUE(Read(inspect->Inspect(TMemberList::Data, 0, element), element));
        EXPECT_EQ(element->GetValue(), listed.front().substr(listed.front().find('=') + 1)) << expr;
    }

    Ref<IVornInspect> fixed;
    ASSERT_TRUE(Read(thread->Inspect("Fixed", {}, fixed), fixed));
    ASSERT_TRUE(Read(fixed->SetRange(10, 2), fixed));
    // A start outside the array is refused and the range stays.
    EXPECT_FALSE(IsOk(fixed->SetRange(301, 2)));
    EXPECT_EQ(fixed->GetRangeStart(), 10);
    EXPECT_EQ(names(*fixed), (std::vector<std::string>{"[10]=20", "[11]=22"}));
    Ref<IVornInspect> plain;
    ASSERT_TRUE(Read(thread->Inspect("I", {}, plain), plain));
    EXPECT_EQ(plain->GetStatus(), 0x8u);
    EXPECT_FALSE(IsOk(plain->SetRange(0, 1)));

    // An array of fixed bounds is named as the program declares it, with its bounds, and so are its rows.
    EXPECT_EQ(fixed->GetTypeName(), "array[1..300] of LongInt");
    Ref<IVornInspect> board;
    ASSERT_TRUE(Read(thread->Inspect("Board", {}, board), board));
    ASSERT_FALSE(board->GetError()) << board->GetErrorText();
    EXPECT_EQ(board->GetTypeName(), "array[0..1] of array[5..6] of Byte");
    TInspectMember row;
    ASSERT_TRUE(IsOk(board->GetMember(TMemberList::Data, 1, row)));
    EXPECT_EQ(row.Name, "[1]");
    EXPECT_EQ(row.Type, "array[5..6] of Byte");
    // Bounds of characters and of enumerations are named as declared, not by their numbers.
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, std::string>>{{"Letters", "array['a'..'c'] of Byte"},
                                                          {"Colors", "array[TColor] of Byte"},
                                                          {"Shades", "array[Green..Blue] of array[Boolean] of Byte"}}) {
        Ref<IVornInspect> named;
        ASSERT_TRUE(Read(thread->Inspect(name, {}, named), named)) << name;
        EXPECT_EQ(named->GetTypeName(), type);
    }
    // An element of an array of fixed bounds in more than one dimension, indexed as the program writes it.
    for (const auto& [expr, value] : std::vector<std::pair<std::string, std::string>>{
             {"Board[1, 6]", "7"}, {"Board[1][6]", "7"}, {"Board[2 - 1, 6]", "7"}, {"Shades[Blue, True]", "9"}})
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
}

TEST_F(GdbKernel, FieldsThatNoSourceOfTheProgramHoldsShowAsTheLibraryDeclaresThem) {
    const std::map<std::string, std::string, std::less<>> declared = {
        {"FREFCOUNT", "FRefCount"}, {"SIZE", "size"}, {"A", "a"}};
    const auto proc = Start("pointers", {}, {}, [&](std::string_view upper) {
        const auto found = declared.find(upper);
        return found == declared.end() ? std::string() : found->second;
    });
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "pointers", 33);
    // The program's own spelling comes first; what neither declares stays as the compiler has it.
    EXPECT_EQ(Evaluate(*thread, "Shape"), "TSquare(FRefCount: 1; FDESTROYCOUNT: 0; REFCOUNT: 1; Size: 7)");
    // Also where the program spells it as the compiler does.
    EXPECT_EQ(Evaluate(*thread, "Pair"), "(A: 1; B: 'x')");
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class GdbKernelValues : public Debuggee {
protected:
    /// Evaluating and inspecting the expression both show the value, a pattern as Wildcard reads it.
    void ExpectReadsAs(IVornThread& thread, std::string_view expr, std::string_view value) {
        EXPECT_THAT(Evaluate(thread, expr), testing::MatchesRegex(Wildcard(value))) << expr;
        Ref<IVornInspect> inspect;
        ASSERT_TRUE(Read(thread.Inspect(expr, {}, inspect), inspect)) << expr << ": " << LastError();
        EXPECT_FALSE(inspect->GetError()) << expr << ": " << inspect->GetErrorText();
        EXPECT_THAT(inspect->GetValue(), testing::MatchesRegex(Wildcard(value))) << expr;
    }
};

// Every kind of value that a program with classes holds, read in a method of a class: gdb must not die, and each
// value reads as the program would write it.
TEST_F(GdbKernelValues, ReadsEveryKindOfValueInAMethodWithoutEndingTheSession) {
    // As where a user allows core files.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const rlimit before = core;
    core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    const auto proc = Start("books");
    setrlimit(RLIMIT_CORE, &before);
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "books", 45);

    // The calls read as the source names them: unit, class and routine in their declared case, then the arguments.
    std::string header;
    ASSERT_TRUE(IsOk(thread->GetCallHeader(1, header)));
    EXPECT_EQ(header, "books.TLedger.Add(312.45, 'rent'), line 45");
    ASSERT_TRUE(IsOk(thread->GetCallHeader(thread->GetCallCount(), header)));
    EXPECT_EQ(header, "books, line 62");
    ASSERT_TRUE(IsOk(proc->SetOption({TOptionCode::QualifyMethods, 0, {}})));
    thread->GetCallHeader(1, header);
    EXPECT_EQ(header, "TLedger.Add(312.45, 'rent'), line 45");

    const struct {
        std::string_view expr, value;
    } cases[] = {
        {"Self", "(FEntries: ((Amount: 312.45; Note: 'rent')); FTitle: 'Books'; FTotal: 0)"},
        {"Ledger", "(FEntries: ((Amount: 312.45; Note: 'rent')); FTitle: 'Books'; FTotal: 0)"},
        {"FTitle", "'Books'"},
        {"Self.FEntries", "((Amount: 312.45; Note: 'rent'))"},
        {"FEntries", "((Amount: 312.45; Note: 'rent'))"},
        {"FEntries[0]", "(Amount: 312.45; Note: 'rent')"},
        // An interface shows the object behind it, with its class.
        {"Square", "TSquare(FREFCOUNT: 1; *)"},
        {"Counter", "(Total: 2)"},
        {"Entry", "(Amount: 1.5; Note: 'first')"},
        {"Entries", "((Amount: 0; Note: ''), (Amount: 0; Note: ''))"},
        {"Colors", "[Red, Blue]"},
        {"Color", "Green"},
        {"Anything", "42"},
        {"Cursor", "$*"},
        {"Short", "'short'"},
        {"Wide", "'wide'"},
        {"Uni", "'uni'"},
        {"Chars", "'chars'"},
        {"Empty", "''"},
        {"Notify", "*"},
        {"Price", "312.45"},
        {"Amount", "312.45"},
        {"Note", "'rent'"},
    };
    for (const auto& c : cases)
        ExpectReadsAs(*thread, c.expr, c.value);

    // New values in Pascal's own terms: strings of each kind, and fields of elements of dynamic arrays.
    const struct {
        std::string_view target, value, shown;
    } changes[] = {
        {"Built", "'it''s'#33", "'it''s!'"},
        {"Built", "''", "''"},
        {"Short", "'longer than it was'", "'longer than it was'"},
        {"FEntries[0].Amount", "7.25", "7.25"},
        {"Entries[1].Amount", "FTotal + 1", "1"},
    };
    for (const auto& c : changes) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, 0) << c.target << ": " << result;
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(Evaluate(*thread, c.target), c.shown) << c.target;
    }
    EXPECT_EQ(Evaluate(*thread, "Entries"), "((Amount: 0; Note: ''), (Amount: 1; Note: ''))");

    ExpectStillThere();

    // Should gdb or the program crash after all, neither leaves a core file behind.
    uint32_t pid = 0;
    TProcAddr base;
    ASSERT_TRUE(IsOk(proc->GetOsProcessInfo(pid, base)));
    for (const uint32_t process : {pid, ParentOf(pid)}) {
        std::ifstream limits(Format("/proc/%d/limits", process));
        std::string line;
        while (std::getline(limits, line) && !line.starts_with("Max core file size")) {
        }
        EXPECT_THAT(line, testing::MatchesRegex("Max core file size +0 .*")) << process;
    }
}

// Values whose bytes gdb prints unlike the program: texts past ASCII, routines held in variables, Booleans of other
// sizes, Currency, class references and Variants that hold strings.
TEST_F(GdbKernelValues, ValuesThatGdbPrintsRawReadAsTheProgramHoldsThem) {
    const auto [proc, thread] = StartAndRunToLine("kinds", 58);
    const struct {
        std::string_view expr, value;
    } cases[] = {
        {"Greek", "'ünter'#9'x'"},
        {"Smile", "'😀ok'"},
        {"Blank", "''"},
        {"Accent", "'été'"},
        {"Utf", "'ünter'"},
        {"Letters", "['a'..'c', 'x']"},
        {"Digit", "7"},
        {"Flag", "True"},
        {"NoFlag", "False"},
        {"WFlag", "True"},
        {"LFlag", "True"},
        {"Money", "12.3456"},
        {"Debt", "-7.5"},
        {"Least", "-9223372036854775808"},
        {"Most", "18446744073709551615"},
        {"Notify", "kinds.Announce"},
        {"NoNotify", "nil"},
        {"OnEvent", "(Proc: kinds.TButton.Clicked; Self: $*)"},
        {"NoEvent", "nil"},
        {"Kind", "TButton"},
        {"Button", "(OnClick: (Proc: kinds.TButton.Clicked; Self: $*); Handler: kinds.Announce; Price: 1.25)"},
        {"Hooks", "(Before: nil; After: kinds.Announce; Count: 1; Paid: 2.5; Done: True)"},
        // A string that ends in a backslash ends there: the fields after it are read as the program holds them too. An
        // array of characters is one field, though gdb writes its repeats apart.
        {"Tagged", R"((Tag: 'end\'; Paid: 2.5; After: kinds.Announce; Code: 'ab', #0 <repeats 11 times>))"},
        {"Text", "'hello'"},
        {"Wide", "'wïde'"},
        {"Cash", "12.3456"},
    };
    for (const auto& c : cases)
        ExpectReadsAs(*thread, c.expr, c.value);
    ExpectStillThere();
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

/// A property's declaration is read as the Pascal personality, which installs its reader of sources, reads it.
class GdbKernelProperties : public Debuggee {
protected:
    GdbKernelProperties() { pellam::InitPropertyDeclReader(); }
    ~GdbKernelProperties() override { pellam::DonePropertyDeclReader(); }
};

// gdb knows no properties. One that a field stands behind reads the field; one that a method reads calls it, only
// where side effects are allowed: the object's own class's override, with the index that the declaration gives.
TEST_F(GdbKernelProperties, APropertyReadsItsFieldOrCallsItsMethodWhereCallsAreAllowed) {
    const auto [proc, thread] = StartAndRunToLine("props", 59);
    const auto evaluate = [&](std::string_view expr, TSideEffects sideEffects) {
        return Evaluate(*thread, expr, {}, sideEffects);
    };
    const struct {
        std::string expr, value;
    } cases[] = {
        {"Part.Name", "'wheel'"},
        {"Part.Count", "3"},
        {"Part.Text", "'named ''wheel'''"},
        {"part.text", "'named ''wheel'''"},
        {"Part.Next.Text", "'part axle'"},
        {"Part.Next.Name", "'axle'"},
        {"Part.Next", evaluate("Part.FNext", TSideEffects::None)},
        {"Part.Next.Next.Text", "error: Part.Next.Next is nil, so it has no Text"},
        {"Part.Next.Next", "nil"},
        {"Part.Shape", "shSquare"},
        {"Part.Done", "True"},
        {"Part.Wide", "'wïde wheel'"},
        {"Part.First", "'label 1'"},
        {"Part.Second", "'label 2'"},
        {"Part.ClassName", "'TNamedPart'"},
        {"Part.Next.ClassName", "'TPart'"},
        {"Part.Next.ClassParent.ClassName", "'TObject'"},
        // A function of the class without parameters is called as Pascal calls it, the override of a virtual one.
        {"Part.GetText", "'named ''wheel'''"},
        {"part.getdone", "True"},
        {"Part.Next.GetShape", "shSquare"},
        // A call's object result is the object of what follows, as a property's is.
        {"Part.GetNext.Name", "'axle'"},
        {"Part.GetNext.GetText", "'part axle'"},
        {"Part.GetNext.GetNext.Name", "error: Part.GetNext.GetNext is nil, so it has no Name"},
        {"Part.GetLabel", "error: Type TPart has no component named GetLabel."},
        {"Part.Describe", "error: Type TPart has no component named Describe."},
    };
    EXPECT_EQ(evaluate("Part.GetText", TSideEffects::None),
              "error: Part.GetText calls TNamedPart.GetText, which is done only where side effects and function calls "
              "are allowed");
    EXPECT_EQ(evaluate("Part.GetNext.Name", TSideEffects::None),
              "error: Part.GetNext calls TPart.GetNext, which is done only where side effects and function calls "
              "are allowed");
    // Without side effects nothing is called; a field still reads.
    EXPECT_EQ(evaluate("Part.Name", TSideEffects::None), "'wheel'");
    EXPECT_THAT(evaluate("Part.Text", TSideEffects::None),
                testing::AllOf(testing::HasSubstr("Part.Text is read by calling TNamedPart.GetText"),
                               testing::HasSubstr("side effects and function calls are allowed")));
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.expr, TSideEffects::Allowed), c.value) << c.expr;
    // What was called at this stop shows again where nothing may be called.
    EXPECT_EQ(evaluate("Part.Text", TSideEffects::None), "'named ''wheel'''");
    EXPECT_EQ(evaluate("Empty.Text", TSideEffects::Allowed), "error: Empty is nil, so it has no Text");
    EXPECT_EQ(evaluate("Part.Missing", TSideEffects::Allowed), "error: Type TPart has no component named Missing.");
    // The calls changed nothing and leaked no string.
    EXPECT_EQ(evaluate("Part.Text", TSideEffects::Allowed), "'named ''wheel'''");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("named 'wheel' part axleTRUE")) << Printed;
    EXPECT_FALSE(Client->Gone && Client->Events.empty());
}

// fpc names a constructor, a class function and a static class function as it names a method function: only the
// method function is called where a watch names it without brackets, the others are refused and nothing runs.
TEST_F(GdbKernelProperties, OnlyAMethodFunctionIsCalledWithoutBrackets) {
    const auto [proc, thread] = StartAndRunToLine("makers", 20);
    const auto evaluate = [&](std::string_view expr) { return Evaluate(*thread, expr, {}, TSideEffects::Allowed); };
    EXPECT_EQ(evaluate("M.Size"), "5");
    EXPECT_EQ(evaluate("M.Make"), "error: TMaker.Make cannot be called: it is a constructor");
    EXPECT_EQ(evaluate("M.Kind"), "error: TMaker.Kind cannot be called: it is a class function");
    EXPECT_EQ(evaluate("M.Code"), "error: TMaker.Code cannot be called: it is a static class function");
    EXPECT_EQ(Evaluate(*thread, "M.Make", {}, TSideEffects::None),
              "error: TMaker.Make cannot be called: it is a constructor");
    // The constructor did not run again on the object.
    EXPECT_EQ(evaluate("M.Size"), "5");
    pellam::DonePropertyDeclReader();
    // Without a reader of sources nothing tells what Size is, and nothing is called.
    EXPECT_THAT(evaluate("M.Size"), testing::HasSubstr("no reader of Pascal sources is installed"));
    pellam::InitPropertyDeclReader();
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("5 11 13")) << Printed;
}

// A class of a unit whose source is not on the machine, as a package installed without its sources: its compiled
// interface tells what each method is, and again only the method function is called; a property reads by its field
// or through its getter.
TEST_F(GdbKernelProperties, OnlyAMethodFunctionOfAUnitWithoutItsSourceIsCalledWithoutBrackets) {
    const std::string units = Folder + "/units", sources = units + "/source";
    ForceDirectories(sources);
    CopyFile(Format("%s/tests/debug-kernel/forges.pas", LINTERA_SOURCE_DIR), sources + "/forges.pas", TOverwrite::Yes);
    const auto unit = RunProcess({{"fpc", "-g", "-O-", "-FU" + units, sources + "/forges.pas"}});
    ASSERT_EQ(unit.ExitCode, 0) << unit.Output;
    DeleteFile(sources + "/forges.pas");
    const std::string program = Compile("forged", {"-g", "-O-", "-Fu" + units});
    const auto startAtLine = [&] {
        std::atomic<bool> read = false;
        TProcessStart start{
            .ExeName = program, .Terminal = Terminal.SlaveName(), .UnitFolders = {units}, .UnitInterfacesRead = [&] {
                read = true;
            }};
        uint32_t id = 0;
        const int stops = Client->Stops;
        EXPECT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
        EXPECT_TRUE(WaitFor([&] { return Client->Stops > stops && read; })) << Join(Client->Events, ", ");
        Ref<IVornProc> proc;
        Session->GetProcess(id, proc);
        const auto thread = MainThread(*proc);
        RunToLine(*proc, "forged", 9);
        return std::pair(proc, thread);
    };
    {
        const auto [proc, thread] = startAtLine();
        const auto evaluate = [&](std::string_view expr) { return Evaluate(*thread, expr, {}, TSideEffects::Allowed); };
        EXPECT_EQ(evaluate("F.Size"), "5");
        EXPECT_EQ(evaluate("F.Make"), "error: TForge.Make cannot be called: it is a constructor");
        EXPECT_EQ(evaluate("F.Kind"), "error: TForge.Kind cannot be called: it is a class function");
        EXPECT_EQ(evaluate("F.Code"), "error: TForge.Code cannot be called: it is a static class function");
        EXPECT_EQ(evaluate("F.Size"), "5");
        EXPECT_EQ(evaluate("F.Width"), "5");
        EXPECT_EQ(Evaluate(*thread, "F.Area", {}, TSideEffects::None),
                  "error: F.Area is read by calling TForge.GetArea, which is done only where side effects and function "
                  "calls are allowed");
        EXPECT_EQ(evaluate("F.Area"), "25");
        RunToStop([&] { return proc->Run(); });
        EXPECT_TRUE(WaitForOutput("5 11 13")) << Printed;
        EXPECT_TRUE(WaitFor([&] { return Client->Deleted; }));
    }
    // Without the compiled unit either nothing tells what Size is, and nothing is called.
    DeleteFile(units + "/forges.ppu");
    Client = New<TRecorder>();
    Session->RegisterClient(Client, 1);
    const auto [proc, thread] = startAtLine();
    EXPECT_EQ(Evaluate(*thread, "F.Size", {}, TSideEffects::Allowed),
              "error: TForge.Size cannot be called: its declaration was not found");
    RunToStop([&] { return proc->Run(); });
}

// In a method the object's members read without naming Self, a property as it does through Self.
TEST_F(GdbKernelProperties, InAMethodSelfsPropertiesReadByTheirNamesAlone) {
    const auto [proc, thread] = StartAndRunToLine("props", 47);
    const auto evaluate = [&](std::string_view expr, TSideEffects sideEffects) {
        return Evaluate(*thread, expr, {}, sideEffects);
    };
    EXPECT_EQ(evaluate("FName", TSideEffects::None), "'wheel'");
    EXPECT_EQ(evaluate("Name", TSideEffects::None), "'wheel'");
    EXPECT_EQ(evaluate("count", TSideEffects::None), "3");
    EXPECT_THAT(evaluate("Text", TSideEffects::None),
                testing::AllOf(testing::HasSubstr("Text is read by calling TNamedPart.GetText"),
                               testing::HasSubstr("side effects and function calls are allowed")));
    EXPECT_EQ(evaluate("Text", TSideEffects::Allowed), "'named ''wheel'''");
    EXPECT_EQ(evaluate("Next.Name", TSideEffects::Allowed), "'axle'");
    EXPECT_EQ(evaluate("GetNext.Name", TSideEffects::Allowed), "'axle'");
    EXPECT_THAT(evaluate("Missing", TSideEffects::Allowed), testing::StartsWith("error: "));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput(" wheel")) << Printed;
}

// A local of a method, read in the frame of its caller, which declares no such name and has no Self, is unknown
// there, and said so in the words that name it: it is not looked for among the fields of an object that the caller
// does not have.
TEST_F(GdbKernel, AMethodsLocalIsUnknownInTheFrameOfItsCaller) {
    const auto [proc, thread] = StartAndRunToLine("boxes", 14);
    const TCodePos method = PlaceOf(*thread, 1), caller = PlaceOf(*thread, 2);
    EXPECT_EQ(EvaluateAt(*thread, "Side", method), "10");
    EXPECT_EQ(EvaluateAt(*thread, "FSize", method), "10");
    EXPECT_EQ(EvaluateAt(*thread, "Side", caller), "error: No symbol \"Side\" in current context.");
    EXPECT_EQ(EvaluateAt(*thread, "FSize", caller), "error: No symbol \"FSize\" in current context.");
    EXPECT_EQ(EvaluateAt(*thread, "Total", caller), "0");
    EXPECT_EQ(EvaluateAt(*thread, "(Total div 2) + Side", caller), "error: No symbol \"Side\" in current context.");
    EXPECT_EQ(EvaluateAt(*thread, "SizeOf(Side)", caller), "error: No symbol \"Side\" in current context.");
    EXPECT_EQ(EvaluateAt(*thread, "Total>Side", caller), "error: No symbol \"Side\" in current context.");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("100")) << Printed;
}

// An object's methods and properties, as its class and its ancestors declare them, grouped by the class that declares
// them as its fields are, the root's first: a method with its section, its declaration and where its code starts; a
// property that a field stands behind with the field's value, one that a method reads on request, and read by
// calling its reader only where getters are to be read. A property published again lower down is listed once, where
// the object's class declares it.
TEST_F(GdbKernelProperties, AnObjectsMethodsAndPropertiesAreListedFromItsClassesDeclarations) {
    const auto [proc, thread] = StartAndRunToLine("props", 59);
    const auto rows = [&](IVornInspect& walk, TMemberList list) {
        std::vector<std::string> shown;
        for (uint32_t i = 0; i < walk.GetMemberCount(list); ++i) {
            TInspectMember member;
            EXPECT_TRUE(IsOk(walk.GetMember(list, i, member)));
            const bool placed = member.Value.starts_with('$') && member.Value == AddrToString(member.Address);
            shown.push_back(Format("%s | %s | %s | %x", member.Name, member.Type,
                                   list == TMemberList::Methods && placed ? std::string("placed") : member.Value,
                                   member.Flags));
        }
        return shown;
    };
    const auto ancestors = [](IVornInspect& walk) {
        std::vector<std::string> shown;
        for (uint32_t i = 0; i < walk.GetAncestorCount(); ++i) {
            TInspectAncestor ancestor;
            EXPECT_TRUE(IsOk(walk.GetAncestor(i, ancestor)));
            shown.push_back(Format("%s %d+%d %d+%d %d+%d", ancestor.Name, ancestor.MemberStart, ancestor.MemberCount,
                                   ancestor.MethodStart, ancestor.MethodCount, ancestor.PropertyStart,
                                   ancestor.PropertyCount));
        }
        return shown;
    };
    // As the variable's class declares them, as its fields are listed.
    Ref<IVornInspect> part;
    ASSERT_TRUE(Read(thread->Inspect("Part", {}, part), part));
    ASSERT_FALSE(part->GetError()) << part->GetErrorText();
    EXPECT_THAT(ancestors(*part), testing::ElementsAre("TObject 0+0 0+0 0+0"));
    const std::vector<std::string> methods = {
        "GetNext | private function GetNext: TPart; | placed | 0",
        "GetShape | private function GetShape: TShape; | placed | 0",
        "GetDone | private function GetDone: Boolean; | placed | 0",
        "GetWide | private function GetWide: UnicodeString; | placed | 0",
        "GetLabel | private function GetLabel(Index: Integer): string; | placed | 0",
        "Describe | public procedure Describe; | placed | 0",
        "GetText | protected function GetText: TCaption; virtual; | placed | 0"};
    EXPECT_EQ(rows(*part, TMemberList::Methods), methods);
    const std::vector<std::string> onRequest = {
        "Name | string | 'wheel' | 0",   "Count | Integer | 3 | 0", "Text | TCaption |  | 800",
        "Next | TPart |  | 800",         "Shape | TShape |  | 800", "Done | Boolean |  | 800",
        "Wide | UnicodeString |  | 800", "First | string |  | 800", "Second | string |  | 800"};
    EXPECT_EQ(rows(*part, TMemberList::Properties), onRequest);
    // Nothing is called until getters are to be read; then they are, the object's class's override, and an object
    // that one holds is walked down to.
    part->SetDisplayFlags(0x10);
    ASSERT_TRUE(Read(part->Refresh(), part));
    EXPECT_THAT(rows(*part, TMemberList::Properties),
                testing::ElementsAre("Name | string | 'wheel' | 0", "Count | Integer | 3 | 0",
                                     "Text | TCaption | 'named ''wheel''' | 800",
                                     testing::MatchesRegex("Next \\| TPart \\| .*'axle'.* \\| 802"),
                                     "Shape | TShape | shSquare | 800", "Done | Boolean | True | 800",
                                     "Wide | UnicodeString | 'wïde wheel' | 800", "First | string | 'label 1' | 800",
                                     "Second | string | 'label 2' | 800"));
    Ref<IVornInspect> next, none;
    ASSERT_TRUE(Read(part->Inspect(TMemberList::Properties, 3, next), next));
    EXPECT_FALSE(next->GetError()) << next->GetErrorText();
    EXPECT_THAT(rows(*next, TMemberList::Data), testing::Contains(testing::StartsWith("FName | AnsiString | 'axle'")));
    EXPECT_FALSE(IsOk(part->Inspect(TMemberList::Methods, 0, none)));

    // The class's own members after its ancestor's, whose property that it publishes again is listed once, as its
    // own; the override's code is its own. Sorted by name, each class's stay together.
    Ref<IVornInspect> named;
    ASSERT_TRUE(Read(thread->Inspect("Named", {}, named), named));
    ASSERT_FALSE(named->GetError()) << named->GetErrorText();
    EXPECT_THAT(ancestors(*named), testing::ElementsAre("TObject 0+0 0+0 0+0", "TPart 0+5 0+7 0+8"));
    auto all = methods;
    all.push_back("GetText | protected function GetText: TCaption; override; | placed | 0");
    EXPECT_EQ(rows(*named, TMemberList::Methods), all);
    EXPECT_EQ(rows(*named, TMemberList::Properties).back(), "Text | TCaption |  | 800");
    EXPECT_EQ(rows(*named, TMemberList::Properties).size(), 9U);
    TInspectMember inherited, own;
    ASSERT_TRUE(IsOk(named->GetMember(TMemberList::Methods, 6, inherited)));
    ASSERT_TRUE(IsOk(named->GetMember(TMemberList::Methods, 7, own)));
    EXPECT_NE(inherited.Address, own.Address);
    named->SetDisplayFlags(0x40);
    const auto sorted = rows(*named, TMemberList::Methods);
    ASSERT_EQ(sorted.size(), 8U);
    EXPECT_THAT(sorted.front(), testing::StartsWith("Describe |"));
    EXPECT_THAT(sorted.back(), testing::HasSubstr("override"));
    RunToStop([&] { return proc->Run(); });
}

// A property that a method reads is read on request once where the program stands, though its reader has side
// effects: the value read again there keeps what the reader answered, also where it is read again while the reader is
// being called, and the next stop calls the reader again.
TEST_F(GdbKernelProperties, APropertyReadOnRequestCallsItsReaderOnceAtEachStop) {
    const auto [proc, thread] = StartAndRunToLine("tallied", 20);
    Ref<IVornInspect> counter;
    ASSERT_TRUE(Read(thread->Inspect("Self", {}, counter), counter));
    const auto shown = [&](uint32_t index) {
        TInspectMember member;
        EXPECT_TRUE(IsOk(counter->GetMember(TMemberList::Properties, index, member))) << LastError();
        return member.Name + " = " + member.Value;
    };
    // Asks for the property on request, as its query button does; whether the reader is called aside.
    const auto request = [&] {
        TInspectMember member;
        counter->SetDisplayFlags(0x10);
        const TResult asked = counter->GetMember(TMemberList::Properties, 0, member);
        counter->SetDisplayFlags(0);
        return asked;
    };
    const auto answered = [&](TResult asked) {
        return WaitFor([&] {
            return std::ranges::any_of(Client->Completions, [&](const TErrInfo& info) {
                return info.Kind == TErrInfoKind::InspectMember &&
                       static_cast<uint16_t>(info.ErrNum) == DeferredApiNum(asked);
            });
        });
    };
    const auto calls = [&] { return Evaluate(*thread, "Self.FCalls"); };
    ASSERT_EQ(shown(0), "Double = ");

    TResult asked = request();
    ASSERT_TRUE(IsDeferred(asked));
    ASSERT_TRUE(answered(asked));
    EXPECT_EQ(shown(0), "Double = 2");
    ASSERT_TRUE(Read(counter->Refresh(), counter));
    EXPECT_EQ(shown(0), "Double = 2");
    EXPECT_EQ(shown(1), "Calls = 1");
    EXPECT_TRUE(IsOk(request()));
    EXPECT_EQ(calls(), "1");

    // Read again while the reader is called.
    RunToStop([&] { return proc->Run(); });
    ASSERT_TRUE(Read(counter->Refresh(), counter));
    EXPECT_EQ(shown(0), "Double = ");
    asked = request();
    ASSERT_TRUE(IsDeferred(asked));
    ASSERT_TRUE(Read(counter->Refresh(), counter));
    ASSERT_TRUE(answered(asked));
    EXPECT_EQ(shown(0), "Double = 4");
    EXPECT_TRUE(IsOk(request()));
    EXPECT_EQ(calls(), "2");

    RunToStop([&] { return proc->Run(); });
    ASSERT_TRUE(Read(counter->Refresh(), counter));
    EXPECT_EQ(shown(0), "Double = ");
    asked = request();
    ASSERT_TRUE(IsDeferred(asked));
    ASSERT_TRUE(answered(asked));
    EXPECT_EQ(shown(0), "Double = 6");
    EXPECT_EQ(calls(), "3");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("4 3")) << Printed;
}

// A unit compiled without debug information, as the class library's are, has its source found through the file that
// its compiled interface names, in the source folder beside it: its classes' methods and properties are listed, the
// ancestor's first, each class's under its own name, that of a class declared in a file that the unit includes as
// well. TObject's come from the run-time library's include files in the compiler's sources, spelt as declared there.
TEST_F(GdbKernelProperties, AClassOfAUnitWithoutDebugInformationListsItsMembersFromTheSourceBesideIt) {
    const std::string units = Folder + "/units", sources = units + "/source";
    ForceDirectories(sources);
    for (const char* file : {"shelves.pas", "boards.inc"})
        CopyFile(Format("%s/tests/debug-kernel/%s", LINTERA_SOURCE_DIR, file), sources + "/" + file, TOverwrite::Yes);
    const auto unit = RunProcess({{"fpc", "-g-", "-O-", "-FU" + units, sources + "/shelves.pas"}});
    ASSERT_EQ(unit.ExitCode, 0) << unit.Output;
    std::atomic<bool> read = false;
    TProcessStart start{.ExeName = Compile("shelved", {"-g", "-O-", "-Fu" + units}),
                        .Terminal = Terminal.SlaveName(),
                        .UnitFolders = {units},
                        .UnitInterfacesRead = [&] { read = true; }};
    uint32_t id = 0;
    const int stops = Client->Stops;
    ASSERT_TRUE(Started(Session->CreateProcess(id, Client, LocalHost, start))) << LastError();
    ASSERT_TRUE(WaitFor([&] { return Client->Stops > stops && read; })) << Join(Client->Events, ", ");
    Ref<IVornProc> proc;
    Session->GetProcess(id, proc);
    const auto thread = MainThread(*proc);
    RunToLine(*proc, "shelved", 9);

    Ref<IVornInspect> shelf;
    ASSERT_TRUE(Read(thread->Inspect("Shelf", {}, shelf), shelf));
    ASSERT_FALSE(shelf->GetError()) << shelf->GetErrorText();
    const auto names = [&](TMemberList list) {
        std::vector<std::string> shown;
        for (uint32_t i = 0; i < shelf->GetMemberCount(list); ++i) {
            TInspectMember member;
            EXPECT_TRUE(IsOk(shelf->GetMember(list, i, member)));
            shown.push_back(member.Name);
        }
        return shown;
    };
    std::vector<std::string> ancestors;
    for (uint32_t i = 0; i < shelf->GetAncestorCount(); ++i) {
        TInspectAncestor ancestor;
        ASSERT_TRUE(IsOk(shelf->GetAncestor(i, ancestor)));
        ancestors.push_back(Format("%s %d+%d %d+%d", ancestor.Name, ancestor.MethodStart, ancestor.MethodCount,
                                   ancestor.PropertyStart, ancestor.PropertyCount));
    }
    ASSERT_EQ(ancestors.size(), 2u);
    EXPECT_THAT(ancestors[0], testing::StartsWith("TObject 0+"));
    const std::vector<std::string> methods = names(TMemberList::Methods);
    const size_t inherited = methods.size() - 3;
    EXPECT_EQ(ancestors[1], Format("TBoard %d+1 0+1", inherited)) << Join(methods, ", ");
    EXPECT_THAT(std::vector(methods.begin() + inherited, methods.end()),
                testing::ElementsAre("Plane", "GetFull", "Stack"));
    EXPECT_THAT(std::vector(methods.begin(), methods.begin() + inherited), testing::Contains("ClassName"));
    EXPECT_THAT(names(TMemberList::Properties), testing::ElementsAre("Width", "Load", "Full"));
    RunToStop([&] { return proc->Run(); });
}

// Without the personality's reader a property of a class whose source is there says why it is not read; a field still
// reads.
TEST_F(GdbKernelProperties, WithoutAReaderOfSourcesAPropertySaysWhyItIsNotRead) {
    pellam::DonePropertyDeclReader();
    const auto [proc, thread] = StartAndRunToLine("props", 59);
    TEvalResultInfo result;
    EXPECT_TRUE(IsOk(thread->Evaluate("Part.Text", {}, TSideEffects::Allowed, {}, result))) << LastError();
    EXPECT_NE(result.ReturnCode, 0);
    EXPECT_EQ(result.Result,
              "Part.Text: no reader of Pascal sources is installed, so the declaration of TNamedPart in "
              "its source cannot be read");
    result = {};
    EXPECT_TRUE(IsOk(thread->Evaluate("Part.FName", {}, TSideEffects::None, {}, result))) << LastError();
    EXPECT_EQ(result.Result, "'wheel'");
    RunToStop([&] { return proc->Run(); });
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// An object's class functions read from its class's table, without calling the program: its class's name, its class
// and its parent as class references, which read on in turn, and its size; a class reference answers the same.
TEST_F(Debuggee, AnObjectsClassFunctionsReadFromItsClassWithoutACall) {
    const auto [proc, thread] = StartAndRunToLine("classes", 36);
    const auto evaluate = [&](std::string_view expr) { return Evaluate(*thread, expr); };
    const struct {
        std::string expr, value;
    } cases[] = {
        {"Obj.ClassName", "'TDerived'"},
        {"obj.classname", "'TDerived'"},
        {"Obj.ClassType", "TDerived"},
        {"Obj.ClassParent", "TBase"},
        {"Obj.ClassParent.ClassName", "'TBase'"},
        {"Obj.ClassType.ClassParent.ClassName", "'TBase'"},
        {"Obj.ClassParent.ClassParent.ClassName", "'TObject'"},
        {"Obj.ClassParent.ClassParent.ClassParent", "nil"},
        {"Obj.InstanceSize", "32"},
        {"Obj.ClassParent.InstanceSize", "16"},
        {"Kind.ClassName", "'TDerived'"},
        {"Kind.ClassParent.ClassName", "'TBase'"},
        {"Empty.ClassName", "error: Empty is nil, so it has no ClassName"},
        {"Obj.ClassParent.ClassParent.ClassParent.ClassName",
         "error: Obj.ClassParent.ClassParent.ClassParent is nil, so it has no ClassName"},
        {"Obj.FTag", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.expr), c.value) << c.expr;
    EXPECT_THAT(evaluate("Obj.NoSuchName"), testing::StartsWith("error: "));
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("TDerived TDerived TRUE")) << Printed;
}

// In a handler the object that sent the event names its class, though the parameter is declared a TObject; in a
// method the class functions read of Self without naming it.
TEST_F(Debuggee, ASendersClassNameIsItsObjectsClassAndSelfsNeedsNoName) {
    const auto [proc, thread] = StartAndRunToLine("classes", 21);
    const auto evaluate = [&](std::string_view expr) { return Evaluate(*thread, expr); };
    EXPECT_EQ(evaluate("Sender.ClassName"), "'TDerived'");
    RunToLine(*proc, "classes", 16);
    EXPECT_EQ(evaluate("ClassName"), "'TDerived'");
    EXPECT_EQ(evaluate("ClassParent.ClassName"), "'TBase'");
    EXPECT_EQ(evaluate("Self.InstanceSize"), "32");
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("shown")) << Printed;
}

}  // namespace
}  // namespace vorn
