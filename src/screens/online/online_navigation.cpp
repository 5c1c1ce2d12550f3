/*
 * Gives the online screens a failure dialog with a retry, the push of the detail page, and a load
 * of the server's tables while the cache has none. Nothing is kept between calls: what follows
 * comes from the callbacks handed in.
 */
#include "screens/online/online_navigation.h"

#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/online/tables_api_screen_arg.h"
#include "widget/navigator.h"
#include "widget/route_names.h"

#include <QPointer>

namespace quelby {

void showOnlineFailure(QWidget *context, const NetworkException &error, std::function<void()> retry)
{
    NetworkFailure dialog;
    dialog.switchMode = true;
    dialog.onButton = std::move(retry);
    dialog.show(context, error);
}

void openOnlineDetail(
    QWidget *from, const QString &orderId, const QString &tableId, std::function<void()> onBack)
{
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        return;
    QWidget *page = navigator->push(routes::tablesApi, TablesApiScreenArg {orderId, tableId});
    if (!page)
        return;
    QPointer<QWidget> caller(from);
    // The page's destruction is the sign that the detail closed. With `from` as context the
    // connection ends if the caller goes first, so onBack may capture it.
    QObject::connect(page, &QObject::destroyed, from, [caller, onBack = std::move(onBack)] {
        if (caller && onBack)
            onBack();
    });
}

QCoro::Task<> loadTablesApiOnce(RestaurantProvider &restaurants)
{
    if (restaurants.tablesApi())
        co_return;
    auto loading = restaurants.loadTablesApi();
    co_await std::move(loading);
}

} // namespace quelby
