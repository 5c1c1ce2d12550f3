#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quelby {

// The error a waiting debounced call receives when a newer call replaces it.
class CancelException : public std::exception
{
public:
    const char *what() const noexcept override { return "debounce cancelled"; }
};

// One pending delay, started when the object is made. It completes normally
// when the delay ends and with CancelException when cancel() comes first.
class DebounceTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 500;

    explicit DebounceTimer(int delayMs = kDelayMs);

    bool isCompleted() const { return _completed; }
    // Stops the delay; the waiter wakes up with CancelException.
    void cancel();
    // Ends when the delay is over; throws CancelException when cancelled.
    // The caller keeps the timer alive while it waits.
    QCoro::Task<> future();

signals:
    void completed();

private:
    void onComplete();

    QTimer _timer;
    bool _completed = false;
    bool _cancelled = false;
};

namespace debounce_detail {
template <class Arg, class Result>
QCoro::Task<std::optional<Result>> call(std::function<QCoro::Task<Result>(Arg)> function,
    std::shared_ptr<std::shared_ptr<DebounceTimer>> slot, Arg arg, int delayMs)
{
    if (*slot && !(*slot)->isCompleted())
        (*slot)->cancel();
    auto timer = std::make_shared<DebounceTimer>(delayMs);
    *slot = timer;
    try {
        co_await timer->future();
    } catch (const CancelException &) {
        co_return std::nullopt;
    }
    co_return co_await function(std::move(arg));
}
} // namespace debounce_detail

// Wraps an asynchronous function so that, of a burst of calls less than the
// delay apart, only the last one runs it, the delay after that call; the
// earlier calls return no result. Each wrapper has its own timer.
template <class Arg, class Result>
std::function<QCoro::Task<std::optional<Result>>(Arg)> debounce(
    std::function<QCoro::Task<Result>(Arg)> function, int delayMs = DebounceTimer::kDelayMs)
{
    auto slot = std::make_shared<std::shared_ptr<DebounceTimer>>();
    return [function = std::move(function), slot, delayMs](Arg arg) {
        return debounce_detail::call<Arg, Result>(function, slot, std::move(arg), delayMs);
    };
}

} // namespace quelby
