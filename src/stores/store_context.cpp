/*
 * Gives the stores their session, read through a function at each call, their date text, and a
 * check that an UPDATE changed exactly one row.
 */
#include "stores/store_context.h"

#include "helpers/exceptions.h"

using namespace Qt::StringLiterals;

namespace quelby {

StoreContext::StoreContext(SessionSource session, const Clock &clock)
    : _session(std::move(session))
    , _clock(&clock)
{ }

std::optional<PosSession> StoreContext::session() const
{
    // An unset source reads as no session; calling an empty std::function would throw
    // std::bad_function_call instead.
    return _session ? _session() : std::nullopt;
}

PosSession StoreContext::requireSession() const
{
    std::optional<PosSession> current = session();
    if (!current)
        throw HandledException(u"session_expired"_s);
    return *current;
}

QString StoreContext::restaurantId() const
{
    const std::optional<PosSession> current = session();
    return current ? current->restaurantId : QString();
}

QString StoreContext::dateTimeText(const QDateTime &moment)
{
    // A UTC moment is converted first: 10:00 UTC is written as 12:00:00 where local time is UTC+2.
    return moment.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

void updateOneRow(DbConnection &db, const QString &sql, const QVariantList &args, const QString &noneCode)
{
    const int changed = db.rawUpdate(sql, args);
    if (changed == 0)
        throw HandledException(noneCode);
    if (changed != 1)
        throw HandledException(u"row_ambiguous"_s);
}

} // namespace quelby
