#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace quelby::test {

namespace run_task_detail {

// QCoro::waitFor does not hand a task's exception on (the nested event loop
// would never end), so the task is awaited here and its outcome kept.
template <class T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<> capture(QCoro::Task<> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace run_task_detail

// Runs a coroutine to completion inside a test, spinning the event loop, and
// returns its result (or rethrows its exception).
template <class T> T runTask(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor(run_task_detail::capture(std::move(task), result, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(run_task_detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

} // namespace quelby::test
