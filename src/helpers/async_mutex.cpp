/*
 * Hands the mutex straight to the longest waiter: _locked stays true meanwhile, so a newcomer to
 * lock() queues behind it.
 */
#include "async_mutex.h"

namespace quelby {

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock()
{
    if (!_locked) {
        _locked = true;
        co_return Guard(this);
    }
    auto turn = Completion::create();
    _waiters.push_back(turn);
    auto waiting = Completion::wait(turn);
    co_await std::move(waiting);
    // unlock() handed the mutex over without releasing it.
    co_return Guard(this);
}

void AsyncMutex::unlock()
{
    if (_waiters.empty()) {
        _locked = false;
        return;
    }
    auto next = _waiters.front();
    // Removed before complete(), which may resume the waiter and lead to another unlock().
    _waiters.pop_front();
    next->complete();
}

} // namespace quelby
