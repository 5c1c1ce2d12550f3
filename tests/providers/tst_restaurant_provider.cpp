// The restaurant cache: what a session loads, when it reloads (session,
// settings download), that late answers for a restaurant the session has left
// are dropped, failed loads that wait for the next reload, the class-wide values and the two
// writes the synchronisation engine calls.
#include "db/db.h"
#include "helpers/exceptions.h"
#include "models/pos_cash_shift.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "stores/report_store.h"
#include "test_db_env.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

using Property = RestaurantProvider::Property;

namespace {

const QList<Property> kResetOnSwitch {Property::posConfig, Property::orderTypes, Property::paymentTypes,
    Property::menu, Property::clientGroups, Property::deliveryConfig, Property::receiptConfig,
    Property::loyaltyConfig, Property::promoNames, Property::stations, Property::params};

Row restaurantRow(const QString &id, const QString &name, double serviceCharge, const QString &language)
{
    PosRestaurant restaurant;
    restaurant.id = id;
    restaurant.name = name;
    restaurant.serviceCharge = serviceCharge;
    restaurant.languageApp = language;
    return restaurant.toJsonDB();
}

Row menuRow(const QString &id, const QString &restaurant, const QString &parent, const QString &name,
    qint64 dictionaryCategory = 0)
{
    return {{u"id"_s, id}, {u"restaurant_id"_s, restaurant}, {u"parent_id"_s, parent}, {u"name"_s, name},
        {u"dictionary_category_id"_s, dictionaryCategory}};
}

// Two restaurants: r1 with something of every kind, r2 with a little.
void fillTwoRestaurants()
{
    const QString root = RestaurantProvider::kMenuRoot.toString();
    insertRows(u"pos_restaurant"_s,
        {restaurantRow(u"r1"_s, u"Uno"_s, 10, u"es"_s), restaurantRow(u"r2"_s, u"Dos"_s, 5, u"it"_s)});
    insertRows(u"pos_config"_s,
        {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"printer_disconnect_delay"_s, 100}},
            {{u"id"_s, u"c2"_s}, {u"restaurant_id"_s, u"r2"_s}, {u"printer_disconnect_delay"_s, 300}}});
    insertRows(u"pos_table"_s,
        {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"area_id"_s, u"a1"_s}, {u"num"_s, 2}},
            {{u"id"_s, u"t2"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"area_id"_s, u"a1"_s}, {u"num"_s, 1}},
            {{u"id"_s, u"t3"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"area_id"_s, u"a0"_s}, {u"num"_s, 9}},
            {{u"id"_s, u"t9"_s}, {u"restaurant_id"_s, u"r2"_s}, {u"area_id"_s, u"b1"_s}, {u"num"_s, 1}}});
    insertRows(u"pos_area"_s,
        {{{u"id"_s, u"a0"_s}, {u"restaurant_id"_s, u"r1"_s}},
            {{u"id"_s, u"a1"_s}, {u"restaurant_id"_s, u"r1"_s}},
            {{u"id"_s, u"b1"_s}, {u"restaurant_id"_s, u"r2"_s}}});
    // r1's menu takes one more statement to load (its dictionary categories).
    insertRows(u"pos_menu"_s,
        {menuRow(u"cat1"_s, u"r1"_s, root, u"Drinks"_s), menuRow(u"p1"_s, u"r1"_s, u"cat1"_s, u"Cola"_s, 5),
            menuRow(u"cat2"_s, u"r2"_s, root, u"Bebidas"_s),
            menuRow(u"p2"_s, u"r2"_s, u"cat2"_s, u"Agua"_s)});
    insertRows(u"pos_dictionary_category"_s, {{{u"id"_s, 5}, {u"name"_s, u"Ice"_s}}});
    insertRows(u"pos_user"_s,
        {{{u"id"_s, u"w1"_s}, {u"name"_s, u"Waiter of r1"_s}, {u"restaurant_ids"_s, u"[\"r1\"]"_s}},
            {{u"id"_s, u"w2"_s}, {u"name"_s, u"Waiter of r2"_s}, {u"restaurant_ids"_s, u"[\"r2\"]"_s}}});
    // Cash (1) and card (2); of the two card types the later one stays; a
    // hidden type and one with an unknown method are left out.
    insertRows(u"pos_payment_type"_s,
        {{{u"id"_s, 1}, {u"restaurant_id"_s, u"r1"_s}, {u"payment_method"_s, 1}, {u"display_pos"_s, 1}},
            {{u"id"_s, 2}, {u"restaurant_id"_s, u"r1"_s}, {u"payment_method"_s, 2}, {u"display_pos"_s, 1}},
            {{u"id"_s, 3}, {u"restaurant_id"_s, u"r1"_s}, {u"payment_method"_s, 2}, {u"display_pos"_s, 1}},
            {{u"id"_s, 4}, {u"restaurant_id"_s, u"r1"_s}, {u"payment_method"_s, 3}, {u"display_pos"_s, 0}},
            {{u"id"_s, 5}, {u"restaurant_id"_s, u"r1"_s}, {u"payment_method"_s, 99}, {u"display_pos"_s, 1}},
            {{u"id"_s, 6}, {u"restaurant_id"_s, u"r2"_s}, {u"payment_method"_s, 1}, {u"display_pos"_s, 1}}});
    insertRows(u"pos_promotion"_s,
        {{{u"id"_s, 7}, {u"restaurant_id"_s, u"r1"_s}, {u"name"_s, u"Happy hour"_s}},
            {{u"id"_s, 8}, {u"restaurant_id"_s, u"r2"_s}, {u"name"_s, u"Brunch"_s}}});
    insertRows(u"pos_client_group"_s, {{{u"id"_s, 3}, {u"restaurant_id"_s, u"r1"_s}, {u"name"_s, u"VIP"_s}}});
    insertRows(u"pos_station"_s, {{{u"id"_s, 1}, {u"restaurant_id"_s, u"r1"_s}, {u"name"_s, u"Grill"_s}}});
    insertRows(u"pos_order_type"_s, {{{u"id"_s, 2}, {u"restaurant_id"_s, u"r1"_s}, {u"order_type"_s, 2}}});
    insertRows(u"pos_delivery_config"_s, {{{u"id"_s, u"d1"_s}, {u"restaurant_id"_s, u"r1"_s}}});
    insertRows(u"pos_receipt_config"_s, {{{u"id"_s, u"rc1"_s}, {u"restaurant_id"_s, u"r1"_s}}});
    insertRows(u"pos_loyalty_config"_s,
        {{{u"id"_s, u"l1"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"max_percent"_s, 20.0}}});
    insertRows(u"pos_params"_s,
        {{{u"name"_s, u"scanner_enabled"_s}, {u"restaurant_id"_s, u""_s}, {u"value"_s, u"true"_s}},
            {{u"name"_s, u"tip_r1"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"value"_s, u"5"_s}},
            {{u"name"_s, u"tip_r2"_s}, {u"restaurant_id"_s, u"r2"_s}, {u"value"_s, u"7"_s}}});
}

// Sets `answered` once every statement issued before it has been answered
// and those answers have been delivered.
QCoro::Task<> markAnswered(bool &answered)
{
    QCoro::Task<QList<Row>> reading = DB::rawQuery({}, u"SELECT 1"_s);
    co_await std::move(reading);
    answered = true;
}

QStringList tableIds(const QList<PosTable> &tables)
{
    QStringList out;
    for (const PosTable &table : tables)
        out.append(table.id);
    return out;
}

QStringList sortedMenuKeys(const QHash<QString, PosMenu> &map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

// The names of the restaurant's values the cache holds (a device
// parameter without a restaurant is the device's, not one of these).
QStringList restaurantValuesHeld(RestaurantProvider &p)
{
    QStringList held;
    const auto note = [&held](bool has, const char *name) {
        if (has)
            held.append(QString::fromLatin1(name));
    };
    note(p.restaurant().has_value(), "restaurant");
    note(!p.tables().isEmpty() || !p.tableMap().isEmpty(), "tables");
    note(!p.areaMap().isEmpty(), "areas");
    note(!p.menu().isEmpty() || !RestaurantProvider::menuMap().isEmpty(), "menu");
    note(!p.categoryStations().isEmpty(), "category stations");
    note(!p.menuFilters().isEmpty() || p.filterId() != 0, "menu filters");
    note(!p.dictionaryCategories().isEmpty(), "dictionary categories");
    note(p.tablesApi().has_value(), "server tables");
    note(!p.orderTypes().isEmpty(), "order types");
    note(!p.paymentTypes().isEmpty(), "payment types");
    note(!p.promoNames().isEmpty(), "promotions");
    note(!p.clientGroups().isEmpty(), "client groups");
    note(!p.stations().isEmpty(), "stations");
    note(p.deliveryConfig().has_value(), "delivery config");
    note(p.receiptConfig().has_value(), "receipt config");
    note(p.loyaltyConfig().has_value(), "loyalty config");
    note(RestaurantProvider::serviceCharge() != 0, "service charge");
    note(RestaurantProvider::cachedPosConfig().has_value(), "point-of-sale configuration");
    const QMap<QString, PosParams> &params = p.params();
    note(std::any_of(params.cbegin(), params.cend(),
             [](const PosParams &param) { return !param.restaurantId.isEmpty(); }),
        "restaurant parameters");
    return held;
}

bool allStates(RestaurantProvider &provider, const QList<Property> &properties, PropertyState state)
{
    for (const Property property : properties) {
        if (provider.propertyState(property) != state)
            return false;
    }
    return true;
}

} // namespace

class TestRestaurantProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDbEnv> _env;
    std::unique_ptr<RestaurantProvider> _provider;

    // A provider loaded for r1 at settings date 1.
    RestaurantProvider &loadedForR1()
    {
        _provider->update(sessionFor(u"r1"_s), syncMark(1));
        drainLoads();
        return *_provider;
    }

private slots:
    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        fillTwoRestaurants();
        _provider = std::make_unique<RestaurantProvider>();
    }
    void cleanup()
    {
        drainLoads();
        _provider.reset();
        _env.reset();
    }

    void firstSessionLoadsTheRestaurant()
    {
        RestaurantProvider &p = *_provider;
        QSignalSpy languages(&p, &RestaurantProvider::appLanguage);
        QSignalSpy changes(&p, &RestaurantProvider::changed);

        DbGate gate;
        p.setSession(sessionFor(u"r1"_s));
        QVERIFY(allStates(p, kResetOnSwitch, PropertyState::loading));
        gate.open();
        drainLoads();
        QVERIFY(allStates(p, kResetOnSwitch + QList<Property> {Property::waiters}, PropertyState::done));
        QVERIFY(changes.count() >= 14);

        QCOMPARE(p.restaurant()->name, u"Uno"_s);
        QCOMPARE(RestaurantProvider::serviceCharge(), 10.0);
        QCOMPARE(RestaurantProvider::lang(), u"es"_s);
        QCOMPARE(languages.count(), 1);
        QCOMPARE(languages.at(0).at(0).toString(), u"es"_s);
        QCOMPARE(RestaurantProvider::cachedPosConfig()->restaurantId, u"r1"_s);

        QCOMPARE(tableIds(p.tables()), (QStringList {u"t3"_s, u"t2"_s, u"t1"_s})); // by area, then number
        QCOMPARE(p.tableMap().size(), 3);
        QCOMPARE(p.areaMap().size(), 2);

        QCOMPARE(p.paymentTypes().keys(), (QList {PosPaymentMethod::cash, PosPaymentMethod::card}));
        QCOMPARE(p.paymentTypes().value(PosPaymentMethod::card).id, qint64(3));
        QCOMPARE(p.promoNames(), (QMap<qint64, QString> {{7, u"Happy hour"_s}}));
        QCOMPARE(p.clientGroups().keys(), QList<qint64> {3});
        QCOMPARE(p.stations().size(), 1);
        QCOMPARE(p.orderTypes().size(), 1);
        QCOMPARE(p.waiters().size(), 2); // every staff row, whatever the restaurant
        QCOMPARE(p.deliveryConfig()->id, u"d1"_s);
        QCOMPARE(p.receiptConfig()->id, u"rc1"_s);
        QCOMPARE(p.loyaltyConfig()->maxPercent, 20.0);
        QCOMPARE(p.params().keys(), (QStringList {u"scanner_enabled"_s, u"tip_r1"_s}));
        QCOMPARE(sortedMenuKeys(RestaurantProvider::menuMap()), QStringList {u"p1"_s});
        QCOMPARE(p.dictionaryCategories().keys(), QList<qint64> {5});
    }

    // The payment types come in ascending id, whatever their methods; a
    // later type of a method replaces the earlier one in its place. The
    // shift report lists its payment and tips rows in that order.
    void paymentTypesFollowTheirIds_data()
    {
        QTest::addColumn<QList<int>>("methods"); // of the types with ids 11, 12, ...
        QTest::addColumn<QStringList>("rows"); // the report's payment rows, then its tips rows
        QTest::newRow("cash has the lower id")
            << QList<int> {1, 2} << QStringList {u"T11=5.00"_s, u"T12=8.00"_s, u"T11=0.00"_s, u"T12=1.00"_s};
        QTest::newRow("card has the lower id")
            << QList<int> {2, 1} << QStringList {u"T11=8.00"_s, u"T12=5.00"_s, u"T11=1.00"_s, u"T12=0.00"_s};
        QTest::newRow("a later card type in the first one's place") << QList<int> {
            2, 1, 2} << QStringList {u"T13=8.00"_s, u"T12=5.00"_s, u"T13=1.00"_s, u"T12=0.00"_s};
    }

    void paymentTypesFollowTheirIds()
    {
        QFETCH(QList<int>, methods);
        QFETCH(QStringList, rows);
        insertRows(u"pos_restaurant"_s, {restaurantRow(u"r3"_s, u"Tres"_s, 0, u"en"_s)});
        QList<Row> types;
        QList<PosPaymentMethod> keys;
        for (qsizetype i = 0; i < methods.size(); ++i) {
            const qint64 id = 11 + i;
            types.append({{u"id"_s, id}, {u"restaurant_id"_s, u"r3"_s}, {u"payment_method"_s, methods.at(i)},
                {u"name"_s, u"T%1"_s.arg(id)}, {u"display_pos"_s, 1}});
            const auto method = PosPaymentMethod(methods.at(i));
            if (!keys.contains(method))
                keys.append(method);
        }
        insertRows(u"pos_payment_type"_s, types);
        PosOrder order(u"o-r3"_s);
        order.restaurantId = u"r3"_s;
        order.code = u"C-1"_s;
        order.status = OrderStatus::paid;
        order.statusKitchen = OrderStatusKitchen::processed;
        order.created = u"2024-05-01 10:00:00"_s;
        insertRows(u"pos_order"_s, {order.toJsonDB()});
        QList<Row> invoices;
        for (const auto &[method, amount, tips] :
            {std::tuple {PosPaymentMethod::cash, 5.0, 0.0}, std::tuple {PosPaymentMethod::card, 7.0, 1.0}}) {
            PosInvoice invoice;
            invoice.id = u"i-%1"_s.arg(enumCode(method));
            invoice.orderId = order.id;
            invoice.restaurantId = u"r3"_s;
            invoice.paymentMethod = method;
            invoice.amount = amount;
            invoice.tips = tips;
            invoice.status = InvoiceStatus::paid;
            invoices.append(invoice.toJsonDB());
        }
        insertRows(u"pos_invoice"_s, invoices);

        _provider->update(sessionFor(u"r3"_s), syncMark(1));
        drainLoads();
        QCOMPARE(_provider->paymentTypes().keys(), keys);
        PosCashShift shift(u"shift"_s);
        shift.startDate = u"2024-05-01 08:00:00"_s;
        const std::optional<CashShiftReport> report = runTask(_provider->reports().getCashShiftReport(shift));
        QVERIFY(report && report->paymentTypes && report->tips);
        QStringList got;
        for (const auto &list : {*report->paymentTypes, *report->tips}) {
            for (const CashShiftReportRow &row : list)
                got.append(row.title + u'=' + row.col1);
        }
        QCOMPARE(got, rows);
    }

    void sessionChanges_data()
    {
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<PropertyState>("statesAfter");
        QTest::addColumn<QString>("tokenAfter");

        QTest::newRow("same token and restaurant")
            << u"r1"_s << u"token-1"_s << false << PropertyState::done << u"token-1"_s;
        QTest::newRow("refreshed token")
            << u"r1"_s << u"token-2"_s << false << PropertyState::done << u"token-2"_s;
        QTest::newRow("another restaurant")
            << u"r2"_s << u"token-1"_s << false << PropertyState::loading << u"token-1"_s;
        // The loaders start and do nothing without a restaurant.
        QTest::newRow("no restaurant chosen")
            << u""_s << u"token-1"_s << false << PropertyState::none << u"token-1"_s;
        QTest::newRow("signed out") << u""_s << u""_s << true << PropertyState::none << QString();
    }

    void sessionChanges()
    {
        QFETCH(QString, restaurant);
        QFETCH(QString, token);
        QFETCH(bool, signOut);
        QFETCH(PropertyState, statesAfter);
        QFETCH(QString, tokenAfter);

        RestaurantProvider &p = loadedForR1();
        QSignalSpy changes(&p, &RestaurantProvider::changed);
        PosSession next = sessionFor(restaurant, token);
        next.name = u"Another object"_s;
        DbGate gate;
        p.setSession(signOut ? std::nullopt : std::optional<PosSession>(next));

        // The parameters too: they hold the restaurant's own choices.
        QVERIFY(allStates(p, kResetOnSwitch, statesAfter));
        QCOMPARE(p.session() ? p.session()->token : QString(), tokenAfter);
        if (!signOut && token == u"token-1"_s && restaurant == u"r1"_s)
            QCOMPARE(p.session()->name, u"Ana"_s); // no change keeps the stored object
        QCOMPARE(p.propertyState(Property::printers), PropertyState::none); // device state untouched
        // Within the restaurant its values stay while they reload; leaving it
        // (for another, none, or a sign-out) lets every one of them go at
        // once, so nothing of r1 is shown or used while the next one loads.
        const bool left = signOut || restaurant != u"r1"_s;
        if (left)
            QCOMPARE(restaurantValuesHeld(p), QStringList {});
        else
            QCOMPARE(p.restaurant()->id, u"r1"_s);
        QCOMPARE(changes.count(), 0);

        gate.open();
        drainLoads();
        const QString expected = restaurant == u"r2"_s ? u"Dos"_s
            : restaurant == u"r1"_s                    ? u"Uno"_s
                                                       : QString();
        QCOMPARE(p.restaurant() ? p.restaurant()->name : QString(), expected);
        QCOMPARE(changes.isEmpty(), statesAfter != PropertyState::loading);
    }

    void restaurantSwitchReplacesEveryValue()
    {
        RestaurantProvider &p = loadedForR1();
        QSignalSpy languages(&p, &RestaurantProvider::appLanguage);
        p.setSession(sessionFor(u"r2"_s));
        drainLoads();

        QCOMPARE(p.restaurant()->name, u"Dos"_s);
        QCOMPARE(RestaurantProvider::serviceCharge(), 5.0);
        QCOMPARE(RestaurantProvider::lang(), u"it"_s);
        QCOMPARE(languages.count(), 1);
        QCOMPARE(RestaurantProvider::cachedPosConfig()->printerDisconnectDelay, qint64(300));
        QCOMPARE(tableIds(p.tables()), QStringList {u"t9"_s});
        QCOMPARE(sortedMenuKeys(RestaurantProvider::menuMap()), QStringList {u"p2"_s});
        QVERIFY(p.dictionaryCategories().isEmpty());
        QCOMPARE(p.paymentTypes().keys(), QList {PosPaymentMethod::cash});
        QCOMPARE(p.promoNames(), (QMap<qint64, QString> {{8, u"Brunch"_s}}));
        QVERIFY(p.clientGroups().isEmpty());
        QVERIFY(!p.deliveryConfig());
        QVERIFY(!p.loyaltyConfig());
        // The parameters are read again: the device-wide ones and r2's own.
        QCOMPARE(p.params().keys(), (QStringList {u"scanner_enabled"_s, u"tip_r2"_s}));
    }

    // r1's point-of-sale configuration (its PIN requirements, rounding, what
    // a waiter may do) never rules r2, signed in on the same till and holding
    // its configuration under the same id: not while r2's is read, not when
    // that read fails, not after a sign-out.
    void thePointOfSaleConfigurationIsTheSignedInRestaurants_data()
    {
        QTest::addColumn<bool>("readable"); // r2's row reads
        QTest::addColumn<bool>("signOutBetween");
        QTest::newRow("straight") << true << false;
        QTest::newRow("straight, r2's read fails") << false << false;
        QTest::newRow("signed out between") << true << true;
        QTest::newRow("signed out between, r2's read fails") << false << true;
    }

    void thePointOfSaleConfigurationIsTheSignedInRestaurants()
    {
        QFETCH(bool, readable);
        QFETCH(bool, signOutBetween);
        runTask(DB::rawUpdate(u"UPDATE pos_config SET pass_remove_product = 100, forbid_waiter_pay = 1, "
                              u"round_whole = 1 WHERE restaurant_id = 'r1'"_s));
        runTask(DB::rawDelete(u"DELETE FROM pos_config WHERE restaurant_id = 'r2'"_s));
        // (A text where a number belongs: the reader refuses the row.)
        insertRows(u"pos_config"_s,
            {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, u"r2"_s},
                {u"pass_remove_product"_s, readable ? QVariant(0) : QVariant(u"soon"_s)},
                {u"forbid_waiter_pay"_s, 0}, {u"round_whole"_s, 0}}});
        RestaurantProvider &p = loadedForR1();
        QVERIFY(p.posConfig() && p.posConfig()->forbidWaiterPay);

        if (signOutBetween) {
            p.setSession(std::nullopt);
            QVERIFY(!RestaurantProvider::cachedPosConfig());
            drainLoads();
            QVERIFY(!p.posConfig());
        }
        DbGate gate;
        p.setSession(sessionFor(u"r2"_s));
        QVERIFY(!RestaurantProvider::cachedPosConfig());
        QVERIFY(!p.posConfig());
        gate.open();
        drainLoads();
        const std::optional<PosConfig> &config = p.posConfig();
        QCOMPARE(config.has_value(), readable);
        if (readable) {
            QCOMPARE(config->restaurantId, u"r2"_s);
            QCOMPARE(config->passRemoveProduct, qint64(0));
            QVERIFY(!config->forbidWaiterPay);
            QVERIFY(!config->roundWhole);
        }
        QCOMPARE(
            p.propertyState(Property::posConfig), readable ? PropertyState::done : PropertyState::loading);
    }

    // A card terminal chosen in one restaurant is never the one another
    // restaurant signed in on the same till charges or refunds on, whether
    // the till goes there straight or through a sign-out, and whether the
    // other one chose a terminal of its own or none.
    void deviceChoicesFollowTheRestaurant_data()
    {
        QTest::addColumn<bool>("signOutBetween");
        QTest::addColumn<QString>("r2Terminal");
        QTest::newRow("straight, r2 chose one") << false << u"tid-r2"_s;
        QTest::newRow("straight, r2 chose none") << false << QString();
        QTest::newRow("signed out between, r2 chose one") << true << u"tid-r2"_s;
        QTest::newRow("signed out between, r2 chose none") << true << QString();
    }

    void deviceChoicesFollowTheRestaurant()
    {
        QFETCH(bool, signOutBetween);
        QFETCH(QString, r2Terminal);
        const QString terminal = u"dojo_terminal"_s;
        const auto chose = [&terminal](const QString &restaurant, const QString &tid) {
            insertRows(u"pos_params"_s,
                {{{u"name"_s, PosParams::restaurantRowName(terminal, restaurant)},
                    {u"restaurant_id"_s, restaurant}, {u"type"_s, PosParams::kPlain}, {u"value"_s, tid}}});
        };
        chose(u"r1"_s, u"tid-r1"_s);
        if (!r2Terminal.isEmpty())
            chose(u"r2"_s, r2Terminal);

        RestaurantProvider &p = loadedForR1();
        QCOMPARE(p.params().value(terminal).value, u"tid-r1"_s);
        if (signOutBetween) {
            p.setSession(std::nullopt);
            drainLoads();
            QVERIFY(!p.params().contains(terminal));
        }
        DbGate gate;
        p.setSession(sessionFor(u"r2"_s));
        // Nothing of r1's is left to charge on while r2's are read.
        QVERIFY(!p.params().contains(terminal));
        gate.open();
        drainLoads();
        QCOMPARE(p.params().contains(terminal), !r2Terminal.isEmpty());
        QCOMPARE(p.params().value(terminal).value, r2Terminal);
        QCOMPARE(p.params().value(u"scanner_enabled"_s).value, u"true"_s);

        // Back in r1, its own choice is there again.
        p.setSession(sessionFor(u"r1"_s));
        drainLoads();
        QCOMPARE(p.params().value(terminal).value, u"tid-r1"_s);
    }

    // The menu filter chosen in one restaurant names none of another's
    // filters: kept, it would hide every category of the other's menu.
    void menuFilterFollowsTheRestaurant()
    {
        const QString root = RestaurantProvider::kMenuRoot.toString();
        insertRows(u"pos_menu_filter"_s,
            {{{u"id"_s, 11}, {u"restaurant_id"_s, u"r1"_s}, {u"num"_s, 1}, {u"name"_s, u"Lunch"_s}},
                {{u"id"_s, 12}, {u"restaurant_id"_s, u"r1"_s}, {u"num"_s, 2}, {u"name"_s, u"Dinner"_s}},
                {{u"id"_s, 21}, {u"restaurant_id"_s, u"r2"_s}, {u"num"_s, 1}, {u"name"_s, u"Pranzo"_s}}});
        RestaurantProvider &p = loadedForR1();
        QCOMPARE(p.filterId(), qint64(11));
        p.setFilterId(12);

        p.setSession(sessionFor(u"r2"_s));
        drainLoads();
        QCOMPARE(p.filterId(), qint64(21));

        // A sign-out lets it go: the next restaurant starts at its first.
        p.setSession(std::nullopt);
        drainLoads();
        p.setSession(sessionFor(u"r1"_s));
        drainLoads();
        QCOMPARE(p.filterId(), qint64(11));

        // Within one restaurant the chosen filter stays through a settings
        // download that still lists it; one that takes it away (its
        // categories moved under another) leaves the menu at the first
        // filter, not at none.
        p.setFilterId(12);
        p.setLastSync(syncMark(7));
        drainLoads();
        QCOMPARE(p.filterId(), qint64(12));
        runTask(DB::rawDelete(u"DELETE FROM pos_menu_filter WHERE id = 12"_s));
        p.setLastSync(syncMark(8));
        drainLoads();
        QCOMPARE(p.filterId(), qint64(11));
    }

    void lateAnswersForAnEarlierRestaurantAreDropped()
    {
        RestaurantProvider &p = *_provider;
        // The session goes to r2, to r1 and back to r2 while the worker is
        // held: r1's answers come after r2's first ones have stored, and are
        // looked at before r2's last ones arrive, so none of r1 may be held
        // meanwhile.
        DbGate first;
        p.setSession(sessionFor(u"r2"_s));
        p.setSession(sessionFor(u"r1"_s));
        bool r1Answered = false;
        QCoro::Task<> sentinel = markAnswered(r1Answered); // behind every r1 statement
        DbGate second;
        p.setSession(sessionFor(u"r2"_s));
        first.open();
        QTRY_VERIFY(r1Answered);
        QCOMPARE(p.restaurant()->id, u"r2"_s);
        QCOMPARE(sortedMenuKeys(RestaurantProvider::menuMap()), QStringList {u"p2"_s});
        QVERIFY(p.dictionaryCategories().isEmpty());
        QCOMPARE(RestaurantProvider::cachedPosConfig()->restaurantId, u"r2"_s);
        QCOMPARE(tableIds(p.tables()), QStringList {u"t9"_s});
        QCOMPARE(p.paymentTypes().keys(), QList {PosPaymentMethod::cash});
        second.open();
        drainLoads();

        QCOMPARE(p.restaurant()->id, u"r2"_s);
        QCOMPARE(sortedMenuKeys(RestaurantProvider::menuMap()), QStringList {u"p2"_s});
        QCOMPARE(p.menu().value(RestaurantProvider::kMenuRoot.toString()).size(), 1);
        QCOMPARE(p.menu().value(RestaurantProvider::kMenuRoot.toString()).first().id, u"cat2"_s);
        QVERIFY(p.dictionaryCategories().isEmpty());
        QCOMPARE(RestaurantProvider::cachedPosConfig()->restaurantId, u"r2"_s);
        QCOMPARE(tableIds(p.tables()), QStringList {u"t9"_s});
        QVERIFY(allStates(p, kResetOnSwitch, PropertyState::done));

        // Signing out while r2 reloads: r2's answers are not kept either.
        insertRows(u"pos_table"_s, {{{u"id"_s, u"t10"_s}, {u"restaurant_id"_s, u"r2"_s}}});
        DbGate secondGate;
        p.setLastSync(syncMark(5));
        p.setSession(std::nullopt);
        secondGate.open();
        drainLoads();
        QVERIFY(p.tables().isEmpty());
        QVERIFY(allStates(p, kResetOnSwitch, PropertyState::none));
    }

    void settingsDownloads()
    {
        RestaurantProvider &p = loadedForR1();
        insertRows(u"pos_restaurant"_s, {restaurantRow(u"r1"_s, u"Uno renamed"_s, 12, u"es"_s)});
        insertRows(u"pos_menu"_s, {menuRow(u"p3"_s, u"r1"_s, u"cat1"_s, u"Tonic"_s)});
        const QList<Property> all = kResetOnSwitch;

        // The same date, another kind of mark, or no mark: nothing reloads.
        p.update(sessionFor(u"r1"_s), syncMark(1));
        p.update(sessionFor(u"r1"_s), syncMark(9, PosSync::kOrders));
        p.setLastSync(syncMark(9, PosSync::kLogs));
        p.update(sessionFor(u"r2"_s), std::nullopt);
        QVERIFY(allStates(p, all, PropertyState::done));
        drainLoads();
        QCOMPARE(p.restaurant()->name, u"Uno"_s);

        // A new date reloads everything but the parameters, without a reset.
        DbGate gate;
        p.update(sessionFor(u"r1"_s), syncMark(2));
        QCOMPARE(p.lastSync()->syncDate, qint64(2));
        QVERIFY(allStates(p, all.mid(0, all.size() - 1), PropertyState::loading));
        QCOMPARE(p.propertyState(Property::params), PropertyState::done);
        gate.open();
        drainLoads();
        QCOMPARE(p.restaurant()->name, u"Uno renamed"_s);
        QCOMPARE(RestaurantProvider::serviceCharge(), 12.0);
        QCOMPARE(sortedMenuKeys(RestaurantProvider::menuMap()), (QStringList {u"p1"_s, u"p3"_s}));
    }

    void isChanged_data()
    {
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("syncType");
        QTest::addColumn<qint64>("syncDate");
        QTest::addColumn<bool>("expected");

        QTest::newRow("nothing new") << u"r1"_s << u"token-1"_s << PosSync::kSettings << qint64(1) << false;
        QTest::newRow("new token") << u"r1"_s << u"token-2"_s << PosSync::kSettings << qint64(1) << true;
        QTest::newRow("other restaurant")
            << u"r2"_s << u"token-1"_s << PosSync::kSettings << qint64(1) << true;
        QTest::newRow("new settings date")
            << u"r1"_s << u"token-1"_s << PosSync::kSettings << qint64(2) << true;
        QTest::newRow("orders mark") << u"r1"_s << u"token-1"_s << PosSync::kOrders << qint64(2) << false;
        QTest::newRow("no mark") << u"r1"_s << u"token-1"_s << qint64(-1) << qint64(0) << false;
    }

    void isChanged()
    {
        QFETCH(QString, restaurant);
        QFETCH(QString, token);
        QFETCH(qint64, syncType);
        QFETCH(qint64, syncDate);
        QFETCH(bool, expected);

        RestaurantProvider &p = loadedForR1();
        const std::optional<PosSync> sync
            = syncType < 0 ? std::nullopt : std::optional<PosSync>(syncMark(syncDate, syncType));
        QCOMPARE(p.isChanged(sessionFor(restaurant, token), sync), expected);
        QVERIFY(p.isChanged(std::nullopt, sync));
    }

    void failedLoadWaitsForTheNextReload_data()
    {
        QTest::addColumn<bool>("restaurantChange");
        QTest::newRow("settings download") << false;
        QTest::newRow("change of restaurant") << true;
    }

    void failedLoadWaitsForTheNextReload()
    {
        QFETCH(bool, restaurantChange);
        // An order type the reader refuses (a text where a number belongs).
        insertRows(u"pos_order_type"_s,
            {{{u"id"_s, 9}, {u"restaurant_id"_s, u"r2"_s}, {u"order_type"_s, u"soon"_s}}});
        RestaurantProvider &p = *_provider;
        p.update(sessionFor(u"r2"_s), syncMark(1));
        drainLoads();
        QCOMPARE(p.propertyState(Property::orderTypes), PropertyState::loading);
        QCOMPARE(p.propertyState(Property::menu), PropertyState::done);

        // Once the rows read again, a read would load them if it started the
        // loader: it does not, however often it comes (a lasting failure
        // would otherwise run, and log, the failing load on every read).
        runTask(DB::rawUpdate(u"UPDATE pos_order_type SET order_type = 3 WHERE id = 9"_s));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(p.orderTypes().isEmpty());
            drainLoads();
        }
        QVERIFY(p.orderTypes().isEmpty());
        QCOMPARE(p.propertyState(Property::orderTypes), PropertyState::loading);

        if (restaurantChange) {
            p.setSession(sessionFor(u"r1"_s));
            drainLoads();
            p.setSession(sessionFor(u"r2"_s));
        } else {
            p.update(sessionFor(u"r2"_s), syncMark(2));
        }
        drainLoads();
        QCOMPARE(p.orderTypes().size(), 1);
        QCOMPARE(p.orderTypes().first().orderType, qint64(3));
        QCOMPARE(p.propertyState(Property::orderTypes), PropertyState::done);
    }

    void withoutARestaurantNothingLoads()
    {
        RestaurantProvider &p = *_provider;
        QSignalSpy changes(&p, &RestaurantProvider::changed);
        for (const std::optional<PosSession> &session :
            {std::optional<PosSession>(), std::optional<PosSession>(sessionFor(u""_s))}) {
            p.setSession(session);
            QVERIFY(p.menu().isEmpty());
            QVERIFY(p.waiters().isEmpty());
            QVERIFY(p.paymentTypes().isEmpty());
            QVERIFY(p.params().isEmpty());
            QVERIFY(p.stations().isEmpty());
            QVERIFY(!p.deliveryConfig());
            drainLoads();
            // (The point-of-sale configuration's state is class-wide.)
            QVERIFY(allStates(
                p, kResetOnSwitch.mid(1) + QList<Property> {Property::waiters}, PropertyState::none));
            QVERIFY(!p.restaurant());
            QVERIFY(p.tables().isEmpty());
        }
        QCOMPARE(changes.count(), 0);
    }

    // A restaurant whose row is not on the device (yet) shows none of the
    // last one's values, its service charge included: r1's would be charged
    // on r404's orders. The screens' language stays until a row names one.
    // Within one restaurant a reload that misses the row keeps it.
    void aRestaurantWithoutItsRowShowsNoneOfTheLast()
    {
        RestaurantProvider &p = loadedForR1();
        QSignalSpy languages(&p, &RestaurantProvider::appLanguage);
        runTask(DB::rawDelete(u"DELETE FROM pos_restaurant WHERE id = 'r1'"_s));
        p.setLastSync(syncMark(2));
        drainLoads();
        QCOMPARE(p.restaurant()->id, u"r1"_s);
        QCOMPARE(RestaurantProvider::serviceCharge(), 10.0);

        p.setSession(sessionFor(u"r404"_s));
        drainLoads();
        QCOMPARE(restaurantValuesHeld(p), QStringList {});
        QCOMPARE(RestaurantProvider::lang(), u"es"_s);
        QCOMPARE(languages.count(), 0);
        QVERIFY(!RestaurantProvider::cachedPosConfig());
    }

    void filterSetterAlwaysNotifies()
    {
        RestaurantProvider &p = *_provider;
        QSignalSpy changes(&p, &RestaurantProvider::changed);
        p.setFilterId(4);
        p.setFilterId(4);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(p.filterId(), qint64(4));
    }

    void disposedProviderStillLoadsButIsSilent()
    {
        RestaurantProvider &p = *_provider;
        QSignalSpy changes(&p, &RestaurantProvider::changed);
        DbGate gate;
        p.setSession(sessionFor(u"r1"_s));
        p.dispose();
        gate.open();
        drainLoads();
        QCOMPARE(p.restaurant()->name, u"Uno"_s);
        QCOMPARE(p.propertyState(Property::menu), PropertyState::done);
        QCOMPARE(changes.count(), 0);
        p.setFilterId(1);
        QCOMPARE(changes.count(), 0);
    }

    void saveWritesTheRestaurantRowOnly()
    {
        RestaurantProvider &p = loadedForR1();
        PosRestaurant changed = *p.restaurant();
        changed.name = u"Uno nuevo"_s;
        changed.taxId = u"B123"_s;
        runTask(RestaurantProvider::save(changed));
        const QList<Row> rows
            = runTask(DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {u"r1"_s}}));
        QCOMPARE(PosRestaurant::fromJsonDB(rows.value(0)), changed);
        QCOMPARE(p.restaurant()->name, u"Uno"_s); // the settings download reloads it
    }

    void updatePosConfig_data()
    {
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<qint64>("r1Row");
        QTest::addColumn<qint64>("r2Row");
        QTest::addColumn<qint64>("cached");

        // The stored r1 row says 250 behind the cache's back: a delay equal to
        // the cached one runs no statement and so leaves it.
        QTest::newRow("cached already")
            << u"r1"_s << qint64(100) << qint64(250) << qint64(300) << qint64(100);
        QTest::newRow("new delay") << u"r1"_s << qint64(400) << qint64(400) << qint64(300) << qint64(400);
        // The row took the delay while the cache was loading the old one:
        // no row changes now, and the cache catches up all the same.
        QTest::newRow("stored already, cache behind")
            << u"r1"_s << qint64(250) << qint64(250) << qint64(300) << qint64(250);
        QTest::newRow("other restaurant")
            << u"r2"_s << qint64(100) << qint64(250) << qint64(100) << qint64(100);
    }

    void updatePosConfig()
    {
        QFETCH(QString, restaurant);
        QFETCH(qint64, delay);
        QFETCH(qint64, r1Row);
        QFETCH(qint64, r2Row);
        QFETCH(qint64, cached);

        loadedForR1();
        runTask(DB::rawUpdate(
            u"UPDATE pos_config SET printer_disconnect_delay = 250 WHERE restaurant_id = 'r1'"_s));
        runTask(RestaurantProvider::updatePosConfig(restaurant, delay));

        const QList<Row> rows = runTask(DB::query(u"pos_config"_s, {.order = u"restaurant_id"_s}));
        QCOMPARE(rows.value(0).value(u"printer_disconnect_delay"_s).toLongLong(), r1Row);
        QCOMPARE(rows.value(1).value(u"printer_disconnect_delay"_s).toLongLong(), r2Row);
        QCOMPARE(RestaurantProvider::cachedPosConfig()->printerDisconnectDelay, cached);
    }

    void appFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("plain name") << u"logo.png"_s << true;
        QTest::newRow("dots inside") << u"menu..1.jpg"_s << true;
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("dot dot") << u".."_s << false;
        QTest::newRow("parent path") << u"../quelby.db"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        QTest::newRow("sub folder") << u"pics/a.png"_s << false;
        QTest::newRow("backslash") << u"..\\a.png"_s << false;
    }

    void appFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);

        RestaurantProvider &p = *_provider;
        QSignalSpy changes(&p, &RestaurantProvider::changed);
        const std::optional<QString> path = p.appFile(name);
        QVERIFY(p.appDir());
        QVERIFY(QDir(*p.appDir()).exists());
        QVERIFY(p.appDir()->startsWith(_env->root()));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(path.has_value(), accepted);
        if (accepted)
            QCOMPARE(*path, QDir(*p.appDir()).filePath(name));
    }

    // ---- the store operations work for the provider's session

    void storesFollowTheProvidersSession()
    {
        RestaurantProvider &p = *_provider;
        QSignalSpy announced(&p, &RestaurantProvider::reservationsUpdated);
        PosReservation reservation;
        reservation.status = ReservationStatus::isNew; // a new one: no ids yet

        try {
            runTask(p.reservations().saveReservation(reservation));
            QFAIL("a reservation was written without a session");
        } catch (const HandledException &e) {
            QCOMPARE(e.code, u"session_expired"_s);
        }
        QCOMPARE(announced.size(), 0);

        p.setSession(sessionFor(u"r1"_s));
        const PosReservation saved = runTask(p.reservations().saveReservation(reservation));
        QCOMPARE(saved.restaurantId, u"r1"_s);
        QCOMPARE(announced.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRestaurantProvider)
#include "tst_restaurant_provider.moc"
