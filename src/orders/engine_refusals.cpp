#include "orders/engine_refusals.h"

#include "helpers/exceptions.h"
#include "l10n/app_localizations.h"
#include "orders/line_limits.h"

using namespace Qt::StringLiterals;

namespace quelby {

QString engineRefusalText(const QString &code)
{
    if (code.isEmpty())
        return {};
    if (QString text = lineLimitText(code); !text.isEmpty())
        return text;
    const AppLocalizations &texts = AppLocalizations::current();
    // The payment refusals and the card attempt's own; the catalogue
    // answers any other code unchanged.
    if (QString text = texts.payError(code); text != code)
        return text;
    if (code == u"item_not_found"_s)
        return texts.networkError(code);
    // A step on an order that is gone or is not the one asked for reads as
    // the payment's refusal of an order not found.
    if (code == u"order_not_found"_s)
        return texts.payError(u"order_invalid"_s);
    return {};
}

QString refusalCode(const std::exception &error)
{
    if (const auto *handled = dynamic_cast<const HandledException *>(&error))
        return handled->code;
    return QString::fromUtf8(error.what());
}

QString refusalTextOr(const std::exception &error)
{
    const QString code = refusalCode(error);
    const QString text = engineRefusalText(code);
    return text.isEmpty() ? code : text;
}

} // namespace quelby
