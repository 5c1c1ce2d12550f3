#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace quelby {

// The statements of the two menu searches. The words a user types travel only
// as bound arguments; the SQL text is built from constants and placeholders.
class MenuSearch
{
public:
    struct Statement
    {
        QString sql;
        QVariantList args;
    };

    // Products (not options) directly under a top-level category whose name
    // contains every word of `query` (compared in upper case), by name. None
    // for an empty query. With `delivery`, the product and its category must
    // both be offered for delivery.
    static std::optional<Statement> byWords(const QString &query, const QString &restaurantId, bool delivery);

    // The product directly under a top-level category, or the option at any
    // depth, that carries `plu`, by name. None for an empty PLU.
    static std::optional<Statement> byPlu(const QString &plu, const QString &restaurantId, bool delivery);

    MenuSearch() = delete;
};

} // namespace quelby
