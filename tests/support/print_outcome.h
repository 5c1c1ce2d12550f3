#pragma once

#include "helpers/exceptions.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quelby::test {

// Awaits a print job started beside the test and notes how it ended: an
// empty code when it printed, else its PrintException's code. The job's
// task is kept by the returned one; keep that until the outcome is noted.
inline QCoro::Task<> noteOutcome(QCoro::Task<> printing, std::optional<QString> &outcome)
{
    QString code;
    try {
        co_await std::move(printing);
    } catch (const PrintException &e) {
        code = e.code;
    }
    outcome = code;
}

} // namespace quelby::test
