/*
 * Wakes waiting coroutines by a signal, setting the flag first so that a wait begun during the
 * emission does not suspend.
 */
#include "completion.h"

#include <QCoroSignal>

namespace quelby {

void Completion::complete()
{
    if (_done)
        return;
    _done = true;
    emit done();
}

QCoro::Task<> Completion::wait(std::shared_ptr<Completion> completion)
{
    if (!completion->isDone())
        co_await qCoro(completion.get(), &Completion::done);
}

} // namespace quelby
