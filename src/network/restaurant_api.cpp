/*
 * Fetches the account's restaurants in one request and turns the answer's "items" into records.
 */
#include "network/restaurant_api.h"

#include "helpers/log_helper.h"
#include "network/api_reply.h"
#include "network/network.h"

using namespace Qt::StringLiterals;

namespace quelby {

QCoro::Task<QList<PosRestaurant>> RestaurantApi::listRestaurants()
{
    logd(u"RestaurantApi: listRestaurants"_s);
    // The request names no account: the session's token sent with it tells the server whose list
    // to return.
    const JsonObject answer = co_await Network::sendRequest(HttpMethod::get, u"/api/restaurants"_s, true);
    logd(u"RestaurantApi: listRestaurants result done, before Restaurant.fromJson"_s);
    co_return api_reply::listOrEmpty<PosRestaurant>(answer, u"items"_s);
}

} // namespace quelby
