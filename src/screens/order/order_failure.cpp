#include "screens/order/order_failure.h"

#include "db/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "orders/line_limits.h"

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
    if (const auto *handled = dynamic_cast<const HandledException *>(&error)) {
        if (const QString text = lineLimitText(handled->code); !text.isEmpty())
            return text;
    }
    return QString::fromUtf8(error.what());
}

} // namespace quelby
