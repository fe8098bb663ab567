#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/Object.h"

inline namespace tessel {

/// What all events share, whatever their arguments. Keeps the templates small.
class TEventBase {
public:
    using THandlerId = uint64_t;

    TEventBase() = default;
    TEventBase(const TEventBase&) = delete;
    TEventBase& operator=(const TEventBase&) = delete;
    ~TEventBase() { Clear(); }

    /// Removes every handler of the receiver.
    void Remove(const TObject* receiver);
    void Remove(THandlerId id);
    void Clear();
    bool HasHandlers() const;

protected:
    struct THandler {
        virtual ~THandler() = default;
        bool Active() const { return !Removed && (!HasReceiver || Receiver); }

        THandlerId Id = 0;
        TWeak<const TObject> Receiver;
        bool HasReceiver = false;
        bool Removed = false;
    };

    THandlerId Attach(THandler* handler, const TObject* receiver);
    void Dispatch(void (*call)(THandler&, void* context), void* context) const;

private:
    void RemoveIf(const std::function<bool(const THandler&)>& matches);

    std::vector<std::shared_ptr<THandler>> FHandlers;
    THandlerId FLastId = 0;
};

/// A multicast event of one thread. The handler added last is called first.
///
/// A handler may add or remove handlers, or destroy the event: those removed are no longer called, those added wait
/// for the next Send. A handler whose receiver has died is dropped, so a receiver need not unsubscribe.
template <class... TArgs>
class TEvent : public TEventBase {
public:
    /// The handler takes the event's arguments, or none.
    template <class F>
        requires(!std::is_member_function_pointer_v<F>)
    THandlerId Add(const TObject* receiver, F handler) {
        return Attach(new TBound<F>(std::move(handler)), receiver);
    }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    THandlerId Add(T* receiver, M method) {
        if constexpr (std::is_invocable_v<M, T*, TArgs...>)
            return Add(receiver, [=](TArgs... args) { (receiver->*method)(args...); });
        else
            return Add(receiver, [=] { (receiver->*method)(); });
    }
    /// A handler without a receiver stays until it is removed by its id.
    template <class F>
    THandlerId Add(F handler) {
        return Add(static_cast<const TObject*>(nullptr), std::move(handler));
    }

    /// An exception from a handler ends the sending and passes to the sender.
    void Send(TArgs... args) const {
        auto call = [&](THandler& handler) { static_cast<TCallable&>(handler).Call(args...); };
        Dispatch([](THandler& handler, void* context) { (*static_cast<decltype(call)*>(context))(handler); }, &call);
    }

private:
    struct TCallable : THandler {
        virtual void Call(TArgs... args) = 0;
    };

    template <class F>
    struct TBound final : TCallable {
        explicit TBound(F function) : Function(std::move(function)) {}
        void Call([[maybe_unused]] TArgs... args) override {
            if constexpr (std::is_invocable_v<F&, TArgs...>)
                Function(args...);
            else
                Function();
        }
        F Function;
    };
};

}  // namespace tessel
