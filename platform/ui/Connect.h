#pragma once

#include <QObject>
#include <functional>
#include <type_traits>

#include "base/Errors.h"

inline namespace tessel {

namespace detail {

/// A slot that takes as few of the signal's arguments as the handler can do with.
template <class... TTaken, class F, class... TRest>
auto GuardedSlot(F handler, void (*)(TRest...)) {
    if constexpr (std::is_invocable_v<F&, TTaken...>)
        return [handler](TTaken... args) mutable { Guarded([&] { handler(args...); }); };
    else
        return [&]<class TNext, class... TLater>(void (*)(TNext, TLater...)) {
            return GuardedSlot<TTaken..., TNext>(std::move(handler), static_cast<void (*)(TLater...)>(nullptr));
        }(static_cast<void (*)(TRest...)>(nullptr));
}

}  // namespace detail

/// Calls a lambda, or a method of the receiver, on a Qt signal, and shows what it throws. Use it in place of
/// QObject::connect. The connection ends with the sender or the receiver.
template <class TSender, class... TArgs, class TReceiver, class F>
QMetaObject::Connection Connect(const std::type_identity_t<TSender>* sender, void (TSender::*signal)(TArgs...),
                                TReceiver* receiver, F handler) {
    if constexpr (std::is_member_function_pointer_v<F>)
        return Connect(sender, signal, receiver, std::bind_front(handler, receiver));
    else
        return QObject::connect(sender, signal, receiver,
                                detail::GuardedSlot<>(std::move(handler), static_cast<void (*)(TArgs...)>(nullptr)));
}

/// Joins a signal again to a slot of Qt's own, named by their signatures, after it was parted from it: no handler of
/// ours runs, so none is guarded.
inline QMetaObject::Connection ReconnectQtSlot(const QObject* sender, const char* signal, const QObject* receiver,
                                               const char* slot) {
    return QObject::connect(sender, signal, receiver, slot);
}

}  // namespace tessel
