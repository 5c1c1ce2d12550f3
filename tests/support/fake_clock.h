#pragma once

#include "helpers/clock.h"

namespace quelby::test {

// A clock that stands still until the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5)))
        : _now(std::move(start))
    { }
    QDateTime now() const override { return _now; }
    void set(const QDateTime &now) { _now = now; }
    void advanceSecs(qint64 secs) { _now = _now.addSecs(secs); }
    void advanceMSecs(qint64 ms) { _now = _now.addMSecs(ms); }

private:
    QDateTime _now;
};

} // namespace quelby::test
