#pragma once

#include <QCoroTask>

namespace quelby::test {

// Runs a coroutine to completion inside a test, spinning the event loop, and
// returns its result (or rethrows its exception).
template <class T>
T runTask(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<> &&task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace quelby::test
