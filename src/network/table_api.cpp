/*
 * Fetches the tables of one restaurant in a single request and turns the answer's "items" into
 * records.
 */
#include "network/table_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<QList<TableInfo>> TableApi::listTables(QString restaurantId)
{
    logd(u"TableApi: listTables"_s);
    JsonObject body;
    body.insert(u"restaurant_id"_s, restaurantId);
    // Marked idempotent by hand because the method is post: the request changes nothing, so
    // sending it twice does no harm.
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/api/tables"_s, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::idempotent));
    logd(u"TableApi: listTables result done, before TableApi.fromJson"_s);
    co_return api_reply::list<TableInfo>(answer, u"items"_s);
}

} // namespace quelby
