#pragma once

#include "helpers/log_helper.h"

#include <QCoroTask>

#include <exception>

namespace quelby {

namespace async_detail {
inline QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        loge(what, e);
    } catch (...) {
        loge(what, QStringLiteral("unknown exception"));
    }
}
} // namespace async_detail

// Starts a task that nobody awaits; its exception, if any, is logged under
// `what` instead of being lost.
inline void fireAndForget(QCoro::Task<> task, const QString &what)
{
    [[maybe_unused]] auto running = async_detail::guarded(std::move(task), what);
}

} // namespace quelby
