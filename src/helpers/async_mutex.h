#pragma once

#include "helpers/completion.h"

#include <QCoroTask>

#include <deque>
#include <memory>

namespace quelby {

// A mutex for coroutines on one event loop: waiters get it in the order they
// asked (FIFO). `lock()` completes with a guard that releases it when the
// guard goes.
class AsyncMutex
{
public:
    class Guard
    {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex *mutex)
            : _mutex(mutex)
        { }
        Guard(Guard &&other) noexcept
            : _mutex(std::exchange(other._mutex, nullptr))
        { }
        Guard &operator=(Guard &&other) noexcept
        {
            if (this != &other) {
                release();
                _mutex = std::exchange(other._mutex, nullptr);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }

        void release()
        {
            if (_mutex)
                std::exchange(_mutex, nullptr)->unlock();
        }
        // The mutex went with its owner while this holder waited on other
        // work (a teardown): there is nothing left to unlock.
        void drop() { _mutex = nullptr; }

    private:
        AsyncMutex *_mutex = nullptr;
    };

    QCoro::Task<Guard> lock();
    bool isLocked() const { return _locked; }

private:
    void unlock();

    bool _locked = false;
    std::deque<std::shared_ptr<Completion>> _waiters;
};

} // namespace quelby
