#pragma once

// What the sheets that build a restaurant in the database share to set it up.

#include "helpers/clock.h"

#include <QDateTime>

#include <QCoroTask>

namespace quelby::gallery {

// Runs one asynchronous step of a sheet's set-up to its end.
void runToEnd(QCoro::Task<> task);

// Lets the database worker and the posted events settle, so that a page
// that loads once shown has its rows before its picture.
void settleDatabase();

// A fixed lunchtime, so that every picture shows the same times.
class LunchClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5)); }
};

} // namespace quelby::gallery
