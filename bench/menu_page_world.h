#pragma once

// The stand-alone menu page of the benchmarks over a restaurant of its own:
// the menu's products as one category each bench sizes, one open order in
// the order engine, and the page in a shown 1280 x 800 navigator.
#include "db/db.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_config.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/menu/menu_screen.h"
#include "test_db_env.h"
#include "widget/navigator.h"

#include <QImage>

#include <memory>

namespace quelby::bench {

using namespace Qt::StringLiterals;

// A category under the top of the menu and its products, as named and
// priced for the page's cards.
inline QList<PosMenu> categoryOf(
    const QString &restaurantId, const QString &id, const QString &name, int products, int firstNum = 0)
{
    static const QStringList colours {u"red"_s, u"green"_s, u"white"_s, u"blue"_s, QString()};
    QList<PosMenu> menu;
    PosMenu category;
    category.id = id;
    category.restaurantId = restaurantId;
    category.parentId = QStringView(kZeroUuid).toString();
    category.name = name;
    category.num = firstNum;
    menu.append(category);
    for (int i = 0; i < products; ++i) {
        PosMenu product;
        product.id = u"%1-p%2"_s.arg(id).arg(i);
        product.restaurantId = restaurantId;
        product.parentId = id;
        product.name = u"Dish number %1 of the house"_s.arg(i);
        product.price = 5 + (i % 20) * 0.25;
        product.num = firstNum + 1 + i;
        product.color = colours[i % colours.size()];
        menu.append(product);
    }
    return menu;
}

struct MenuPageWorld
{
    test::TestDbEnv env;
    std::unique_ptr<ProviderTree> tree;
    OrderProvider *engine = nullptr;
    Navigator navigator;
    MenuScreen *screen = nullptr;
    QString orderId = newTimeUuid();

    // The restaurant with the given menu stored, its providers loaded and its
    // order opened in the engine; the page comes with openPage().
    MenuPageWorld(const QString &restaurantId, const QList<PosMenu> &menu)
    {
        PosRestaurant restaurant;
        restaurant.id = restaurantId;
        restaurant.currency = u"EUR"_s;
        restaurant.integration = RestaurantIntegration::menuOrder;
        test::runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        PosConfig config;
        config.id = u"cfg"_s;
        config.restaurantId = restaurantId;
        config.menuShowPrice = true;
        test::runTask(DB::insert(u"pos_config"_s, config.toJsonDB()));
        QList<Row> rows;
        for (const PosMenu &m : menu)
            rows.append(m.toJsonDB());
        test::runTask(DB::insertRows(u"pos_menu"_s, rows));
        PosOrder order(orderId);
        order.restaurantId = restaurantId;
        order.tableId = u"t1"_s;
        order.created = u"2024-05-01 13:00:00"_s;
        test::runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));

        tree = std::make_unique<ProviderTree>(ProviderTree::Options {.loadSession = false});
        engine = &OrderProvider::addTo(*tree, Clock::system());
        tree->restaurant().update(test::sessionFor(restaurantId), test::syncMark(1));
        test::drainLoads();
        tree->restaurant().menu();
        test::drainLoads();
        engine->setSession(test::sessionFor(restaurantId));
        test::runTask(engine->getOrder(orderId, RestaurantIntegration::menuOrder, true));
    }

    void openPage()
    {
        navigator.setTransitionDuration(0);
        navigator.resize(1280, 800);
        screen = new MenuScreen(*tree, {.embedded = false});
        navigator.pushPage(screen);
        navigator.show();
    }

    // One frame of the window, painted for real: an offscreen window that is
    // never exposed skips its repaints.
    void frame()
    {
        QImage image(navigator.size(), QImage::Format_ARGB32_Premultiplied);
        navigator.render(&image);
    }
};

} // namespace quelby::bench
