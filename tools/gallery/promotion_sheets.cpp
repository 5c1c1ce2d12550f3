/*
 * Draws the promotions form as a page, in a dialog, with a bonus half chosen and with nothing to
 * offer. The first call of world() in a sheet fills the database and then has the providers read
 * the restaurant, the menu and the order back from it, so the forms work on loaded data and not on
 * the objects built here. That order matters: rows first, then the session, then the loads. Steps
 * run over a page find its form through the navigator and get the promotions from the order engine
 * attached to the same tree.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_promotion.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/menu/promotion_form.h"
#include "screens/menu/promotion_screen.h"
#include "services/app_context.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"

#include <QCoreApplication>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

const QString kRestaurant = u"gallery-promo"_s;
// Parent id of the top menu entry, c1; the dishes hang below c1 and the pizza's option below the
// pizza.
const QString kRoot = QStringView(kZeroUuid).toString();

// Each turn waits for a small query, which lets the event loop run, and then delivers posted
// events. It is repeated because handling one result can post further work. Four is a fixed number
// of turns, not a test that everything has come to rest, so a longer chain of follow-up work would
// not be waited for.
void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// The tree of dishes is made by parent ids alone: Tiramisù p1 names c1, and Large o1 names the
// pizza p3. The option flags are left for the caller to set.
PosMenu menuEntry(const QString &id, const QString &parent, const QString &name, double price)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = kRestaurant;
    m.parentId = parent;
    m.name = name;
    m.price = price;
    return m;
}

// Fills in what the five promotions share: a single condition on one product, valid for all
// visitors on all seven days. With just one condition, joining by and_ means that it decides
// alone. Fields that belong to one kind of promotion are set by the caller.
PosPromotion promotion(
    qint64 id, const QString &name, PromotionCustomerReceive kind, const QString &menuId, qint64 howMuch)
{
    PosPromotion p;
    p.id = id;
    p.restaurantId = kRestaurant;
    p.name = name;
    p.customerReceive = kind;
    PosPromotionCondition condition;
    condition.menuId = menuId;
    condition.howMuch = howMuch;
    p.conditions = {condition};
    p.conditionType = PromotionConditionType::and_;
    p.participants = PromotionParticipants::allVisitors;
    p.dayMon = p.dayTue = p.dayWed = p.dayThu = p.dayFri = p.daySat = p.daySun = true;
    p.promotionTimes = {PosPromotionTime {}};
    p.discountPercentage = 10;
    // The id becomes the last digit of the day: id 3 gives 2024-01-03 00:00:00. The text has room
    // for one digit, so ids must stay within 1 to 9; 10 would give the malformed day 010.
    p.promotionStartDate = u"2024-01-0%1 00:00:00"_s.arg(id);
    return p;
}

// A restaurant with five promotions (a discount the order holds twice, a
// choice of bonus products, one the order does not meet, one that applies
// itself and one for delivery orders only) and an order of desserts and a
// pizza, in a private database; a second tree without an order engine
// stands for a restaurant without promotions.
struct PromoWorld
{
    AppContext context;
    ProviderTree *tree = nullptr;
    ProviderTree *empty = nullptr;

    // Rows are inserted before the trees are made, each insert run to its end, so the loads near
    // the end find complete tables.
    PromoWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        runToEnd(DB::insertRows(u"pos_config"_s, {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, kRestaurant}}}));
        // An option is a menu entry of its own, flagged isOption, with the dish as its parent and
        // its own price. The order line below therefore has the pizza's id p3 but the price 12.0
        // of Large instead of 9.5.
        PosMenu pizza = menuEntry(u"p3"_s, u"c1"_s, u"Pizza Margherita"_s, 9.5);
        pizza.withOption = true;
        PosMenu large = menuEntry(u"o1"_s, u"p3"_s, u"Large"_s, 12.0);
        large.isOption = true;
        QList<Row> menu;
        for (const PosMenu &m :
            {menuEntry(u"c1"_s, kRoot, u"Dishes"_s, 0), menuEntry(u"p1"_s, u"c1"_s, u"Tiramisù"_s, 6.0),
                menuEntry(u"p2"_s, u"c1"_s, u"Espresso"_s, 2.0), pizza, large})
            menu.append(m.toJsonDB());
        runToEnd(DB::insertRows(u"pos_menu"_s, menu));

        PosPromotion pizzas = promotion(1, u"10% off every pizza"_s,
            PromotionCustomerReceive::discountRateForPromotionalProducts, u"p3"_s, 1);
        // The condition asks for two of p1 and the order has two Tiramisù, so it is met. Two
        // products may be chosen, and a discount rate of 100 takes off their whole price.
        // chooseBonus picks one of the two.
        PosPromotion bonus = promotion(2, u"Two desserts, two treats on the house"_s,
            PromotionCustomerReceive::rewardsForSpecificProducts, u"p1"_s, 2);
        bonus.numberOfProducts = 2;
        bonus.rewards = PromotionRewards::discountRateForBonusProducts;
        bonus.rewardValue = 100;
        PosPromotionOption espresso;
        espresso.menuId = u"p2"_s;
        // This choice names the dish and its option, p3 with o1, while the espresso needs a menu
        // id only.
        PosPromotionOption largePizza;
        largePizza.menuId = u"p3"_s;
        largePizza.menuSubId = u"o1"_s;
        bonus.promotionOptions = {espresso, largePizza};
        // Asks for three of p2, and the order has no espresso line, so this one stays unmet.
        PosPromotion coffee
            = promotion(3, u"Fourth coffee free"_s, PromotionCustomerReceive::buyXGetYFree, u"p2"_s, 3);
        coffee.numberOfProducts = 1;
        PosPromotion lunch = promotion(
            4, u"Lunch set"_s, PromotionCustomerReceive::fixedDiscountForEachPromotionalProduct, u"p1"_s, 1);
        lunch.fixedDiscount = 1;
        lunch.automaticallyApply = true;
        PosPromotion delivery
            = promotion(5, u"Free delivery"_s, PromotionCustomerReceive::freeDelivery, u"p1"_s, 1);
        delivery.conditionDelivery = true;
        QList<Row> promotions;
        for (const PosPromotion &p : {pizzas, bonus, coffee, lunch, delivery})
            promotions.append(p.toJsonDB());
        runToEnd(DB::insertRows(u"pos_promotion"_s, promotions));

        PosOrder order(newTimeUuid());
        order.restaurantId = kRestaurant;
        order.tableId = u"t1"_s;
        // One entry for each time a promotion is applied: {1, 1} is promotion 1 twice.
        order.promoId = {1, 1};
        order.created = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        runToEnd(DB::insertRows(u"pos_order"_s, {order.toJsonDB()}));
        QList<Row> lines;
        // Both tuples must have the same type for the list to be deduced, so prices are written as
        // 6.0 and 12.0; a plain 12 would make the second tuple an int one and the loop would not
        // compile.
        for (const auto &[menuId, name, price, quantity] : {std::tuple {u"p1"_s, u"Tiramisù"_s, 6.0, 2},
                 std::tuple {u"p3"_s, u"Pizza Margherita Large"_s, 12.0, 1}}) {
            PosOrderItem item(menuId, name, price, quantity, 1);
            item.orderId = order.id;
            item.restaurantId = kRestaurant;
            item.menuParentId = u"c1"_s;
            item.localId = newTimeUuid();
            // Comes before toJsonDB, so that what it sets on the item is part of the stored row.
            item.prepareQtyParts();
            lines.append(item.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_order_item"_s, lines));

        PosSession session;
        session.id = u"u-manager"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        // Seconds since the epoch, a moment in the year 2096, so the session does not run out.
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        ProviderTree::Options options;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Cuts the link by which a changed session would call updateSync. It has to go before the
        // session is used, and the second tree gets the same treatment.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        // Attaches the engine to the tree, where chooseBonus later finds it through
        // dependent<OrderProvider>().
        OrderProvider &engine = OrderProvider::addTo(*tree, context.clock());
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        // The restaurant provider and the engine each get the session before anything is loaded.
        // The drain after it lets work queued by these calls run before the explicit loads start.
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        engine.setSession(session);
        drain();
        runToEnd(tree->restaurant().getRestaurant());
        runToEnd(tree->restaurant().getMenu());
        // Loaded last, when the restaurant and the menu are there for the order and its promotions
        // to refer to.
        runToEnd(engine.getOrder(order.id, RestaurantIntegration::menuOrder, true, u"t1"_s));
        drain();

        // Shares the database but gets no engine, no session and no loads.
        empty = new ProviderTree(options, sheetScope());
        QObject::disconnect(&empty->session(), &SessionProvider::changed, empty, &ProviderTree::updateSync);
    }
};

PromoWorld &world()
{
    return perSheet<PromoWorld>();
}

QWidget *background()
{
    return new QWidget;
}

// Gives null when the current page is not a PromotionScreen, as in the dialog sheet, whose page is
// a plain widget.
PromotionForm *formOf(Navigator *navigator)
{
    auto *screen = qobject_cast<PromotionScreen *>(navigator->currentPage());
    return screen ? screen->form() : nullptr;
}

// The bonus view of the promotion with bonus products, one espresso chosen.
void chooseBonus(Navigator *navigator)
{
    // Leaves the page as it is if there is no form or no engine. Otherwise promotion 2 is added to
    // the form first, and then its espresso, p2 with an empty option id, as the first of two bonus
    // products.
    PromotionForm *form = formOf(navigator);
    OrderProvider *engine = world().tree->dependent<OrderProvider>();
    if (!form || !engine)
        return;
    for (const PosPromotion &p : engine->promo()) {
        if (p.id == 2)
            form->add(p);
    }
    form->addPromoProduct(u"p2"_s, {});
}

} // namespace

QList<Sheet> promotionSheets()
{
    return {
        Sheet {u"promo_page"_s, [] { return new PromotionScreen(*world().tree); }, {}},
        Sheet {u"promo_dialog"_s, background,
            [](Navigator *n) {
                // The page below is a bare widget, so world() is first called here. The dialog's
                // task is not waited for, since that would hold the sheet up until someone closed
                // the dialog. The title is given as text and also as a function that translates it
                // anew at each call.
                fireAndForget(showFormDialog(n,
                                  QCoreApplication::translate("quelby::MenuScreen", "Promotions and bonuses"),
                                  new PromotionForm(*world().tree, true),
                                  {.titleText =
                                          [] {
                                              return QCoreApplication::translate(
                                                  "quelby::MenuScreen", "Promotions and bonuses");
                                          },
                                      .width = 650}),
                    u"gallery"_s);
            }},
        Sheet {u"promo_bonus_page"_s, [] { return new PromotionScreen(*world().tree); }, chooseBonus},
        Sheet {u"promo_empty_page"_s, [] { return new PromotionScreen(*world().empty); }, {}},
    };
}

} // namespace quelby::gallery
