// The endpoints of the server that the terminal calls, each handed to the
// part of the state that keeps its data.
#include "standin_json.h"
#include "standin_server.h"

#include <httplib.h>

using namespace Qt::StringLiterals;

namespace quelby::standin {

namespace {

// Takes the token out of the Authorization header by cutting the seven characters of the prefix:
// "Bearer abc" gives "abc". The prefix is compared exactly, as in callerOf, so "bearer abc",
// another scheme or a missing header gives a null string.
QString bearerToken(const httplib::Request &req)
{
    const std::string authorization = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    return authorization.rfind(prefix, 0) == 0 ? QString::fromStdString(authorization.substr(prefix.size()))
                                               : QString();
}

} // namespace

// Fills the route table that dispatch searches from the top for the first entry with the same
// method, number of segments and fixed segments; each ":" adds its segment to `params`, in path
// order. What a handler returns becomes the JSON answer, and a Refusal it throws becomes the
// refusal's status and body. The constructor calls this once, before the server listens, and no
// lock guards the table.
void StandinServer::installRoutes()
{
    // The handlers run long after this method returns. Capturing these references is valid because
    // they refer to parts of `_state`, which the server holds, and not to locals.
    StandinAccounts &accounts = _state->accounts();
    StandinRestaurants &restaurants = _state->restaurants();
    StandinCardTerminals &terminals = _state->cardTerminals();

    // ---- without a session

    on("GET", u"/app-data"_s, [](const Call &) {
        // The fixture is read again for each request; when it can't be opened the answer still has
        // "data", as an empty object.
        return QJsonObject {{u"data"_s, fixture(u"app_data.json"_s)}};
    });
    // A route works without a session only if isPublicPath lists its path too; otherwise serve
    // answers 401 before dispatch is reached.
    on("POST", u"/auth/authenticate"_s,
        [&accounts](const Call &c) { return accounts.authenticate(c.json()); });
    on("POST", u"/auth/restore"_s, [&accounts](const Call &c) { return accounts.restore(c.json()); });

    // ---- the session and the restaurants

    on("POST", u"/auth/refresh-token"_s, [&accounts](const Call &c) {
        // The result is dropped: parsing comes first so that a body refused by the parser ends the
        // call before any token is refreshed.
        c.json();
        // Passes the token itself, since a Call carries only the account. For this path callerOf
        // also sets a flag when it looks the token up.
        return accounts.refreshToken(bearerToken(c.request));
    });
    on("GET", u"/api/restaurants"_s,
        [&restaurants](const Call &c) { return restaurants.listRestaurants(c.account()); });
    on("GET", u"/api/settings/:"_s,
        [&restaurants](const Call &c) { return restaurants.settings(c.account(), c.params.at(0)); });
    // Shares its first segments with the route above, but has no parameter: the restaurant is
    // named in the body.
    on("POST", u"/api/settings"_s,
        [&restaurants](const Call &c) { return restaurants.updateSettings(c.account(), c.json()); });

    // ---- synchronisation

    on("GET", u"/pos/sync-pos-settings/:/:"_s, [&restaurants](const Call &c) {
        // Only the exact text "true" resets; "1", "True" or no parameter counts as false.
        const bool reset = c.request.get_param_value("reset") == "true";
        return restaurants.settingsDownload(c.account(), c.params.at(0), c.params.at(1), reset);
    });
    on("POST", u"/pos/sync-pos-orders/:"_s, [&restaurants](const Call &c) {
        return restaurants.ordersUpload(c.account(), c.params.at(0), c.json());
    });
    on("POST", u"/pos/sync-pos-lock/:"_s,
        [&restaurants](const Call &c) { return restaurants.lock(c.account(), c.params.at(0), c.json()); });
    on("POST", u"/pos/logs/:/:"_s, [&restaurants](const Call &c) {
        const auto file = c.request.files.find("file");
        // The files are filled only from a multipart body, so any other body ends here too. This
        // comes before the access check: a missing file gives 400 even for an unknown restaurant.
        if (file == c.request.files.end())
            throw Refusal::detail(400, u"the form field \"file\" is missing"_s);
        return restaurants.acceptLog(c.account(), c.params.at(0), c.params.at(1),
            QString::fromStdString(file->second.filename), QByteArray::fromStdString(file->second.content));
    });

    // ---- online waiter mode

    on("POST", u"/api/menu"_s,
        [&restaurants](const Call &c) { return restaurants.menu(c.account(), c.json()); });
    on("POST", u"/api/menu-status"_s,
        [&restaurants](const Call &c) { return restaurants.menuStatus(c.account(), c.json()); });
    on("POST", u"/api/tables"_s,
        [&restaurants](const Call &c) { return restaurants.tables(c.account(), c.json()); });
    on("POST", u"/api/user-queue/add"_s,
        [&restaurants](const Call &c) { return restaurants.queueAdd(c.account(), c.json()); });
    on("POST", u"/api/user-queue/seat"_s,
        [&restaurants](const Call &c) { return restaurants.queueSeat(c.account(), c.json()); });
    on("POST", u"/api/user-queue/invite"_s,
        [&restaurants](const Call &c) { return restaurants.queueInvite(c.account(), c.json()); });
    on("POST", u"/api/user-queue/cancel"_s,
        [&restaurants](const Call &c) { return restaurants.queueCancel(c.account(), c.json()); });
    on("POST", u"/api/list-orders"_s,
        [&restaurants](const Call &c) { return restaurants.listOrders(c.account(), c.json()); });
    on("POST", u"/api/list-orders-courier"_s,
        [&restaurants](const Call &c) { return restaurants.listOrdersCourier(c.account(), c.json()); });
    on("POST", u"/api/list-orders-history"_s,
        [&restaurants](const Call &c) { return restaurants.listOrdersHistory(c.account(), c.json()); });
    // The path is split before it is decoded, so "/api/order/a%2Fb" gives the single parameter
    // "a/b".
    on("GET", u"/api/order/:"_s,
        [&restaurants](const Call &c) { return restaurants.order(c.account(), c.params.at(0)); });
    on("POST", u"/api/order-update"_s,
        [&restaurants](const Call &c) { return restaurants.orderUpdate(c.account(), c.json()); });
    // Segments are compared whole, so "/api/order-update" never catches this path, whatever the
    // order of the entries.
    on("POST", u"/api/order-update-status"_s,
        [&restaurants](const Call &c) { return restaurants.orderUpdateStatus(c.account(), c.json()); });
    on("POST", u"/api/order-update-status-courier"_s, [&restaurants](const Call &c) {
        return restaurants.orderUpdateStatusCourier(c.account(), c.json());
    });

    // ---- fiscal, delivery and outside channels

    on("POST", u"/pos/ticketbai/:"_s, [&restaurants](const Call &c) {
        return restaurants.ticketbai(c.account(), c.params.at(0), c.json());
    });
    on("POST", u"/pos/delivery-zone"_s,
        [&restaurants](const Call &c) { return restaurants.deliveryZone(c.account(), c.json()); });
    // Answers exactly as "/pos/delivery-zone" does, and needs a session as well.
    on("POST", u"/client/check-delivery"_s,
        [&restaurants](const Call &c) { return restaurants.deliveryZone(c.account(), c.json()); });
    on("POST", u"/pos/external/delivery"_s,
        [&restaurants](const Call &c) { return restaurants.externalDelivery(c.account(), c.json()); });
    on("GET", u"/auth/vizeri-order-actions/:/:"_s, [&restaurants](const Call &c) {
        return restaurants.externalActions(c.account(), c.params.at(0), c.params.at(1));
    });
    on("POST", u"/auth/vizeri-order-action"_s,
        [&restaurants](const Call &c) { return restaurants.externalAction(c.account(), c.json()); });
    // No account is passed on, yet the caller still needs a valid token, because the path is not a
    // public one.
    on("GET", u"/auth/facturama/fiscal_regime/:"_s,
        [&restaurants](const Call &c) { return restaurants.fiscalRegimes(c.params.at(0)); });

    // ---- card terminals

    const auto restaurantOf
        = [&restaurants](const Call &c) { return restaurants.restaurant(c.account(), c.params.at(0)); };
    // `restaurantOf` is captured by copy, being a local of this method. It runs the access check,
    // so a refused caller never reaches the card terminals.
    on("POST", u"/auth/dojo-pay/:"_s, [&terminals, restaurantOf](const Call &c) {
        return terminals.pay(c.account(), restaurantOf(c), c.json());
    });
    // The first parameter is used up by `restaurantOf`; the second goes to the check.
    on("GET", u"/auth/dojo-check/:/:"_s, [&terminals, restaurantOf](const Call &c) {
        return terminals.check(restaurantOf(c), c.params.at(1));
    });
    on("POST", u"/auth/dojo-cancel/:"_s,
        [&terminals, restaurantOf](const Call &c) { return terminals.cancel(restaurantOf(c), c.json()); });
    on("POST", u"/auth/dojo-manual/:"_s,
        [&terminals, restaurantOf](const Call &c) { return terminals.manual(restaurantOf(c), c.json()); });
    on("POST", u"/auth/dojo-verification/:"_s, [&terminals, restaurantOf](const Call &c) {
        return terminals.verification(restaurantOf(c), c.json());
    });
    on("POST", u"/auth/dojo-refund/:"_s,
        [&terminals, restaurantOf](const Call &c) { return terminals.refund(restaurantOf(c), c.json()); });
    on("GET", u"/auth/dojo-terminals/:"_s,
        [&terminals, restaurantOf](const Call &c) { return terminals.terminals(restaurantOf(c)); });
}

} // namespace quelby::standin
