/*
 * Builds the SQL text and bound values for two lookups over pos_menu, each joining a row m to its
 * parent mm; nothing is run here. Both methods turn down empty input, grow the WHERE text, then
 * list the values in the order of the placeholders. The join's placeholder stands before those of
 * the WHERE clause, so its value leads the list.
 */
#include "stores/menu_search.h"

#include "stores/like_pattern.h"

#include "models/helpers/restaurant_rows.h"
#include "models/helpers/uuid_gen.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kDeliveryOnly = u" AND m.delivery = 1 AND mm.delivery = 1"_s;
// An entry's parent is the one of its own restaurant.
const QString kParentWithin = restaurant_rows::joinedWithin(u"mm"_s, u"m.restaurant_id"_s);

} // namespace

std::optional<MenuSearch::Statement> MenuSearch::byWords(
    const QString &query, const QString &restaurantId, bool delivery)
{
    if (query.isEmpty())
        return std::nullopt;
    const QString root = QStringView(kZeroUuid).toString();
    QString selection = u"m.restaurant_id = ? AND m.is_option = 0 AND m.parent_id != ?"_s;
    if (delivery)
        selection += kDeliveryOnly;

    QStringList conditions;
    QVariantList words;
    // The names upper-cased for every script and composed, as the typed
    // words are: the database's own UPPER changes only a to z, so "Crème"
    // would read "CRèME" and never meet "CRÈME".
    const QStringList pieces = searchUpper(query).split(u' ');
    for (const QString &piece : pieces) {
        // Leading, trailing or doubled spaces leave empty pieces, whose pattern "%%" would match
        // any name.
        if (piece.trimmed().isEmpty())
            continue;
        conditions.append(u'(' + likeCondition(u"unicode_upper(m.name)"_s) + u')');
        // For "50% off" the two patterns are "%50\%%" and "%OFF%", and a name must match both.
        words.append(QString(u'%' + likeLiteral(piece) + u'%'));
    }
    if (!conditions.isEmpty())
        selection += u" AND "_s + conditions.join(u" AND "_s);

    Statement statement;
    statement.sql = u"SELECT m.* FROM pos_menu m JOIN pos_menu mm ON mm.id = m.parent_id AND "_s
        + kParentWithin + u" AND mm.parent_id = ? WHERE "_s + selection + u" ORDER BY m.name ASC"_s;
    // The delivery condition holds no placeholder, so these positions are the same with or without
    // it.
    statement.args = QVariantList {root, restaurantId, root} + words;
    return statement;
}

std::optional<MenuSearch::Statement> MenuSearch::byPlu(
    const QString &plu, const QString &restaurantId, bool delivery)
{
    if (plu.isEmpty())
        return std::nullopt;
    const QString root = QStringView(kZeroUuid).toString();
    QString selection = u"m.restaurant_id = ? AND m.parent_id != ? AND m.plu = ?"_s;
    if (delivery)
        selection += kDeliveryOnly;

    Statement statement;
    // An option is accepted at any depth, but the inner join still requires its parent row to
    // exist.
    statement.sql = u"SELECT m.* FROM pos_menu m JOIN pos_menu mm ON mm.id = m.parent_id AND "_s
        + kParentWithin + u" AND (mm.parent_id = ? OR m.is_option = 1) WHERE "_s + selection
        + u" ORDER BY m.name ASC"_s;
    statement.args = QVariantList {root, restaurantId, root, plu};
    return statement;
}

} // namespace quelby
