/*
 * Reads the server's order list and converts the lines of one order at a time. The list holds the
 * lines of all its orders together, so each conversion first picks out those of the asked order
 * and then hands them to OrderItemOut with discounts off. Orders and wait-list entries are read
 * record by record, so an unreadable one costs only itself, while the lines and totals go through
 * the ordinary field readers.
 */
#include "models/api/order_full_list.h"

#include "helpers/log_helper.h"
#include "models/api/api_fields.h"
#include "models/helpers/model_error.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr bool kWithDiscounts = false;

// The records of a polled list one by one: a record this terminal cannot
// read (a status code it does not know, say) is left out and counted in the
// log, so that one odd record does not hide the whole list on every poll.
template <class R> QList<R> readableRecords(const JsonValue &value, const QString &key)
{
    QList<R> out;
    // Stands outside the try, so a failure to read the value as an array at all reaches the caller
    // instead of being counted.
    const JsonArray array = json::toArray(value, key);
    out.reserve(array.size());
    qsizetype refused = 0;
    for (const JsonValue &item : array) {
        try {
            out.append(R::fromJson(json::toObject(item, key)));
        } catch (const ModelError &) {
            // With three records of which one is refused, the result holds two and the log says 1
            // of 3.
            ++refused;
        }
    }
    if (refused > 0)
        logi(u"OrderFullList: %1 of %2 \"%3\" records unreadable, left out"_s.arg(refused)
                 .arg(array.size())
                 .arg(key));
    return out;
}

} // namespace

QList<OrderItemOut> OrderFullList::linesOf(const QString &orderId) const
{
    // Keeps the list's own order, because the conversions tell the first line of a component group
    // from its fragments by position. An id without lines gives an empty list.
    QList<OrderItemOut> out;
    for (const OrderItemOut &line : subItems) {
        if (line.orderId == orderId)
            out.append(line);
    }
    return out;
}

QList<PosOrderItem> OrderFullList::getPosOrderItems(const QString &orderId) const
{
    return OrderItemOut::topLevelItems(linesOf(orderId), kWithDiscounts);
}

ComponentLines OrderFullList::getPosOrderMembers(const QString &orderId) const
{
    return OrderItemOut::componentItems(linesOf(orderId), kWithDiscounts);
}

OptionLines OrderFullList::getPosOrderOptions(const QString &orderId) const
{
    return OrderItemOut::optionItems(linesOf(orderId), kWithDiscounts);
}

const Fields<OrderFullList> &OrderFullList::fields()
{
    using L = OrderFullList;
    static const Fields<L> f {
        custom<L, QList<OrderOut>>(
            "items", &L::items, &readableRecords<OrderOut>,
            [](const QList<OrderOut> &l) { return JsonValue(record_detail::listToJson(l)); },
            RowForm::JsonText),
        list("sub_items", &L::subItems),
        recordsById("totals", &L::totals),
        custom<L, std::optional<QList<UsersQueue>>>(
            "user_queue_items", &L::userQueueItems,
            [](const JsonValue &v, const QString &k) {
                return std::optional<QList<UsersQueue>>(readableRecords<UsersQueue>(v, k));
            },
            [](const std::optional<QList<UsersQueue>> &l) {
                // None is written as null and an empty list as a list, so the two stay distinct.
                return l ? JsonValue(record_detail::listToJson(*l)) : JsonValue(nullptr);
            },
            RowForm::JsonText)
            .nullInRow(QString()),
    };
    return f;
}

} // namespace quelby
