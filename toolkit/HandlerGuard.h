#pragma once
// Every handler runs inside this guard: an error it raises is shown in the standard error
// box and the window carries on; what the handler changed before the error stays changed.

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Shows the message in a critical message box, or hands it to the recorder when one is set.
void ShowException(const QString& message);

// Tests record messages instead of showing them; an empty function restores the box.
void SetExceptionRecorder(std::function<void(const QString&)> recorder);

template <typename F> void Guarded(F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
}

// Calls the handler with the signal's arguments when it takes them, else with none. Both
// calls depend on this function's own parameters, so only the branch taken is compiled.
template <typename F, typename... Args> void CallHandler(const F& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<const F&, Args&&...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

// Wraps a handler for a signal connection; the signal's arguments are passed on when the
// handler takes them.
template <typename F> auto Guard(F handler) {
    return [handler](auto&&... args) { Guarded([&] { CallHandler(handler, args...); }); };
}
