#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>

namespace quelby::restaurant_rows {

// The one way to address a row of a table that keeps `restaurant_id`: two
// restaurants on one terminal may hold rows with the same server id (each
// server numbers its records per restaurant), so a statement that finds a row
// by its server id, local id or a parent's id names the restaurant too.
// Rows naming no restaurant (written before the terminal knew of several)
// stay reachable from any, as the merge treats them.
inline const QString kColumn = QStringLiteral("restaurant_id");

// "(<condition>) AND (<the restaurant's rows>)": the condition's arguments
// come first, then `bind`'s one restaurant argument.
// The rows of the one restaurant bound after it, and rows naming none.
// `column` names the restaurant column where a join makes it ambiguous
// ("o.restaurant_id").
// `column` holding the restaurant named by `restaurant` (a bound "?" or
// another row's restaurant column), or none.
inline QString sameRestaurant(const QString &column, const QString &restaurant)
{
    return QStringLiteral("(") + column + QStringLiteral(" = ") + restaurant + QStringLiteral(" OR ") + column
        + QStringLiteral(" IS NULL OR ") + column + QStringLiteral(" = '')");
}

inline QString ownRows(const QString &column = kColumn)
{
    return sameRestaurant(column, QStringLiteral("?"));
}

// The condition joining a row of another table (by its alias, "mi") to the
// row whose restaurant column is `of` ("oi.restaurant_id"): the joined row
// must be of the same restaurant, as its id is that restaurant's.
inline QString joinedWithin(const QString &alias, const QString &of)
{
    return sameRestaurant(alias + QStringLiteral(".") + kColumn, of);
}

inline QString within(const QString &condition, const QString &column = kColumn)
{
    return QStringLiteral("(") + condition + QStringLiteral(") AND ") + ownRows(column);
}

// The condition's arguments followed by the restaurant's.
inline QVariantList bind(QVariantList args, const QString &restaurantId)
{
    args.append(restaurantId);
    return args;
}

// A query's options (a database query's, with `where` and `whereArgs`)
// narrowed to the rows of one restaurant.
template <class Options> Options scoped(Options options, const QString &restaurantId)
{
    options.where = within(options.where);
    options.whereArgs = bind(std::move(options.whereArgs), restaurantId);
    return options;
}

// " WHERE <column> = ? AND <the restaurant's rows>", for a row addressed by
// one key; its arguments are `keyArgs`'.
inline QString whereKey(const QString &column)
{
    return QStringLiteral(" WHERE ") + within(column + QStringLiteral(" = ?"));
}

inline QVariantList keyArgs(const QVariant &key, const QString &restaurantId)
{
    return {key, restaurantId};
}

} // namespace quelby::restaurant_rows
