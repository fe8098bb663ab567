#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "base/Object.h"

namespace tavrin {

/// Work that waits until the application is idle, so that a burst of equal requests costs one call:
///     queue.Add(this, "Refresh", [this] { Refresh(); });
///     queue.Add(this, "Update", &TView::Update, allRows);
/// Two requests are equal when receiver, name and every argument are; a call with arguments names them in the second
/// form, so that none is left out of the comparison. Safe on any thread. The calls run on the main thread, in the
/// order of adding.
class TDebuggerActionQueue : public virtual TObject {
public:
    TDebuggerActionQueue();

    /// A request without arguments. Dropped if an equal one waits, or if the receiver dies first.
    void Add(const TObject* receiver, std::string request, std::function<void()> call) {
        AddItem(receiver, std::move(request), std::make_unique<TArguments<>>(), std::move(call));
    }
    /// A call of `method` of the receiver with these arguments, kept by value. Dropped as above.
    template <class R, class... P, class... A>
        requires std::derived_from<R, TObject> && (sizeof...(P) == sizeof...(A))
    void Add(R* receiver, std::string request, void (R::*method)(P...), A... arguments) {
        AddItem(receiver, std::move(request), std::make_unique<TArguments<A...>>(arguments...),
                [receiver, method, arguments...] { (receiver->*method)(arguments...); });
    }
    void Clear();
    /// Posts what waits.
    void InvokeItems();

private:
    struct IArguments {
        virtual ~IArguments() = default;
        virtual bool Equals(const IArguments& other) const = 0;
    };
    template <class... A>
    struct TArguments final : IArguments {
        explicit TArguments(A... values) : Values(std::move(values)...) {}
        bool Equals(const IArguments& other) const override {
            const auto* same = dynamic_cast<const TArguments*>(&other);
            return same && same->Values == Values;
        }
        std::tuple<A...> Values;
    };
    struct TItem {
        TWeak<const TObject> Receiver;
        std::string Request;
        std::unique_ptr<IArguments> Arguments;
        std::function<void()> Call;
    };

    void AddItem(const TObject* receiver, std::string request, std::unique_ptr<IArguments> arguments,
                 std::function<void()> call);

    std::mutex FLock;
    std::vector<TItem> FItems;
};

}  // namespace tavrin
