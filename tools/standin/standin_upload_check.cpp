/*
 * Walks an orders upload and throws a Refusal at the first thing that is out of shape. Flat lists
 * are checked as arrays of records, order lines and splits once per order group, both through
 * checkRecords(). A list that is absent or null passes, so an upload may carry just some of them.
 */
#include "standin_upload_check.h"

#include "standin_json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quelby::standin {

namespace {

// Each list of the upload with the key every one of its records must carry.
const QList<std::pair<QString, QString>> &plainLists()
{
    // The same key columns as in standin_sync.cpp, which upserts by them; the two tables have to
    // change together.
    static const QList<std::pair<QString, QString>> lists {{u"orders"_s, u"id"_s}, {u"invoices"_s, u"id"_s},
        {u"cash_shifts"_s, u"lid"_s}, {u"user_shifts"_s, u"lid"_s}, {u"transactions"_s, u"local_id"_s},
        {u"reservations"_s, u"local_id"_s}, {u"clients"_s, u"id"_s}, {u"client_address"_s, u"sync_id"_s},
        {u"users"_s, u"id"_s}, {u"notifications"_s, u"id"_s}};
    return lists;
}

// Any number counts, 0 too, but a string must hold at least one character; null and booleans fail.
bool hasKey(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    return (value.isString() && !value.toString().isEmpty()) || value.isDouble();
}

void checkRecords(const QJsonValue &value, const QString &list, const QString &key)
{
    if (!value.isArray())
        throw Refusal::detail(400, u"\"%1\" must be a list"_s.arg(list));
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject())
            throw Refusal::detail(400, u"\"%1\" must hold records"_s.arg(list));
        if (!hasKey(item.toObject(), key))
            throw Refusal::detail(400, u"a record of \"%1\" lacks \"%2\""_s.arg(list, key));
    }
}

} // namespace

void checkOrdersUpload(const QJsonObject &request)
{
    const QJsonValue mark = request.value(u"sync_date"_s);
    if (!mark.isUndefined() && !mark.isNull()) {
        // An empty string passes and stands for no mark. Otherwise toLongLong() overwrites the
        // flag: "1200" leaves it true and "12x" makes it false. A bare JSON number already fails
        // here by its type.
        bool number = mark.isString();
        if (number && !mark.toString().isEmpty())
            mark.toString().toLongLong(&number);
        if (!number)
            throw Refusal::detail(400, u"\"sync_date\" must be a number in a string"_s);
    }
    for (const auto &[list, key] : plainLists()) {
        const QJsonValue value = request.value(list);
        if (!value.isUndefined() && !value.isNull())
            checkRecords(value, list, key);
    }
    for (const QString &list : {u"order_items"_s, u"order_splits"_s}) {
        const QJsonValue value = request.value(list);
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isObject())
            throw Refusal::detail(400, u"\"%1\" must be grouped by order"_s.arg(list));
        const QJsonObject byOrder = value.toObject();
        for (auto it = byOrder.begin(); it != byOrder.end(); ++it)
            checkRecords(it.value(), list, u"local_id"_s);
    }
}

} // namespace quelby::standin
