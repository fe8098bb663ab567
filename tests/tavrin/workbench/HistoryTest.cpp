/*
 * Drives the history of visited places, and the manager of file history providers, through the
 * services that plug-ins use. The fixture starts the services anew for each test, and its places
 * write every call they receive into one log. The expected strings thus check both where the
 * history stands and the order in which it runs and lets go of its items.
 */
#include "plugin-api/History.h"

#include <gmock/gmock.h>

#include "plugin-api/FileHistory.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/navigation/HistoryServices.h"

namespace {

using namespace tavrin;

class History : public testing::Test {
protected:
    // In the log ">A" means that place A was gone to, and "~A" that the history let go of it.
    struct TPlace : IOTAHistoryItem {
        TPlace(std::string name, std::string& log) : Name(std::move(name)), Log(log) {}
        void Execute() override { Log += ">" + Name; }
        void Destroyed() override { Log += "~" + Name; }
        std::string GetItemCaption() override { return Name; }
        // Equality goes by caption, so a newly made Place("E") stands for the stored one when the
        // test removes or visits it.
        bool IsEqual(const Ref<IOTAHistoryItem>& item) override { return item->GetItemCaption() == Name; }

        std::string Name;
        std::string& Log;
    };

    History() {
        InitIDEServices();
        InitModuleEvents();
        InitHistoryServices();
        Places = Service<IOTAHistoryServices>();
    }
    ~History() override {
        DoneModuleEvents();
        DonePersonalityServices();
    }

    Ref<IOTAHistoryItem> Place(std::string name) { return New<TPlace>(name, Log); }

    /// The places behind and ahead of the current one.
    std::string Around() {
        // The current place itself is left out: with A, B, C, D stored and C current, the text is
        // "AB|D".
        std::string text;
        for (int index = 0; index < Places->GetBackwardCount(); ++index)
            text += Places->GetBackwardItem(index)->GetItemCaption();
        text += "|";
        for (int index = 0; index < Places->GetForwardCount(); ++index)
            text += Places->GetForwardItem(index)->GetItemCaption();
        return text;
    }

    // Declared before Places and so destroyed after it; the places hold a reference to this
    // string.
    std::string Log;
    Ref<IOTAHistoryServices> Places;
};

TEST_F(History, AJumpDropsWhatLayAhead) {
    // On an empty history, moving either way and removing an unknown place must do nothing.
    Places->Execute(false);
    Places->Execute(true);
    Places->RemoveHistoryItem(Place("A"));
    EXPECT_FALSE(Places->GetStackStatus().CanGoBack || Places->GetStackStatus().CanGoForward);

    Places->AddHistoryItem(Place("A"), Place("B"));
    Places->AddHistoryItem(Place("C"), Place("D"));
    // True goes forward and false goes back. At D nothing lies ahead, so the first call leaves no
    // trace, and the second goes back to C and logs ">C".
    Places->Execute(true);
    Places->Execute(false);
    EXPECT_EQ(Around(), "AB|D");
    // The place being left equals the current one, C, so it is not stored twice. D lay ahead and
    // is dropped with "~D" before E becomes current.
    Places->AddHistoryItem(Place("C"), Place("E"));
    EXPECT_EQ(Around(), "ABC|");

    // Removing the current place makes the one before it, C, current without running it: the log
    // gets "~E" but no second ">C".
    Places->RemoveHistoryItem(Place("E"));
    EXPECT_EQ(Around(), "AB|");
    // Going straight to a stored place keeps the others, so B and C now lie ahead. A place that is
    // not stored changes nothing.
    Places->Execute(Place("A"));
    Places->Execute(Place("Unknown"));
    EXPECT_EQ(Around(), "|BC");
    EXPECT_EQ(Log, ">C~D~E>A");
    EXPECT_THROW(Places->GetForwardItem(2), EListError);

    // Shutting down lets go of the remaining places from the newest to the oldest.
    DoneIDEServices();
    EXPECT_EQ(Log, ">C~D~E>A~C~B~A");
}

TEST_F(History, LabelsGoToTheFirstProviderThatKeepsThem) {
    // A provider that keeps no labels. It is registered before the two that do, so the manager has
    // to pass over it.
    struct TPlain : IOTAFileHistoryProvider {
        std::string GetIdent() override { return {}; }
        std::string GetName() override { return {}; }
        Ref<IOTAFileHistory> GetFileHistory(std::string_view) override { return {}; }
    };
    struct TLabelling : TPlain, ILocalFileLabelProvider, IOTAFileHistoryNotifier {
        void AddTemporaryLabel(std::string_view name, const TStrings&) override { Heard += name; }
        void RevertTemporaryLabel(std::string_view name) override { Heard += Concat({"-", name}); }
        void ProvidersUpdated() override { Heard += "!"; }
        std::string Heard;
    };
    const auto manager = Service<IOTAFileHistoryManager>();
    const auto first = New<TLabelling>(), second = New<TLabelling>();
    manager->RegisterHistoryProvider(New<TPlain>());
    const int index = manager->RegisterHistoryProvider(first);
    manager->RegisterHistoryProvider(second);
    // The second provider is also the notifier, so its one string shows the order of labels and
    // notifications.
    manager->AddNotifier(second);

    manager->AddTemporaryLabel("x", {});
    manager->UnregisterHistoryProvider(index);
    manager->RevertTemporaryLabel("x");
    // A saved module makes the manager notify its listeners. The "!" comes after "-x", so
    // unregistering the first provider did not send one.
    Service<IModuleEvents>()->EvModuleSaved.Send(nullptr, "", "");
    EXPECT_EQ(first->Heard, "x");
    EXPECT_EQ(second->Heard, "-x!");
    EXPECT_EQ(manager->GetCount(), 3);
}

}  // namespace
