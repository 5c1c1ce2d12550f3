#include "screens/order/order_failure.h"

#include "db/database_exception.h"
#include "helpers/log_helper.h"

using namespace Qt::StringLiterals;

namespace quelby {

QString OrderFailure::databaseText()
{
    return tr("An error occured while recieving data");
}

QString OrderFailure::report(const QString &part, const QString &action, const std::exception &error)
{
    if (dynamic_cast<const DatabaseException *>(&error)) {
        loge(part + u' ' + action + u" DatabaseException"_s, error);
        return databaseText();
    }
    loge(part + u' ' + action + u" error"_s, error);
    return QString::fromUtf8(error.what());
}

} // namespace quelby
