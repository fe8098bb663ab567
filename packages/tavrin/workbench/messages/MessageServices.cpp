/*
 * Carries messages between plug-ins and the shared line buffer list. Calls from plug-ins become
 * lines or group operations on that list, and the list's own events go back out to the registered
 * notifiers through Tell. The service keeps no messages itself, only the notifiers, so changes
 * made to the list elsewhere are reported in the same way.
 */
#include "tavrin/workbench/messages/MessageServices.h"

#include "base/Errors.h"
#include "base/NotifierList.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/editor-core/messages/ToolLines.h"
#include "tavrin/services/IDEServices.h"

namespace tavrin {
namespace {

// A null group, or one that is not an IMessageGroup, stands for the build group.
IMessageGroup& GroupOrFirst(const Ref<IOTAMessageGroup>& group) {
    const auto own = Supports<IMessageGroup>(group);
    return own ? *own : LineBufferList().BuildGroup();
}

// A parent still in a group takes the line as its child, and `group` is then not looked at.
// Otherwise the line goes to the top level of `group` or, failing that, of the build group.
TOTAMessageRef AddLine(std::unique_ptr<TLine> line, const Ref<IOTAMessageGroup>& group, const TOTAMessageRef& parent) {
    // A parent whose group was cleared is on its way out, as a freed one would be.
    auto* parentLine = dynamic_cast<TLine*>(parent.Get());
    return parentLine && parentLine->Group() ? &parentLine->AddChild(std::move(line)) : &GroupOrFirst(group).Add(std::move(line));
}

class TMessageServices : public IOTAMessageServices {
public:
    TMessageServices() {
        FList.OnListAdded.Add(this, [this](IMessageGroup& group) {
            Tell([&](IOTAMessageNotifier& notifier) { notifier.MessageGroupAdded(&group); });
        });
        FList.OnListRemoved.Add(this, [this](IMessageGroup& group) {
            Tell([&](IOTAMessageNotifier& notifier) { notifier.MessageGroupDeleted(&group); });
        });
        FList.OnCustomizeLocalMenu.Add(this, [this](QMenu& menu, IMessageGroup& group, TLine* line) {
            // Only notifiers that also support INTAMessageNotifier hear of the menu; the others
            // are passed over.
            Tell([&, focused = TOTAMessageRef(line)](IOTAMessageNotifier& notifier) {
                if (const auto native = Supports<INTAMessageNotifier>(&notifier))
                    native->MessageViewMenuShown(menu, &group, focused);
            });
        });
        if (const auto services = Service<IIDEServicesEvents>())
            services->EvDestroying.Add(this, [this] {
                // The notifiers are told before the list is cleared, or nobody would be left to
                // hear it.
                Tell([](IOTAMessageNotifier& notifier) { notifier.Destroyed(); });
                FMessageNotifyList.Clear();
            });
    }

    int AddNotifier(Ref<IOTAMessageNotifier> notifier) override { return FMessageNotifyList.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FMessageNotifyList.Remove(index); }

    TOTAMessageRef AddTitleMessage(std::string_view text, const TGroup& group) override {
        return AddLine(std::make_unique<TToolTitleLine>(std::string(text)), group, {});
    }
    TOTAMessageRef AddToolMessage(const TOTAMessage& message, const TGroup& group) override {
        return AddLine(std::make_unique<TToolCompilerMessageLine>(message, TMsgKind::Info), group, message.Parent);
    }
    TOTAMessageRef AddCompilerMessage(const TOTAMessage& message, TOTAMessageKind kind) override {
        // The empty group sends the message to the build group, unless a living parent takes it.
        return AddLine(std::make_unique<TToolCompilerMessageLine>(message, kind), {}, message.Parent);
    }
    TOTAMessageRef AddCustomMessage(const Ref<IOTACustomMessage>& message, const TGroup& group,
                                    const TOTAMessageRef& parent) override {
        return AddLine(std::make_unique<TToolMessageLine>(message), group, parent);
    }

    void ClearAllMessages() override { FList.ClearAll(); }
    void ClearCompilerMessages() override { FList.BuildGroup().Clear(); }
    void ClearMessageGroup(const TGroup& group) override { GroupOrFirst(group).Clear(); }

    void ClearSearchMessages() override {
        // Loops over a copy of the list, so a change to the groups while one is being cleared
        // cannot invalidate the iteration.
        for (const auto& group : std::vector(FList.Items()))
            if (Supports<ISearchMessageGroup>(group))
                group->Clear();
    }

    void ClearToolMessages(const TGroup& only) override {
        // Null, or a group that is not an IMessageGroup, means all groups here, not the build
        // group as in ClearMessageGroup. Lines that IsToolLine does not pick stay.
        const auto own = Supports<IMessageGroup>(only);
        for (const auto& group : own ? std::vector{own} : FList.Items())
            group->Remove(IsToolLine);
    }

    TGroup AddMessageGroup(std::string_view name) override { return FList.AddList(name); }
    void RemoveMessageGroup(const TGroup& group) override { FList.RemoveList(&GroupOrFirst(group)); }
    std::vector<TGroup> GetMessageGroups() override { return {FList.Items().begin(), FList.Items().end()}; }
    TGroup GetGroup(std::string_view name) override { return FList.GetGroup(name); }

    // There is no fallback to the build group: without a group of its own kind, OpenMsgView
    // receives null.
    void ShowMessageView(const TGroup& group) override { OpenMsgView(Supports<IMessageGroup>(group).Get()); }
    // The qualified name reaches the free function; without it the call would find this member and
    // recurse without end.
    void NextMessage(bool goForward) override { tavrin::NextMessage(goForward); }
    void NextErrorMessage(bool goForward, bool errorsOnly) override {
        tavrin::NextErrorMessage(goForward, errorsOnly, true);
    }

private:
    /// One plug-in's failure must not keep the others, or the view, from hearing of a change.
    void Tell(const std::function<void(IOTAMessageNotifier&)>& call) {
        for (const auto& notifier : FMessageNotifyList)
            Guarded([&] { call(*notifier); });
    }

    // The same list that GroupOrFirst falls back to, held by reference and not owned.
    TLineBufferList& FList = LineBufferList();
    TNotifierList<IOTAMessageNotifier> FMessageNotifyList;
};

TOTAExtensionSlot ExtensionSlot;

}  // namespace

void InitMessageServices() {
    ExtensionSlot.Add(New<TMessageServices>());
}

void DoneMessageServices() {
    ExtensionSlot.Remove();
}

}  // namespace tavrin
