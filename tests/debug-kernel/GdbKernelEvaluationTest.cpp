#include "GdbKernel.h"

namespace vorn {
namespace {

TEST_F(GdbKernel, ShowsValuesAsPascalAndReadsMemoryAndRegisters) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);

    const struct {
        std::string_view expr, formats, value;
    } cases[] = {
        {"Greeting", "", "'hello world'"},
        {"Done", "", "True"},
        {"Color", "", "Green"},
        {"Colors", "", "[Red, Blue]"},
        {"Point", "", "(X: 5; Name: 'corner')"},
        {"Numbers", "", "(7, 8, 9)"},
        {"Shape", "", "(Sides: 4; Title: 'square')"},
        {"Counter", "H", "$F"},
        {"Numbers[0]", "2", "(7, 8)"},  // a repeat count
        {"Numbers[1]", "2H", "($8, $9)"},
        {"1.0 / 3", "F4", "0.3333"},      // digits
        {"Counter", "M", "0F 00 00 00"},  // a memory dump, of as many values as a repeat count asks
        {"Numbers[1]", "2M", "08 00 00 00 09 00 00 00"},
        {"Counter\n+ 1", "", "16"},  // a line break is a blank
        {"Counter + $10", "", "31"},
        {"Counter := 3", "", "error: An expression that changes the program cannot be shown here"},
        {"Bump(1)", "",
         "error: An expression that calls a function cannot be shown here unless side effects and function calls are "
         "allowed"},
        {"NoSuchName", "", "error: No symbol \"NoSuchName\" in current context."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(*thread, c.expr, c.formats), c.value) << c.expr;
    EXPECT_THAT(Evaluate(*thread, "Counter + 1", "M"), testing::StartsWith("error: "));  // no memory holds it

    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Counter", "20", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(Evaluate(*thread, "Counter"), "20");

    // The characters of the string, read from the program's memory.
    const auto variable = ParseNumberText(Evaluate(*thread, "@Greeting"));
    ASSERT_TRUE(variable);
    uint64_t chars = 0;
    uint32_t done = 0;
    ASSERT_TRUE(IsOk(proc->ReadMemory(GetNativeProcAddr(*variable), 8, reinterpret_cast<uint8_t*>(&chars), done)));
    uint8_t bytes[5];
    ASSERT_TRUE(IsOk(proc->ReadMemory(GetNativeProcAddr(chars), 5, bytes, done))) << LastError();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), done), "hello");
    const uint8_t jelly[] = {'j'};
    ASSERT_TRUE(IsOk(proc->WriteMemory(GetNativeProcAddr(chars), 1, jelly, done)));
    EXPECT_EQ(Evaluate(*thread, "Greeting"), "'jello world'");
    EXPECT_TRUE(IsErr(proc->ReadMemory(GetNativeProcAddr(8), 4, bytes, done)));
    // Read without waiting, as a search through memory does: the bytes come from the events, none where memory
    // cannot be read.
    {
        const uint64_t waits = MainThreadWaits();
        std::optional<std::vector<uint8_t>> later, nowhere;
        proc->ReadMemoryLater(GetNativeProcAddr(chars), 5, [&](std::vector<uint8_t> read) { later = read; });
        proc->ReadMemoryLater(GetNativeProcAddr(8), 4, [&](std::vector<uint8_t> read) { nowhere = read; });
        EXPECT_FALSE(later);
        ASSERT_TRUE(WaitFor([&] { return later && nowhere; }));
        EXPECT_EQ(std::string(later->begin(), later->end()), "jello");
        EXPECT_THAT(*nowhere, IsEmpty());
        EXPECT_EQ(MainThreadWaits(), waits);
    }

    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context))) << LastError();
    TProcAddr frameAddr;
    TCodePos pos;
    thread->GetCallPos(1, frameAddr, pos);
    EXPECT_EQ(context[TRegister::RIP], GetFlatAddr(frameAddr));
    EXPECT_EQ(context.CurrAddr, frameAddr);
    EXPECT_NE(context[TRegister::RSP], 0u);
    context[TRegister::R15] = 0x1122334455667788;
    ASSERT_TRUE(IsOk(thread->SetContext(context))) << LastError();
    TContext again;
    thread->GetContext(again);
    EXPECT_EQ(again[TRegister::R15], 0x1122334455667788u);
    EXPECT_EQ(Evaluate(*thread, "$r15", "H"), "$1122334455667788");

    std::string text;
    uint32_t size = 0;
    ASSERT_TRUE(IsOk(proc->Disassemble(frameAddr, text, size)));
    EXPECT_FALSE(text.empty());
    EXPECT_GT(size, 0u);
    Ref<IVornDisassembler> decoder;
    ASSERT_TRUE(IsOk(thread->GetDisassembler(decoder)));
    TInstruction instruction;
    ASSERT_TRUE(IsOk(decoder->Decode(frameAddr, instruction))) << LastError();
    EXPECT_EQ(instruction.Size, size);
    EXPECT_FALSE(instruction.Text.empty());
    TProcAddr lineStart;
    uint32_t lineSize = 0;
    ASSERT_TRUE(IsOk(proc->FindSourceLine(frameAddr, lineStart, lineSize, pos)));
    EXPECT_EQ(pos.LineNo, 42u);
    EXPECT_EQ(lineStart, frameAddr);
    EXPECT_GT(lineSize, size);
    std::vector<TProcAddr> starts;
    proc->GetLineCodes(pos, starts);
    EXPECT_EQ(starts, std::vector<TProcAddr>{lineStart});
    Ref<IVornLinkUnit> unit;
    ASSERT_TRUE(IsOk(proc->GetLinkUnit(pos.SymtabNo, unit)));
    std::string file;
    unit->GetFileName(pos.FileIndex, file);
    EXPECT_EQ(file, Source("values"));
    EXPECT_EQ(unit->GetFileIndex(Source("values")), pos.FileIndex);
    std::vector<TCompUnit> units;
    unit->GetCompUnits(units);
    EXPECT_TRUE(
        std::ranges::any_of(units, [&](const TCompUnit& u) { return u.Name == "values" && u.Index == pos.FileIndex; }));
    std::vector<TFuncEntry> entries;
    unit->GetFuncEntries(entries);
    EXPECT_TRUE(
        std::ranges::any_of(entries, [](const TFuncEntry& e) { return e.Name.find("BUMP") != std::string::npos; }));
    TProcAddr entry;
    unit->GetEntryPoint(entry);
    EXPECT_TRUE(IsActualAddr(entry));
    std::vector<uint32_t> lines;
    proc->GetSourceLines({pos.FileIndex, 40, pos.SymtabNo}, lines);
    EXPECT_EQ(lines, (std::vector<uint32_t>{40, 41, 42, 43}));
    std::string symbol;
    TSymbolKind kind;
    proc->GetSymbol(lineStart, symbol, kind);
    EXPECT_EQ(kind, TSymbolKind::WithOffset);
    EXPECT_THAT(symbol, HasSubstr("main+"));
}

TEST_F(GdbKernel, ANestedRoutineReadsAndChangesTheNamesOfTheRoutinesAroundItInTheirOwnFrames) {
    // Inner, nested in Middle, nested in Outer; Middle is called by its sibling, Outer by itself.
    const auto [proc, thread] = StartAndRunToLine("nested", 24);
    const auto placeOf = [&](uint32_t call) { return PlaceOf(*thread, call); };
    const auto evaluateAt = [&](std::string_view expr, const TCodePos& place) {
        return EvaluateAt(*thread, expr, place);
    };
    // The routine around is the one whose frame the hidden parent frame pointer names: the Outer of level 2, not
    // Middle's caller nor the Outer of level 1 further out.
    EXPECT_EQ(Evaluate(*thread, "Step"), "1020");
    EXPECT_EQ(Evaluate(*thread, "Level"), "2");
    EXPECT_EQ(Evaluate(*thread, "Depth + Level"), "104");
    // Names of different routines mix, each read in its routine's frame: Middle's Step, Outer's Level and Name.
    EXPECT_EQ(Evaluate(*thread, "Step + Level"), "1022");
    EXPECT_EQ(Evaluate(*thread, "Level * 1000 + Step - Depth"), "2918");
    EXPECT_EQ(Evaluate(*thread, "Name[Step - 1019]"), "'n'");
    EXPECT_EQ(evaluateAt("Step + Level", placeOf(2)), "1022");  // in Middle, its own name with Outer's
    EXPECT_EQ(evaluateAt("Step + Level", placeOf(5)), "error: No symbol \"Step\" in current context.");
    Ref<IVornInspect> mixed;
    ASSERT_TRUE(Read(thread->Inspect("Step + Level", {}, mixed), mixed));
    ASSERT_FALSE(mixed->GetError()) << mixed->GetErrorText();
    EXPECT_EQ(mixed->GetValue(), "1022");
    EXPECT_EQ(evaluateAt("Level", placeOf(2)), "2");  // in Middle, one level in
    EXPECT_EQ(evaluateAt("Level", placeOf(3)), "2");  // in Sibling
    EXPECT_EQ(evaluateAt("Level", placeOf(5)), "1");
    EXPECT_EQ(Evaluate(*thread, "NoSuchName"), "error: No symbol \"NoSuchName\" in current context.");
    // The program's global Depth is hidden by Outer's own, which gdb would read in its stead; the main program,
    // nested in nothing, reads the global.
    EXPECT_EQ(Evaluate(*thread, "Depth"), "102");
    EXPECT_EQ(evaluateAt("Depth", placeOf(2)), "102");
    EXPECT_EQ(evaluateAt("Depth", placeOf(6)), "5");

    Ref<IVornInspect> depth;
    ASSERT_TRUE(Read(thread->Inspect("Depth", {}, depth), depth));
    ASSERT_FALSE(depth->GetError()) << depth->GetErrorText();
    EXPECT_EQ(depth->GetValue(), "102");

    // Modify writes in the outer frame, that one alone.
    std::string result;
    int32_t code = 0;
    ASSERT_TRUE(IsOk(thread->Modify("Level", "7", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(result, "7");
    EXPECT_EQ(evaluateAt("Level", placeOf(4)), "7");
    EXPECT_EQ(evaluateAt("Level", placeOf(5)), "1");
    ASSERT_TRUE(IsOk(thread->Modify("Depth", "9", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(Evaluate(*thread, "Depth"), "9");
    EXPECT_EQ(evaluateAt("Depth", placeOf(6)), "5");
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Evaluate(*thread, "Step"), "1027");
    // A new value may mix them too.
    ASSERT_TRUE(IsOk(thread->Modify("Step", "Step + Level", {}, result, code)));
    EXPECT_EQ(code, 0) << result;
    EXPECT_EQ(result, "1034");
    EXPECT_EQ(evaluateAt("Step", placeOf(2)), "1034");
}

// Every kind of value takes its new value in the frame where its name is read: from a nested routine in the routine
// around it, and from a caller chosen on the call stack in that caller, the program going on with what was written.
TEST_F(GdbKernel, ModifyWritesStringsWhereTheirNamesAreReadInTheRoutineAroundOrACaller) {
    const auto [proc, thread] = StartAndRunToLine("nested", 24);
    const auto placeOf = [&](uint32_t call) { return PlaceOf(*thread, call); };
    const auto evaluateAt = [&](std::string_view expr, const TCodePos& place) {
        return EvaluateAt(*thread, expr, place);
    };
    const TCodePos here, outerTwo = placeOf(4), outerOne = placeOf(5);
    const struct {
        std::string_view target, value, shown;
        const TCodePos& place;
    } changes[] = {
        {"Name", "'changed'", "'changed'", here},  // longer: a new string, made by a call into the program
        {"Wide", "'wïde!'", "'wïde!'", here},
        {"Short", "'much longer'", "'much longer'", here},
        {"Tagged.Tag", "'tagtag'", "'tagtag'", here},
        {"Tagged.Count", "Depth", "102", here},
        {"Name", "'first'", "'first'", outerOne},
        {"Short", "Name", "'first'", outerOne},  // the text of the Name that this frame reads
        {"Tagged.Tag", "'one'", "'one'", outerOne},
    };
    for (const auto& c : changes) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, c.place, result, code))) << LastError();
        EXPECT_EQ(code, 0) << c.target << ": " << result;
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(evaluateAt(c.target, c.place), c.shown) << c.target;
    }
    EXPECT_EQ(evaluateAt("Name", outerTwo), "'changed'");
    EXPECT_EQ(evaluateAt("Short", outerTwo), "'much longer'");
    EXPECT_EQ(evaluateAt("Tagged", outerTwo), "(Tag: 'tagtag'; Count: 102)");
    EXPECT_EQ(evaluateAt("Name", outerOne), "'first'");
    EXPECT_EQ(evaluateAt("Tagged", outerOne), "(Tag: 'one'; Count: 1)");
    // A string's characters count from 1 as the program reads them.
    const struct {
        std::string_view expr, shown;
        const TCodePos& place;
    } characters[] = {
        {"Name[1]", "'c'", here},
        {"Name[7]", "'d'", here},
        {"Wide[1]", "'w'", here},
        {"Short[1]", "'m'", here},
        {"Name[1]", "'f'", outerOne},
        {"Short[2]", "'i'", outerOne},
        // Rather than memory past the string.
        {"Name[8]", "error: Index 8 is out of range: the string holds 7 characters", here},
        {"Name[0]", "error: Index 0 is out of range: the string holds 7 characters", here},
        {"Wide[6]", "error: Index 6 is out of range: the string holds 5 characters", here},
        {"Name[Level]", "'f'", outerOne},
        {"Name[Depth]", "error: Index 101 is out of range: the string holds 5 characters", outerOne},
    };
    for (const auto& c : characters) {
        EXPECT_EQ(evaluateAt(c.expr, c.place), c.shown) << c.expr;
        if (&c.place != &here)
            continue;
        // A hint and a watch read it through the inspector.
        Ref<IVornInspect> walk;
        ASSERT_TRUE(Read(thread->Inspect(c.expr, {}, walk), walk)) << c.expr;
        const std::string shown = walk->GetError() ? "error: " + walk->GetErrorText() : walk->GetValue();
        EXPECT_EQ(shown, c.shown) << c.expr;
    }

    // A character takes its new value where its string is read, a constant in a copy of its own.
    const struct {
        std::string_view target, value, shown, string, text;
        const TCodePos& place;
    } letters[] = {
        {"Name[1]", "'Z'", "'Z'", "Name", "'Zhanged'", here},
        {"Short[1]", "'M'", "'M'", "Short", "'Much longer'", here},
        {"Name[2]", "'I'", "'I'", "Name", "'fIrst'", outerOne},
        {"Wide[1]", "'W'", "'W'", "Wide", "'Wide'", outerOne},
        {"Name[8]", "'x'", "Index 8 is out of range: the string holds 7 characters", "Name", "'Zhanged'", here},
    };
    for (const auto& c : letters) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, c.place, result, code))) << LastError();
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(evaluateAt(c.string, c.place), c.text) << c.target;
    }
    EXPECT_EQ(evaluateAt("Wide", outerTwo), "'wïde!'");
    EXPECT_EQ(evaluateAt("Short", outerOne), "'first'");

    // The program reads what was written: 1022 + 7000 + 500 + 110 + 6.
    for (int line = 0; line < 3; ++line)
        RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_EQ(Evaluate(*thread, "Step"), "8638");
    EXPECT_EQ(Evaluate(*thread, "Letter"), "'Z'");
    // View Locals shows the character as the program writes it too.
    std::string letter;
    for (uint32_t frame = 1; frame <= 2 && letter.empty(); ++frame) {
        Ref<IVornInspect> locals;
        ASSERT_TRUE(Read(thread->InspectLocals({}, frame, locals), locals));
        for (uint32_t i = 0; i < locals->GetMemberCount(TMemberList::Data); ++i) {
            TInspectMember member;
            ASSERT_TRUE(IsOk(locals->GetMember(TMemberList::Data, i, member)));
            if (member.Name == "Letter")
                letter = member.Value;
        }
    }
    EXPECT_EQ(letter, "'Z'");
    ExpectStillThere();
}

TEST_F(GdbKernel, AnEvaluationAsideAnswersLaterAndMeanwhileTheProcessRefusesRatherThanWaits) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const auto aside = [&](auto start) {
        const size_t before = Client->Completions.size();
        const TResult result = start();
        EXPECT_TRUE(IsDeferred(result)) << LastError();
        EXPECT_TRUE(proc->EvaluatorBusy());
        // Whoever waits for the work aside hears once it is over.
        bool over = false;
        EXPECT_FALSE(proc->WhenAsideDone([&] { over = !proc->EvaluatorBusy(); }));
        // Whatever else is asked meanwhile is refused at once; the stack is not kept as empty.
        uint32_t done = 0;
        uint8_t byte = 0;
        TProcAddr frameAddr;
        TCodePos pos;
        thread->GetCallPos(1, frameAddr, pos);
        proc->ReadMemory(frameAddr, 1, &byte, done);
        EXPECT_TRUE(WaitFor([&] { return Client->Completions.size() > before; })) << Join(Client->Events, ", ");
        EXPECT_FALSE(proc->EvaluatorBusy());
        EXPECT_TRUE(over);
        EXPECT_TRUE(proc->WhenAsideDone([] {}));
        EXPECT_EQ(static_cast<uint32_t>(Client->Completions.back().ErrNum), DeferredApiNum(result));
        return Client->Completions.back();
    };
    TEvalResultInfo ignored;
    TErrInfo answer = aside([&] { return thread->EvaluateAside("Counter + 1", "", TSideEffects::None, {}, ignored); });
    EXPECT_EQ(answer.Kind, TErrInfoKind::EvalResult);
    EXPECT_EQ(answer.EvalResult.ReturnCode, 0) << answer.EvalResult.Result;
    EXPECT_EQ(answer.EvalResult.Result, "16");
    answer = aside([&] { return thread->EvaluateAside("NoSuchName", "", TSideEffects::None, {}, ignored); });
    EXPECT_NE(answer.EvalResult.ReturnCode, 0);
    EXPECT_THAT(answer.EvalResult.Result, HasSubstr("NoSuchName"));
    std::string text;
    int32_t code = 1;
    answer = aside([&] { return thread->ModifyAside("Counter", "20", {}, text, code); });
    EXPECT_EQ(answer.Kind, TErrInfoKind::ModifyResult);
    EXPECT_EQ(answer.EvalResult.ReturnCode, 0) << answer.EvalResult.Result;
    EXPECT_EQ(Evaluate(*thread, "Counter"), "20");
    // The stack and the line read as before.
    EXPECT_EQ(Where(*proc, *thread), "values.pas:42");
    // A breakpoint asked for meanwhile is placed once the evaluation is over.
    const auto later = New<TBreakpointClient>(Source("values"), 43);
    Ref<IVornSrcBkPt> placed;
    aside([&] {
        const TResult result = thread->EvaluateAside("Counter", "", TSideEffects::None, {}, ignored);
        EXPECT_TRUE(IsOk(proc->PostSourceBreakpoint(later, placed))) << LastError();
        return result;
    });
    ASSERT_TRUE(WaitFor([&] { return placed->GetVerified(); })) << LastError();
    EXPECT_TRUE(later->Verified);

    // The CPU view's walk through the code, asked of gdb a range at a time, reads as one instruction at a time does.
    TProcAddr at;
    TCodePos pos;
    thread->GetCallPos(1, at, pos);
    {
        // Prepared without waiting, a range of code then reads at once: its instructions, their symbols and lines.
        int ready = 0;
        ASSERT_FALSE(proc->PrepareCode(at, [&] { ++ready; }));
        ASSERT_FALSE(proc->PrepareCode(GetNativeProcAddr(GetFlatAddr(at) + 1), [&] { ++ready; }));
        ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
        const uint64_t waits = MainThreadWaits();
        TProcAddr next = at;
        for (int step = 0; step < 20; ++step) {
            ASSERT_TRUE(proc->PrepareCode(next, nullptr));
            uint32_t size = 0, lineSize = 0;
            ASSERT_TRUE(IsOk(proc->Disassemble(next, text, size))) << LastError();
            std::string symbol;
            TSymbolKind kind;
            ASSERT_TRUE(IsOk(proc->GetSymbol(next, symbol, kind)));
            EXPECT_FALSE(symbol.empty());
            TProcAddr lineStart;
            TCodePos line;
            ASSERT_TRUE(IsOk(proc->FindSourceLine(next, lineStart, lineSize, line))) << LastError();
            EXPECT_NE(line.LineNo, 0u);
            next = GetNativeProcAddr(GetFlatAddr(next) + size);
        }
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    {
        // Where a range cannot be read, as at the end of the stack's mapping or where nothing is mapped, the
        // instruction is asked for alone, still without waiting; where there is none, that is known at once.
        TContext context;
        ASSERT_TRUE(IsOk(thread->GetContext(context)));
        uint32_t pid = 0;
        TProcAddr base;
        proc->GetOsProcessInfo(pid, base);
        uint64_t stackEnd = 0;
        for (const auto& line : SplitLines(ReadFile(Format("/proc/%d/maps", pid)))) {
            uint64_t from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && from <= context[TRegister::RSP] &&
                context[TRegister::RSP] < to)
                stackEnd = to;
        }
        ASSERT_NE(stackEnd, 0u);
        const uint64_t waits = MainThreadWaits();
        for (const uint64_t edge : {stackEnd - 4, uint64_t{0x10}}) {
            int asked = 0;
            while (!proc->PrepareCode(GetNativeProcAddr(edge), [&] { ++asked; })) {
                const int before = asked;
                ASSERT_TRUE(WaitFor([&] { return asked > before; }));
                ASSERT_LT(asked, 3) << Format("%x", edge);
            }
            uint32_t size = 0;
            EXPECT_EQ(IsOk(proc->Disassemble(GetNativeProcAddr(edge), text, size)), edge != 0x10) << Format("%x", edge);
        }
        EXPECT_EQ(MainThreadWaits(), waits);
    }
    Ref<IVornDisassembler> decoder;
    ASSERT_TRUE(IsOk(thread->GetDisassembler(decoder)));
    uint64_t covered = 0;
    for (int step = 0; step < 300 && covered < 700; ++step) {
        uint32_t size = 0;
        ASSERT_TRUE(IsOk(proc->Disassemble(at, text, size))) << LastError();
        ASSERT_GT(size, 0u);
        EXPECT_FALSE(text.empty());
        TInstruction instruction;
        ASSERT_TRUE(IsOk(decoder->Decode(at, instruction)));
        EXPECT_EQ(instruction.Size, size) << text;
        at = GetNativeProcAddr(GetFlatAddr(at) + size);
        covered += size;
    }
}

TEST_F(GdbKernel, MemoryAndRegistersAskedForWithoutWaitingReadAtOnceUntilTheProgramChangesThem) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const auto counter = ParseNumberText(Evaluate(*thread, "@Counter"));
    ASSERT_TRUE(counter);
    const auto readCounter = [&](int32_t& value) {
        uint32_t done = 0;
        return IsOk(proc->ReadMemory(GetNativeProcAddr(*counter), sizeof value, reinterpret_cast<uint8_t*>(&value),
                                     done)) &&
               done == sizeof value;
    };
    const uint64_t waits = MainThreadWaits();
    int ready = 0;
    ASSERT_FALSE(thread->PrepareContext([&] { ++ready; }));
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), 4, [&] { ++ready; }));
    // Bytes across two blocks, one of them asked for already; and memory that cannot be read, also at the very
    // end of the address space.
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter - 1500), 2000, [&] { ++ready; }));
    const uint64_t top = ~uint64_t{0} - 15;
    for (const uint64_t nowhere : {uint64_t{0x10}, top})
        ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(nowhere), 16, [&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 5; }));
    EXPECT_TRUE(thread->PrepareContext(nullptr));
    EXPECT_TRUE(proc->PrepareMemory(GetNativeProcAddr(*counter - 1000), 1004, nullptr));
    TContext context;
    ASSERT_TRUE(IsOk(thread->GetContext(context)));
    EXPECT_NE(context[TRegister::RSP], 0u);
    int32_t value = 0;
    ASSERT_TRUE(readCounter(value));
    EXPECT_EQ(value, 15);
    uint8_t unreadable[8];
    uint32_t done = 0;
    for (const uint64_t nowhere : {uint64_t{0x10}, top}) {
        EXPECT_FALSE(IsOk(proc->ReadMemory(GetNativeProcAddr(nowhere), sizeof unreadable, unreadable, done)));
        EXPECT_EQ(done, 0u);
    }
    EXPECT_EQ(MainThreadWaits(), waits);

    // What the program's memory holds after a write, or after it ran, is read again.
    const int32_t written = 99;
    ASSERT_TRUE(IsOk(proc->WriteMemory(GetNativeProcAddr(*counter), sizeof written,
                                       reinterpret_cast<const uint8_t*>(&written), done)));
    ASSERT_TRUE(readCounter(value));
    EXPECT_EQ(value, 99);
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), 4, nullptr));
    ASSERT_TRUE(WaitFor([&] { return proc->PrepareMemory(GetNativeProcAddr(*counter), 4, nullptr); }));
    RunToStop([&] { return thread->StepOver(-1); });
    EXPECT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), 4, nullptr));
    EXPECT_FALSE(thread->PrepareContext(nullptr));
}

TEST_F(GdbKernel, WhatTheUserChangesInTheProgramIsPostedAndWhatIsReadAfterwardsHasTheChange) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    const auto counter = ParseNumberText(Evaluate(*thread, "@Counter"));
    ASSERT_TRUE(counter);
    TProcAddr stop;
    ASSERT_TRUE(IsOk(thread->GetCurrentAddress(stop)));
    const uint64_t waits = MainThreadWaits();

    // Registers not read yet are read first; two changes made one after the other both go in, in order, and the
    // second sees the first.
    std::vector<TResult> changed;
    thread->PostSetContext([](TContext& context) { context[TRegister::R14] = 0x1000; },
                           [&](TResult result) { changed.push_back(result); });
    thread->PostSetContext([](TContext& context) { context[TRegister::R14] += 0x22; },
                           [&](TResult result) { changed.push_back(result); });
    EXPECT_TRUE(changed.empty());
    // Memory: what is asked for before the answer comes is read after the write.
    const int32_t written = 4711;
    std::optional<std::pair<TResult, uint32_t>> wrote;
    proc->PostWriteMemory(
        GetNativeProcAddr(*counter),
        {reinterpret_cast<const uint8_t*>(&written), reinterpret_cast<const uint8_t*>(&written) + sizeof written},
        [&](TResult result, uint32_t count) { wrote.emplace(result, count); });
    EXPECT_FALSE(wrote);
    int ready = 0;
    ASSERT_FALSE(proc->PrepareMemory(GetNativeProcAddr(*counter), sizeof written, [&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return changed.size() == 2 && wrote && ready == 1; }));
    EXPECT_THAT(changed, ElementsAre(Ok, Ok));
    EXPECT_EQ(*wrote, std::make_pair(Ok, uint32_t{sizeof written}));
    int32_t value = 0;
    uint32_t done = 0;
    ASSERT_TRUE(
        IsOk(proc->ReadMemory(GetNativeProcAddr(*counter), sizeof value, reinterpret_cast<uint8_t*>(&value), done)));
    EXPECT_EQ(value, 4711);
    // The written memory may hold code, whose instructions are read again, but the line of the stop stays known.
    TProcAddr lineStart;
    uint32_t lineSize = 0;
    TCodePos line;
    EXPECT_TRUE(IsOk(proc->FindSourceLine(stop, lineStart, lineSize, line)));
    EXPECT_EQ(line.LineNo, 42u);
    // So is the place of the innermost frame, though the call stack is read again.
    TProcAddr innermost;
    TCodePos place;
    EXPECT_TRUE(IsOk(thread->GetCallPos(1, innermost, place)));
    EXPECT_TRUE(SameAddr(innermost, stop));
    EXPECT_EQ(place, line);
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_EQ(Evaluate(*thread, "$r14", "H"), "$1022");
    EXPECT_EQ(Evaluate(*thread, "Counter"), "4711");

    // A write that the program's memory refuses says so, and nothing else changes.
    wrote.reset();
    proc->PostWriteMemory(GetNativeProcAddr(0x10), {1, 2},
                          [&](TResult result, uint32_t count) { wrote.emplace(result, count); });
    ASSERT_TRUE(WaitFor([&] { return wrote.has_value(); }));
    EXPECT_TRUE(IsErr(wrote->first));
    EXPECT_EQ(wrote->second, 0u);
    EXPECT_THAT(LastError(), Not(IsEmpty()));
    EXPECT_EQ(Evaluate(*thread, "Counter"), "4711");
}

TEST_F(GdbKernel, AStoppedProgramEndedWhileAnEvaluationGoesOnAsideEndsOnceTheEvaluationHasAnswered) {
    const auto [proc, thread] = StartAndRunToLine("values", 42);
    uint32_t pid = 0;
    TProcAddr base;
    proc->GetOsProcessInfo(pid, base);
    // gdb is held until the end is asked, so that the evaluation is still under way when it is.
    THeldGdb held(pid);
    ASSERT_TRUE(held.IsHeld());
    TEvalResultInfo ignored;
    ASSERT_TRUE(IsDeferred(thread->EvaluateAside("Bump(1)", "", TSideEffects::Allowed, {}, ignored)));
    EXPECT_TRUE(IsOk(proc->Terminate(-1))) << LastError();
    held.Resume();
    EXPECT_TRUE(WaitFor([&] { return Client->Deleted; })) << Join(Client->Events, ", ");
    EXPECT_TRUE(Client->Gone);
    EXPECT_FALSE(IsAlive(pid));
}

TEST_F(GdbKernel, WithoutAProgramConstantsAreStillEvaluated) {
    std::string result;
    bool canModify = true;
    TProcAddr addr;
    uint32_t size = 0;
    int32_t code = -1;
    // What evaluates is started without waiting for it; whoever asks meanwhile hears too.
    int ready = 0;
    ASSERT_FALSE(Session->PrepareEvaluator([&] { ++ready; }));
    ASSERT_FALSE(Session->PrepareEvaluator([&] { ++ready; }));
    ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
    EXPECT_TRUE(Session->PrepareEvaluator([&] { ++ready; }));
    ASSERT_TRUE(IsOk(Session->Evaluate("$FF + 2 * 3", result, canModify, TSideEffects::None, "", addr, size, code)));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, "261");
    EXPECT_FALSE(canModify);
    Session->Evaluate("10 div 3", result, canModify, TSideEffects::None, "H", addr, size, code);
    EXPECT_EQ(result, "$3");
    Session->Evaluate("NoSuchName", result, canModify, TSideEffects::None, "", addr, size, code);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(result.empty());
}

TEST_F(GdbKernel, WithoutAProgramAnEvaluationAskedLaterStartsWhatEvaluatesAndAnswersFromTheEvents) {
    const uint64_t waits = MainThreadWaits();
    std::vector<IVornSession::TSessionValue> answers;
    const auto hear = [&](const IVornSession::TSessionValue& value) { answers.push_back(value); };
    // Asked before what evaluates has started, and again while it starts: both are answered, in order.
    Session->EvaluateLater("$FF + 2 * 3", "", hear);
    Session->EvaluateLater("10 div 3", "H", hear);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 2; }));
    Session->EvaluateLater("NoSuchName", "", hear);
    EXPECT_EQ(answers.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(MainThreadWaits(), waits);
    EXPECT_TRUE(IsOk(answers[0].Result));
    EXPECT_EQ(answers[0].ReturnCode, 0);
    EXPECT_EQ(answers[0].Text, "261");
    EXPECT_EQ(answers[1].Text, "$3");
    EXPECT_EQ(answers[2].ReturnCode, 1);
    EXPECT_FALSE(answers[2].Text.empty());
}

TEST_F(GdbKernel, TheEvaluatorKnowsWhatAClassDerivesFrom) {
    const auto proc = Start("raiser");
    Ref<IVornEvaluator> evaluator;
    ASSERT_TRUE(IsOk(MainThread(*proc)->GetEvaluator(evaluator)));
    const struct {
        std::string_view base, className;
        uint32_t expected;
    } cases[] = {
        {"Exception", "EShapeError", ClassDerived},
        {"tobject", "EShapeError", ClassDerived},  // two steps up, in the wrong case
        {"EShapeError", "Exception", ClassNotDerived},
        {"EShapeError", "NoSuchClass", ClassNotDerived},
    };
    for (const auto& [base, className, expected] : cases) {
        uint32_t answer = 0;
        ASSERT_TRUE(IsOk(evaluator->IsClassDerived(base, className, answer))) << className;
        EXPECT_EQ(answer, expected) << className << " from " << base;
    }
    uint32_t answer = 0;
    EXPECT_FALSE(IsOk(evaluator->IsClassDerived("TObject", "X\nkill", answer)));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

using GdbKernelTexts = Debuggee;

// A new text goes into a string's own memory only where that memory is the variable's alone, on the heap and long
// enough; a constant or a string that another variable holds keeps its text, whatever else becomes of the change.
TEST_F(GdbKernelTexts, ANewTextNeverOverwritesAConstantOrAnotherVariablesString) {
    const auto [proc, thread] = StartAndRunToLine("texts", 22);
    // A dynamic array inside an object shows its elements, as it does alone.
    EXPECT_EQ(Evaluate(*thread, "Self"), "(FEntries: ((Name: 'rent'; Amount: 0)))");
    const struct {
        std::string_view target, value, shown;
        /// Else it takes a new string, which needs a call into the program.
        bool inPlace;
    } changes[] = {
        {"FEntries[0].Name", "'XY'", "'XY'", false},  // the constant 'rent', which AName holds too
        {"Own", "'sh'", "'sh'", true},
        {"Own", "'longer'", "'longer'", false},
        {"Own", "''", "''", true},
        {"Shared", "'st'", "'st'", false},  // Sharer holds it too
        {"Short", "'longer than it was'", "'longer than it was'", true},
        {"Short", "Sharer", "'shortest'", true},
        {"Tiny", "'ab'", "'ab'", true},
        {"UniOwn", "'uñí'", "'uñí'", true},
        {"Uni", "'u'", "'u'", false},  // a constant, which UniAlias holds too
        {"WideOwn", "'wïde'", "'wïde'", true},
        {"Wide", "'w'", "'w'", false},
    };
    for (const auto& c : changes) {
        const std::string before = Evaluate(*thread, c.target);
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, {}, result, code))) << LastError();
        // gdb calls into the program here, so the string that is not written in place is made by the program.
        EXPECT_EQ(code, 0) << c.target << " (" << (c.inPlace ? "in place" : "a new string") << "): " << result;
        EXPECT_EQ(result, c.shown) << c.target;
        EXPECT_EQ(Evaluate(*thread, c.target), c.shown) << c.target << ", before " << before;
    }
    // What the others hold is as it was.
    for (const auto& [expr, value] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"AName", "'rent'"}, {"Sharer", "'shortest'"}, {"UniAlias", "'uni'"}}) {
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
    }

    std::string result;
    int32_t code = 0;
    for (const auto& [target, value, error] :
         std::initializer_list<std::tuple<std::string_view, std::string_view, std::string_view>>{
             {"Tiny", "'abcd'", "Tiny holds at most 3 characters"},
             {"Own", "Ledger", "Own takes a text"},
         }) {
        ASSERT_TRUE(IsOk(thread->Modify(target, value, {}, result, code)));
        EXPECT_EQ(code, 1) << target;
        EXPECT_THAT(result, HasSubstr(error)) << target;
    }
    EXPECT_EQ(Evaluate(*thread, "Tiny"), "'ab'");
    ExpectStillThere();
}

// A character of a string is written as the program writes one: in place where the string is the variable's alone or
// a ShortString, else in a copy that the program's run-time library makes the variable's own first, so that a
// constant and another variable's string keep their text.
TEST_F(GdbKernelTexts, ACharacterIsWrittenInTheVariablesOwnStringAndNeverInOneThatOthersHold) {
    const auto [proc, thread] = StartAndRunToLine("texts", 22);
    const struct {
        std::string_view target, value, character, string, shown;
    } changes[] = {
        {"Own[1]", "'S'", "'S'", "Own", "'Shorter'"},         // its own: in place
        {"Shared[2]", "'H'", "'H'", "Shared", "'sHortest'"},  // Sharer holds it too
        {"Uni[1]", "'U'", "'U'", "Uni", "'Uni'"},             // a constant, which UniAlias holds too
        {"UniOwn[2]", "'ñ'", "'ñ'", "UniOwn", "'uñicode'"},
        {"Wide[1]", "#87", "'W'", "Wide", "'Wide'"},
        {"Short[1]", "'S'", "'S'", "Short", "'Short'"},
        {"Tiny[2]", "#9", "#9", "Tiny", "'a'#9'c'"},                          // a control character
        {"Tiny[3]", "Own[1]", "'S'", "Tiny", "'a'#9'S'"},                     // another character's value
        {"FEntries[0].Name[1]", "'R'", "'R'", "FEntries[0].Name", "'Rent'"},  // the constant that AName holds
    };
    for (const auto& c : changes) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(c.target, c.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, 0) << c.target << ": " << result;
        EXPECT_EQ(result, c.character) << c.target;
        EXPECT_EQ(Evaluate(*thread, c.string), c.shown) << c.target;
    }
    for (const auto& [expr, value] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"AName", "'rent'"}, {"Sharer", "'shortest'"}, {"UniAlias", "'uni'"}}) {
        EXPECT_EQ(Evaluate(*thread, expr), value) << expr;
    }
    const struct {
        std::string_view target, value, error;
    } refusals[] = {
        {"Own[8]", "'x'", "Index 8 is out of range: the string holds 7 characters"},
        {"Own[0]", "'x'", "Index 0 is out of range: the string holds 7 characters"},
        {"Short[6]", "'x'", "Index 6 is out of range: the string holds 5 characters"},
        {"Own[1]", "'ab'", "Own[1] takes a single character of one byte, and 'ab' is not one"},
        {"Own[1]", "'ï'", "Own[1] takes a single character of one byte, and 'ï' is not one"},
        {"UniOwn[1]", "'ab'", "UniOwn[1] takes a single character, and 'ab' is not one"},
        {"UniOwn[1]", "'😀'", "UniOwn[1] takes a single character, and '😀' is not one"},  // two UTF-16 units
        {"Own[1]", "Ledger", "Own[1] takes a single character"},
    };
    for (const auto& r : refusals) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(r.target, r.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, 1) << r.target << " := " << r.value;
        EXPECT_THAT(result, HasSubstr(r.error)) << r.target << " := " << r.value;
    }
    EXPECT_EQ(Evaluate(*thread, "Own"), "'Shorter'");
    // A ShortString whose length byte claims more than it can hold (6 in a string[2]) is written within its own
    // buffer alone, and its length byte, index 0, takes a length that fits.
    const struct {
        std::string_view target, value;
        int32_t code;
        std::string_view result;
    } lengths[] = {
        {"Cramped.Text[5]", "'Z'", 1, "Index 5 is out of range: the string holds 2 characters"},
        {"Cramped.Text[0]", "#3", 1, "Cramped.Text holds at most 2 characters"},
        {"Cramped.Text[0]", "#1", 0, "1"},
    };
    for (const auto& l : lengths) {
        std::string result;
        int32_t code = 0;
        ASSERT_TRUE(IsOk(thread->Modify(l.target, l.value, {}, result, code))) << LastError();
        EXPECT_EQ(code, l.code) << l.target << " := " << l.value << ": " << result;
        EXPECT_THAT(result, HasSubstr(l.result)) << l.target << " := " << l.value;
    }
    EXPECT_EQ(Evaluate(*thread, "Cramped.After"), "7");
    EXPECT_EQ(Evaluate(*thread, "Cramped.Text"), "'a'");
    // The program reads what was written.
    RunToStop([&] { return proc->Run(); });
    EXPECT_TRUE(WaitForOutput("Shorter sHortest shortest Short a\tS Uni uni")) << Printed;
}

}  // namespace
}  // namespace vorn
