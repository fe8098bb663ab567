/*
 * Checks where the debugger options get their values and what they do with them: defaults from
 * personality traits, settings read from an ini file, and switches set through the debugger
 * services. Most tests fill a TMemIniFile, load it into a local TVornDebugOptions, then compare
 * its getters or a second ini file that SaveOptions filled. The tests of exception code groups and
 * window messages work on the global options as well, and on the copy that a started process
 * holds. Order counts throughout: traits are registered before an options object is built, and
 * stored groups are written before the defaults are added.
 */
#include "base/IniFile.h"
#include "pellam/personality/compiler/PasCppDebuggerLanguageExceptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/debugger/DebugMgrOpts.h"
#include "tavrin/services/AppStrs.h"
#include "tests/drossel/engine/Engine.h"

namespace drossel::test {
namespace {

using testing::ElementsAre;

constexpr std::string_view Key = TVornDebugOptions::BaseRegKey;

// Section names are the base key, a backslash and the rest, so Under("Evaluators") is a section
// next to the values stored directly in Key.
std::string Under(std::string_view subKey) {
    return Concat({Key, "\\", subKey});
}

struct Options : TEngineTest {};

TEST_F(Options, PersonalitiesSupplyTheFirstLanguageExceptions) {
    // The returned span points into Entries, a member of the trait, so it stays valid only as long
    // as the trait object does.
    struct TTrait : IOTADebuggerTrait {
        std::string GetDebuggerName() override { return "Test"; }
        std::span<const TDefaultLanguageException> GetDefaultLanguageExceptions() override { return Entries; }
        TDefaultLanguageException Entries[3] = {{"EAbort", "EAbort;EAbort *", "Aborts"},
                                                {"ESilent", "ESilent", "aborts"},  // the same display name
                                                {"EQuiet", "EQuiet", "Quiet ones", false}};
    };
    // Registered before the options object is built, because the constructor already collects the
    // defaults: the count is checked before anything is loaded.
    PersonalityServices()->AddPersonalityTrait<IOTADebuggerTrait>("Test.Personality", New<TTrait>());
    TMemIniFile ini;
    // The value is the entry's flag, 0 or 1. EMine matches no default and becomes an entry of its
    // own; "equiet" matches EQuiet although the case differs, and turns its flag from false to
    // true.
    ini.WriteString(Under("Language Exception Classes"), "EMine", "0");
    ini.WriteString(Under("Language Exception Classes"), "equiet", "1");

    TVornDebugOptions options;
    // Three entries give two defaults: "aborts" equals "Aborts" when case is ignored, so ESilent
    // is dropped and the first entry stays.
    EXPECT_EQ(options.DefLangExCount(), 2);
    options.LoadOptions(ini);
    const auto& list = options.ExceptionClassesList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (TLanguageException{"EAbort", "Aborts", {"EAbort", "EAbort *"}, true}));
    EXPECT_EQ(list[1], (TLanguageException{"EQuiet", "Quiet ones", {"EQuiet"}, true}));
    // An entry known only from the ini file has nothing but its name, which serves as display name
    // and as its single class name too.
    EXPECT_EQ(list[2], (TLanguageException{"EMine", "EMine", {"EMine"}, false}));
    // The count covers the defaults alone. The list now has three entries, and the user's begin at
    // index 2.
    EXPECT_EQ(options.DefLangExCount(), 2);
    // The trait was registered with a service that outlives the options object, so it would go on
    // supplying its defaults if it were not removed here.
    PersonalityServices()->RemovePersonalityTrait<IOTADebuggerTrait>("Test.Personality");
}

/// The settings of an older version list, after the Pascal defaults, the classes of another system and of a managed
/// runtime that it had among its defaults too: read back, they are gone unless the user changed their state, and
/// the user's own entries stay, even of the same names where the older version did not store them so.
TEST_F(Options, OldSettingsLoseTheDefaultsThatNoProgramBuiltHereHas) {
    struct TTrait : IOTADebuggerTrait {
        std::string GetDebuggerName() override { return "Test"; }
        std::span<const TDefaultLanguageException> GetDefaultLanguageExceptions() override {
            return pellam::PasCppDefLangExceptions;
        }
    };
    PersonalityServices()->AddPersonalityTrait<IOTADebuggerTrait>("Test.Personality", New<TTrait>());
    constexpr std::string_view Dao = "Microsoft DAO Exceptions", Lock = "System.Threading.SynchronizationLockException",
                               Abort = "System.Threading.ThreadAbortException";
    // Both sides are ordered lists, since the position of an entry decides its fate. The first and
    // last cases store the same six names: with EMine after the three old defaults these vanish,
    // with EMine before them all six stay.
    const struct {
        std::vector<std::pair<std::string_view, std::string_view>> stored;
        TStrings expected;
    } cases[] = {
        // As an older version wrote them: the defaults in their order, then the user's.
        {{{"Sarvik EAbort Exceptions", "1"},
          {"Netwell Silent Exception", "1"},
          {Dao, "1"},
          {Lock, "1"},
          {Abort, "1"},
          {"EMine", "0"}},
         {"Sarvik EAbort Exceptions=1", "Netwell Silent Exception=1", "EMine=0"}},
        // One whose state the user changed is the user's now.
        {{{"Sarvik EAbort Exceptions", "0"}, {"Netwell Silent Exception", "1"}, {Dao, "1"}, {Lock, "0"}, {Abort, "1"}},
         {"Sarvik EAbort Exceptions=0", "Netwell Silent Exception=1", Concat({Lock, "=0"})}},
        // Added by hand since: not the run of them that the older version stored.
        {{{"Sarvik EAbort Exceptions", "1"}, {"Netwell Silent Exception", "1"}, {Abort, "1"}},
         {"Sarvik EAbort Exceptions=1", "Netwell Silent Exception=1", Concat({Abort, "=1"})}},
        {{{"Sarvik EAbort Exceptions", "1"},
          {"Netwell Silent Exception", "1"},
          {"EMine", "1"},
          {Dao, "1"},
          {Lock, "1"},
          {Abort, "1"}},
         {"Sarvik EAbort Exceptions=1", "Netwell Silent Exception=1", "EMine=1", Concat({Dao, "=1"}),
          Concat({Lock, "=1"}), Concat({Abort, "=1"})}},
    };
    for (const auto& [stored, expected] : cases) {
        TMemIniFile ini;
        for (const auto& [name, value] : stored)
            ini.WriteString(Under("Language Exception Classes"), name, value);
        TVornDebugOptions options;
        options.LoadOptions(ini);
        // Saving into an empty ini file shows what the options themselves hold; in the loaded one
        // the dropped entries would still be found.
        TMemIniFile saved;
        options.SaveOptions(saved);
        TStrings entries;
        for (const auto& [name, value] : saved.ReadSectionValues(Under("Language Exception Classes")))
            entries.push_back(Concat({name, "=", value}));
        EXPECT_EQ(entries, expected);
        // Old entries that survive count as the user's, not as defaults, so the number is 2 in
        // every case.
        EXPECT_EQ(options.DefLangExCount(), 2);
    }
    PersonalityServices()->RemovePersonalityTrait<IOTADebuggerTrait>("Test.Personality");
}

TEST_F(Options, AFirstStartHasTheDefaultsAndASaveLoadsBackTheSame) {
    TVornDebugOptions options;
    // An empty ini file stores nothing, so each getter below must show its default.
    options.LoadOptions(TMemIniFile());
    EXPECT_FALSE(options.LogWindowMessages());
    EXPECT_TRUE(options.LogOdsMessages());
    EXPECT_TRUE(options.LogAppDomainMessages());
    EXPECT_TRUE(options.LogMDAMessages());
    EXPECT_TRUE(options.DisassemblyCaching());
    EXPECT_EQ(options.LogMDAColorFG(), clFuchsia);
    EXPECT_EQ(options.DisViewType(), TDisassemblyViewType::dvtIntegrated);

    // Each value set here differs from what a fresh object would give or is checked again after
    // loading, so a setting that is not written shows up below.
    options.SetInspectorsStayOnTop(true);
    options.SetInspectorsSortByName(true);
    options.SetDisableMultipleEvaluators(true);
    options.SetLogMDAMessages(false);
    options.SetLogAppDomainDeletedColorFG(0x123456);
    options.SetDisViewType(TDisassemblyViewType::dvtStandalone);
    options.SetDebugSourcePath("/src;/more");
    TMemIniFile ini;
    options.SaveOptions(ini);
    // Two switches share this integer. Messages about application domains are still on by default
    // and the MDA ones were just turned off, which leaves 1.
    EXPECT_EQ(ini.ReadInteger(Key, "DotNetLogOptions"), 1);
    // Colours are stored as text, a dollar sign and eight hexadecimal digits, so 0x123456 is
    // padded to $00123456.
    EXPECT_EQ(ini.ReadString(Under("Event Log Colors"), "Application Domain Deleted FG"), "$00123456");

    TVornDebugOptions loaded;
    loaded.LoadOptions(ini);
    EXPECT_TRUE(loaded.InspectorsStayOnTop());
    EXPECT_TRUE(loaded.InspectorsSortByName());
    // Never set above: it shows that turning on its two neighbours does not turn this one on as
    // well.
    EXPECT_FALSE(loaded.InspectorsShowQualNames());
    EXPECT_TRUE(loaded.DisableMultipleEvaluators());
    EXPECT_FALSE(loaded.LogMDAMessages());
    EXPECT_EQ(loaded.LogAppDomainDeletedColorFG(), 0x123456);
    EXPECT_EQ(loaded.DisViewType(), TDisassemblyViewType::dvtStandalone);
    EXPECT_EQ(loaded.DebugSourcePath(), "/src;/more");
}

TEST_F(Options, EvaluatorsAreReadButNeverWritten) {
    TMemIniFile ini;
    ini.WriteString(Under("Evaluators"), "", "Pascal");
    ini.WriteString(Under("Evaluators"), "Pascal", "3");
    ini.WriteString(Under("Evaluators"), "Gone", "-1");
    ini.WriteString(Under("Evaluators"), "Bad", "x");
    TVornDebugOptions options;
    options.LoadOptions(ini);
    EXPECT_EQ(options.ConstantEvaluator(), "Pascal");
    // Of the entries with numbers only "Pascal" counts: -1 is negative and "x" is no number, and
    // both are passed over without an error.
    EXPECT_EQ(options.EvaluatorCount(), 1);
    // The argument is the stored number, not an index: 3 finds the only evaluator there is.
    EXPECT_EQ(options.GetEvaluator(3), "Pascal");
    EXPECT_EQ(options.GetEvaluator(4), "");
    TMemIniFile saved;
    options.SaveOptions(saved);
    EXPECT_FALSE(saved.SectionExists(Under("Evaluators")));
}

TEST_F(Options, ExceptionCodeGroupsTakeWhatTheUserStored) {
    const std::string group = Under("ExceptionCodes\\Signals");
    // AddDefaultExceptions takes no ini file and reads the application's own, so the stored values
    // must be there before it is called.
    tavrin::AppIniFile().WriteBool(group, "ExceptionTypeExpanded", true);
    // The two numbers are the last two flags of a range, in that order. The space after the comma
    // is accepted, and saving writes "0,1" without it.
    tavrin::AppIniFile().WriteString(group, "SIGSEGV", "0, 1");
    // A name that is itself a pair of codes gives the range its bounds: $C0000005 becomes the
    // first code and $C0000006 the last.
    tavrin::AppIniFile().WriteString(group, "$C0000005;$C0000006", "1,0");
    tavrin::AppIniFile().WriteString(group, "7", "1,1");  // no range of codes: both stay 0
    const TExceptionRange ranges[] = {{"SIGSEGV", "Segmentation fault", 11, 11, true, false},
                                      {"SIGFPE", "Arithmetic fault", 8, 8, true, true}};
    // A static call, whose result lands in the global options rather than in an object of this
    // test.
    TVornDebugOptions::AddDefaultExceptions("Signals", "Signals", ranges, false);

    TVornDebugOptions& global = *GlobalVornDebuggerOptions();
    ASSERT_EQ(global.ExceptionList().size(), 1u);
    const TExceptionRangeListItem& item = global.ExceptionList()[0];
    EXPECT_TRUE(item.Expanded);
    EXPECT_EQ(item.DisplayName, "Signals");
    const auto list = global.ExceptionList().GetListForItem("Signals");
    ASSERT_EQ(list.size(), 4u);
    // The stored "0, 1" replaces the default flags true and false, while description and codes
    // still come from the default.
    EXPECT_EQ(list[0], (TExceptionRange{"SIGSEGV", "Segmentation fault", 11, 11, false, true}));
    EXPECT_EQ(list[1], (TExceptionRange{"SIGFPE", "Arithmetic fault", 8, 8, true, true}));
    // Stored names that match no default follow the defaults, with the name used as description
    // too.
    EXPECT_EQ(list[2],
              (TExceptionRange{"$C0000005;$C0000006", "$C0000005;$C0000006", 0xC0000005, 0xC0000006, true, false}));
    EXPECT_EQ(list[3], (TExceptionRange{"7", "7", 0, 0, true, true}));
    // Groups are found by exact case, unlike the names of language exceptions.
    EXPECT_TRUE(global.ExceptionList().GetListForItem("signals").empty());

    // A process's copy takes the groups over; saving writes what the next start reads back.
    Start();
    EXPECT_EQ(Debugger->ProcessList().Current()->DebugOptions().ExceptionList(), global.ExceptionList());
    TMemIniFile saved;
    global.SaveOptions(saved);
    EXPECT_EQ(saved.ReadString(group, "SIGSEGV"), "0,1");
    // Nothing was stored for SIGFPE; saving writes the defaults out as well.
    EXPECT_EQ(saved.ReadString(group, "SIGFPE"), "1,1");
    EXPECT_TRUE(saved.ReadBool(group, "ExceptionTypeExpanded"));
}

TEST_F(Options, ExceptionDecisionsAreKeptUntilTheClassHierarchyChanges) {
    TVornDebugOptions options;
    options.SetExceptionClassesList({{"EMine", "EMine", {"EMine"}, false}, {"EBase", "EBase", {"EBase"}, true}});
    int asked = 0;
    TStrings derivesFrom{"EBase"};
    // Stands in for the question whether a class derives from a type. It looks only at the type
    // and counts its calls, which reveals when a remembered decision was used.
    const auto derives = [&](std::string_view, std::string_view type) {
        ++asked;
        return std::ranges::find(derivesFrom, type) != derivesFrom.end();
    };
    // A class that the first entry names and does not ignore can still be passed over by a later base class.
    EXPECT_FALSE(options.ShouldStopOnException("EMine", false, 1, derives));
    // One question only: EMine matches its own entry by name, so just EBase has to be asked about.
    // The answer is yes and EBase is ignored, hence no stop.
    EXPECT_EQ(asked, 1);
    // Same hierarchy number and the same name but for case, so the remembered decision answers and
    // the count stays 1.
    EXPECT_FALSE(options.ShouldStopOnException("emine", false, 1, derives));
    EXPECT_EQ(asked, 1);
    derivesFrom.clear();
    // The number going from 1 to 2 is what discards the decision. EBase is asked about anew, no
    // longer applies, and EMine's own entry makes the program stop.
    EXPECT_TRUE(options.ShouldStopOnException("EMine", false, 2, derives));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(options.ShouldStopOnException("EMINE", true));
}

TEST_F(Options, WindowMessagesAreLoggedOnlyWhenAskedFor) {
    Start();
    TScriptedProc& proc = Proc();
    vorn::TLogEvent sent{.Type = vorn::TLogEventType::WindowMessage, .ProcessId = 1, .ThreadId = 1};
    sent.MessageSent = true;
    sent.Hwnd = 0xA0B2C;
    sent.MsgNum = 0x0111;
    sent.WParam = 5;
    // Copied after the handle and WParam are set, so both messages share them and differ only in
    // kind and number.
    vorn::TLogEvent posted = sent;
    posted.MessageSent = false;
    posted.MsgNum = 0x000F;
    proc.Log = {sent};
    Debugger->Owning().UpdateEventLog();
    EXPECT_TRUE(Log("Message").empty());

    // The event log's options page offers no switch for them, which the kernel here never reports, nor colours; a
    // plug-in still sets the switch by its name for one process, for a kernel that does, and reads it back.
    EXPECT_FALSE(DebuggerManagerServices->GetEventLogOption("Windows Messages", nullptr));
    // The switch exists and can be read, yet is reported apart as one that the options page does
    // not list.
    EXPECT_THAT(tavrin::DebugMgr->DebugOptions.Values().UnlistedEventLogTypes, ElementsAre("Windows Messages"));
    for (TLogItemType kind : {TLogItemType::WMSent, TLogItemType::WMPosted})
        EXPECT_EQ(tavrin::LogColorName(kind), "");
    TProcess& process = *Debugger->ProcessList().Current();
    // With a process given, the switch changes for that process alone; a null process stands for
    // the global options, which stay off below.
    DebuggerManagerServices->SetEventLogOption("Windows Messages", true, &process);
    Debugger->DebugOptionsChanged(&process);
    EXPECT_TRUE(DebuggerManagerServices->GetEventLogOption("Windows Messages", &process));
    EXPECT_FALSE(DebuggerManagerServices->GetEventLogOption("Windows Messages", nullptr));
    EXPECT_TRUE(process.DebugOptions().LogWindowMessages());
    EXPECT_FALSE(GlobalVornDebuggerOptions()->LogWindowMessages());
    // Set again because the first update ran with the switch off and logged nothing.
    proc.Log = {sent, posted};
    Debugger->Owning().UpdateEventLog();
    // The handle 0xA0B2C is padded to eight digits. Message 0x0111 is WM_COMMAND, whose parameters
    // are decoded: the high word of WParam 5 is 0, which means a menu, and 5 is the item. WM_PAINT
    // gets the plain form with both parameters.
    EXPECT_THAT(Log("Message"), ElementsAre("Message sent: hwnd=$000a0b2c WM_COMMAND Menu  00000005  5d",
                                            "Message posted: hwnd=$000a0b2c WM_PAINT wParam $00000005 lParam "
                                            "$00000000"));
    const auto& lines = tavrin::DebugMgr->LogStringList();
    EXPECT_EQ(lines[lines.size() - 2].LogItemType, TLogItemType::WMSent);
    EXPECT_EQ(lines.back().LogItemType, TLogItemType::WMPosted);

    // The global switch is the stored bit: what a plug-in sets is saved, and what is loaded it reads.
    TVornDebugOptions& global = *GlobalVornDebuggerOptions();
    DebuggerManagerServices->SetEventLogOption("Windows Messages", true, nullptr);
    global.GlobalOptionsChanged();
    TMemIniFile saved;
    global.SaveOptions(saved);
    // The integer holds several switches, so only bit 0 is compared.
    EXPECT_EQ(saved.ReadInteger(TVornDebugOptions::BaseRegKey, "Win32LogOptions", 0) & 1, 1);
    // The value 2 has another bit set but bit 0 clear, so loading it must turn window messages off
    // again, both in the options and for the services.
    saved.WriteInteger(TVornDebugOptions::BaseRegKey, "Win32LogOptions", 2);
    global.LoadOptions(saved);
    EXPECT_FALSE(global.LogWindowMessages());
    EXPECT_FALSE(DebuggerManagerServices->GetEventLogOption("Windows Messages", nullptr));
}

}  // namespace
}  // namespace drossel::test
