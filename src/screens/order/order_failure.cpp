#include "screens/order/order_failure.h"

#include "db/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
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
    // The server's answer stays out of the log and off the screen: staff
    // read the message its key names.
    if (const auto *network = dynamic_cast<const NetworkException *>(&error)) {
        loge(part + u' ' + action + u" NetworkException "_s + QString::number(network->code));
        return AppLocalizations::current().networkError(network->message);
    }
    loge(part + u' ' + action + u" error"_s, error);
    const auto *handled = dynamic_cast<const HandledException *>(&error);
    const QString code = handled ? handled->code : QString::fromUtf8(error.what());
    if (const QString text = lineLimitText(code); !text.isEmpty())
        return text;
    // The engine's payment refusals read as their message; any other text
    // as it is.
    return AppLocalizations::current().payError(code);
}

} // namespace quelby
