/*
 * Runs coroutines from plain set-up code by blocking: on one given task, or on six rounds of query
 * and event delivery.
 */
#include "sheet_setup.h"

#include "db/db.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

void runToEnd(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

void settleDatabase()
{
    for (int i = 0; i < 6; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace quelby::gallery
