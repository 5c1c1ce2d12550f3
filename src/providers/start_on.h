#pragma once

#include "helpers/async.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

namespace quelby {

// Starts one of a store's loads without waiting; it stops if the store goes.
template <class Store, class Op> void startOn(Store *store, Op op, const QString &what)
{
    fireAndForget(
        [](QPointer<Store> self, Op operation) -> QCoro::Task<> {
            if (!self)
                co_return;
            auto running = operation(*self);
            co_await std::move(running);
        }(store, std::move(op)),
        what);
}

} // namespace quelby
