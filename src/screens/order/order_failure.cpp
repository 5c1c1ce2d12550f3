#include "screens/order/order_failure.h"

#include "db/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "orders/engine_refusals.h"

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
    // The server's answer stays out of the log and off the screen: staff
    // read the message its key names.
    if (const auto *network = dynamic_cast<const NetworkException *>(&error)) {
        loge(part + u' ' + action + u" NetworkException "_s + QString::number(network->code));
        return AppLocalizations::current().networkError(network->message);
    }
    loge(part + u' ' + action + u" error"_s, error);
    // The engine's refusals read as their sentence; any other text as it is.
    return refusalTextOr(error);
}

} // namespace quelby
