/*
 * Reads a restaurant's menu and switches single dishes on or off, each as a JSON post sent through
 * Network with the session's token.
 */
#include "network/menu_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<api_reply::Taken<MenuItemOut>> MenuApi::getMenu(QString restaurantId)
{
    logd(u"MenuApi: getMenu"_s);
    JsonObject body;
    body.insert(u"restaurant_id"_s, restaurantId);
    // A post is by default not repeated once the server may have received it; marking this one
    // idempotent allows the repeat.
    JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/api/menu"_s, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::idempotent));
    logd(u"MenuApi: getMenu result done"_s);
    co_return api_reply::listUpTo<MenuItemOut>(std::move(answer), u"items"_s, kMaxMenuEntries);
}

QCoro::Task<QString> MenuApi::changeStatus(QString menuId, bool enabled)
{
    logd(u"MenuApi: changeStatus"_s);
    JsonObject body;
    body.insert(u"menu_id"_s, menuId);
    // The field is the inverse of the argument: switching a dish on sends false.
    body.insert(u"disabled"_s, !enabled);
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::post, u"/api/menu-status"_s, true,
        RequestOptions().withBody(json::serialize(body)).withIdempotency(Idempotency::notIdempotent));
    logd(u"MenuApi: changeStatus result done"_s);
    co_return api_reply::status(answer);
}

} // namespace quelby
