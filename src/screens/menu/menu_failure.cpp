/*
 * Picks the text for a failed addition to the order, from a translation, the engine's refusal or
 * the exception itself.
 */
#include "screens/menu/menu_failure.h"

#include "orders/engine_refusals.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby {

QString menuDatabaseFailureText()
{
    return QCoreApplication::translate("quelby::MenuScreen", "An error occured while recieving data");
}

QString menuFailureText(const std::exception &error)
{
    // An empty text means no sentence for this code, so the exception's message is used.
    if (const QString text = engineRefusalText(refusalCode(error)); !text.isEmpty())
        return text;
    const QString message = QString::fromUtf8(error.what());
    if (message.isEmpty())
        return u"Exception"_s;
    return u"Exception: "_s + message;
}

} // namespace quelby
