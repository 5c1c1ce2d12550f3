// Editing the lines of the open order: lowering and removing them, giving a
// split-off line back, extras and variants, the round-up of multi-component
// products, entered prices, weights and comments; every change refused on a
// locked order, and the order read back equal to the engine's memory.
#include "db/db.h"
#include "fake_clock.h"
#include "helpers/exceptions.h"
#include "models/helpers/json.h"
#include "models/helpers/uuid_gen.h"
#include "network/network.h"
#include "order_fixture.h"
#include "order_provider_test.h"
#include "orders/order_provider.h"
#include "orders/order_provider_promo.h"
#include "orders/order_rows.h"
#include "providers/restaurant_provider.h"
#include "refusal.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "standin_hosts.h"
#include "sync/sync_provider.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture, the menu entries and the stored lines all use this restaurant. The test with
// another restaurant's lines sets a different id of its own.
const QString kLinesRestaurant = u"7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e02"_s;
const QString kToken = u"lines-token"_s;

using Change = std::function<void(OrderProvider &)>;
using HeaderEdit = std::function<QCoro::Task<>(OrderProvider &)>;
using OrderField = std::function<QString(const PosOrder &)>;
// One step of a change's batch, on the two stored lines.
using BatchStep = std::function<void(OrderBatch &, const PosOrderItem &, const PosOrderItem &)>;

// The whole amount in cash.
PaymentMethodAmounts inCash(double amount)
{
    PaymentMethodAmounts out;
    out.add(PosPaymentMethod::cash, amount);
    return out;
}

// Each entry starts with the same value-added tax of 10 percent. Products that need another tax
// are changed in open(), before they are stored.
PosMenu entry(const QString &id, const QString &name, double price)
{
    return menuEntry(kLinesRestaurant, id, name, price, {tax(1, TaxType::valueAdded, 10)});
}

// The rowid gives a fixed order, so two snapshots of an unchanged table compare equal entry by
// entry.
QList<Row> lineRows()
{
    return runTask(DB::query(u"pos_order_item"_s, {.order = u"rowid"_s}));
}

// One stored line by its local id; an empty row when it is gone.
Row lineRow(const QString &localId)
{
    const QList<Row> found
        = runTask(DB::query(u"pos_order_item"_s, {.where = u"local_id = ?"_s, .whereArgs = {localId}}));
    return found.isEmpty() ? Row {} : found.first();
}

} // namespace

// These function types travel through the data tables as columns, which hold their values by meta
// type. The macro specialises a Qt template and therefore has to stand outside the namespaces.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(HeaderEdit)
Q_DECLARE_METATYPE(OrderField)
Q_DECLARE_METATYPE(BatchStep)

class TestOrderLines : public QObject
{
    Q_OBJECT

    OrderFixture _f {kLinesRestaurant, kToken};
    // As references into the fixture these follow whatever it creates or resets. `_f` must be
    // declared first, so that it exists when they are bound.
    std::unique_ptr<StandinHosts> &_hosts = _f.hosts;
    std::unique_ptr<FakeClock> &_clock = _f.clock;
    std::unique_ptr<OrderProvider> &_engine = _f.engine;
    QString &_orderId = _f.orderId;
    // This provider belongs to the test class and not to the fixture, so cleanup() has to release
    // it itself.
    std::unique_ptr<RestaurantProvider> _restaurant;
    // The same products that open() stores as rows. Lines are generated from these entries, so
    // they match the menu the engine works with.
    QList<PosMenu> _menu;

    PosSession session() const { return _f.session(); }

    // The id has to be one that open() lists, since the search result is used without a check. The
    // list is empty before open() has run, and the returned reference lasts until open() fills the
    // list anew.
    const PosMenu &menu(const QString &id) const
    {
        return *std::find_if(_menu.cbegin(), _menu.cend(), [&](const PosMenu &m) { return m.id == id; });
    }

    // The restaurant with its menu (loaded into the menu cache) and one open
    // order with no lines yet.
    void open(qint64 waitLockTime = 0, bool roundUp = false)
    {
        // The lock wait stays 0 in tests that are not about the edit lock, while those that are
        // pass 5. The round-up is off unless a test asks for it.
        _f.storeRestaurant([&](PosRestaurant &restaurant) {
            restaurant.waitLockTime = waitLockTime;
            restaurant.multicomponentRoundUp = roundUp;
        });

        _menu = {entry(u"m1"_s, u"Coffee"_s, 2.5), entry(u"w1"_s, u"Prawns"_s, 12.0),
            entry(u"o1"_s, u"Cheese"_s, 0.5), entry(u"o2"_s, u"Bacon"_s, 1.25),
            entry(u"ow"_s, u"Truffle"_s, 12.5), entry(u"oc"_s, u"Sauce"_s, 0.8),
            entry(u"ox"_s, u"Bread"_s, 2.0), entry(u"oz"_s, u"Napkin"_s, 0),
            entry(u"c1"_s, u"Market fish"_s, 0), entry(u"p1"_s, u"Lunch menu"_s, 12.0),
            entry(u"k1"_s, u"Soup"_s, 8.0), entry(u"k2"_s, u"Steak"_s, 9.0), entry(u"k3"_s, u"Salad"_s, 9.0),
            entry(u"pz"_s, u"Pizza"_s, 0), entry(u"v1"_s, u"Small"_s, 7.0), entry(u"v2"_s, u"Large"_s, 9.9),
            entry(u"hw"_s, u"Ham"_s, 0), entry(u"hs"_s, u"Serrano"_s, 3.0),
            entry(u"hi"_s, u"Iberico"_s, 8.0)};
        // The flags are set here, before the insert, so that the stored row and the entry in
        // `_menu` agree. Prawns, truffle and ham are sold by weight; the sauce and the market fish
        // take an entered price.
        for (PosMenu &m : _menu) {
            m.isWeight = m.id == u"w1"_s || m.id == u"ow"_s || m.id == u"hw"_s;
            // A sales tax in place of the value-added tax lets the variant test see the tax amount
            // change together with the choice: 10 percent of 40.00 is 4.00.
            if (m.id == u"hi"_s)
                m.taxData = {tax(2, TaxType::sales, 10)};
            m.isCustomPrice = m.id == u"oc"_s || m.id == u"c1"_s;
            // A rate that differs from the other variant's shows whether choosing this one also
            // takes over its tax data, and not just its name and price.
            if (m.id == u"v2"_s)
                m.taxData.first().percent = 21;
            runTask(DB::insert(u"pos_menu"_s, m.toJsonDB()));
        }
        // The provider is created after the menu rows are stored, so that its load finds them. The
        // wait below keeps a test from starting before the menu is there.
        _restaurant = std::make_unique<RestaurantProvider>(*_clock);
        _restaurant->setSession(session());
        QTRY_COMPARE(_restaurant->propertyState(RestaurantProvider::Property::menu), PropertyState::done);

        _orderId = _f.storeOrder();
        _f.openEngine();
        QVERIFY(_engine->order());
    }

    void reload() { _f.reload(); }

    // A stored product line; reload() brings it into the engine.
    PosOrderItem storeLine(
        const QString &menuId, qint64 quantity, const std::function<void(PosOrderItem &)> &tweak = {})
    {
        PosOrderItem line = menu(menuId).generateItem();
        line.restaurantId = kLinesRestaurant;
        line.localId = newTimeUuid();
        line.orderId = _orderId;
        line.quantity = quantity;
        // The tweak runs after the usual fields are set and before the parts and taxes are worked
        // out, so a changed quantity, weight or price enters both. A tweak that replaces the whole
        // line with a newly generated one loses those fields and must set restaurant, local id,
        // order and quantity again.
        if (tweak)
            tweak(line);
        line.prepareQtyParts();
        line.calculateTax();
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        return line;
    }

    // `quantity` is the total over all units of the parent, not the number per unit: 6 cheeses on
    // 3 burgers are 2 for each.
    PosOrderItem storeOption(const PosOrderItem &parent, const QString &menuId, qint64 quantity)
    {
        PosOrderItem option = menu(menuId).generateItem();
        option.restaurantId = kLinesRestaurant;
        option.localId = newTimeUuid();
        option.localParentId = parent.localId;
        // An option of a multi-component product carries the component id of its line, so it stays
        // with the same product.
        option.componentId = parent.componentId;
        option.orderId = _orderId;
        option.quantity = quantity;
        // The parent's quantity is passed so that the option is divided over the parent's units. A
        // test below expects 3 parts of 1 each for 3 extras on 3 units.
        option.prepareQtyParts(parent.quantity);
        option.calculateTax();
        runTask(DB::insert(u"pos_order_item"_s, option.toJsonDB()));
        return option;
    }

    // A lunch menu of two components at the given prices.
    QList<PosOrderItem> storeMulti(const QString &first, double firstPrice, const QString &second,
        double secondPrice, qint64 quantity = 1)
    {
        // The shared component id is what makes the two lines one product. Both are lines of the
        // lunch menu `p1` and differ in the sub-product they were generated with.
        const QString component = newTimeUuid();
        QList<PosOrderItem> lines;
        for (const auto &part : {std::pair {first, firstPrice}, std::pair {second, secondPrice}}) {
            const QString &sub = part.first;
            const double price = part.second;
            lines.append(storeLine(u"p1"_s, quantity, [&](PosOrderItem &l) {
                l = menu(u"p1"_s).generateItem(&menu(sub));
                l.restaurantId = kLinesRestaurant;
                l.localId = newTimeUuid();
                l.orderId = _orderId;
                l.quantity = quantity;
                l.componentId = component;
                // The price is set after generating, so a test can store a component at a price
                // that differs from the menu's, such as 7.5 for a steak listed at 9.
                l.price = price;
            }));
        }
        return lines;
    }

    // The lines a test holds are copies from before the change. This looks up the present one by
    // item id. The reference points into the engine's own list, so fetch it again after another
    // change.
    const PosOrderItem &inEngine(const PosOrderItem &line) const
    {
        const ItemId id = line.getItemId();
        for (const PosOrderItem &l : _engine->items()) {
            if (l.getItemId() == id)
                return l;
        }
        // There is no line to return a reference to, so the run ends here instead of continuing
        // with an invalid one.
        qFatal("line not in the engine");
    }

    QStringList reloadedState() { return _f.reloadedState(); }

    void verifyMemoryMatchesTheDatabase()
    {
        const QStringList memory = stateOf(*_engine);
        const QStringList stored = reloadedState();
        // Prints the entries that differ before the comparison fails, with both versions side by
        // side. Past the end of the shorter list value() gives an empty string, so an extra entry
        // on either side is shown as well.
        for (qsizetype i = 0; i < std::max(memory.size(), stored.size()); ++i) {
            if (memory.value(i) != stored.value(i))
                qWarning("memory: %s\nstored: %s", qPrintable(memory.value(i)), qPrintable(stored.value(i)));
        }
        QCOMPARE(memory, stored);
    }

    // A change sets this to 0, which marks the order for upload. The fixture's order starts at
    // 1700000000000, so that value still being there proves that nothing was marked.
    qint64 storedSyncDate()
    {
        return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}}))
            .first()
            .value(u"sync_date"_s)
            .toLongLong();
    }

    // Writes of that kind on pos_order_item fail from here on, as on a full disk.
    static void failLineWrites(const QString &what = u"INSERT"_s)
    {
        // The trigger is temporary, so it belongs to the connection and goes away with it instead
        // of staying in the schema. `what` becomes part of the statement: "INSERT" stops new
        // lines, while "UPDATE OF price" lets inserts through and stops price changes only.
        const DbHandle db = runTask(DB::getDb());
        runTask(db.run([what](DbConnection &c) {
            c.exec(u"CREATE TEMP TRIGGER refuse_lines BEFORE "_s + what
                + u" ON pos_order_item BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
        }));
    }

private slots:
    void init() { _f.start(); }

    void cleanup()
    {
        // Loads still under way are finished first, since they may use the engine or the provider.
        // Both were built on the fixture's clock, so they are destroyed before the fixture is
        // stopped.
        drainLoads();
        _engine.reset();
        _restaurant.reset();
        _f.stop();
    }

    // --- lowering and removing ----------------------------------------------------

    void loweringKeepsOptionsPerUnit()
    {
        // Six cheeses on three burgers are two per unit. With one burger less, the option drops by
        // two to 4 and has two parts, one for each burger left.
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 3);
        const PosOrderItem cheese = storeOption(burger, u"o1"_s, 6);
        reload();

        QCOMPARE(runTask(_engine->clcMinus(burger)), 2);
        QCOMPARE(inEngine(burger).quantity, 2);
        QCOMPARE(_engine->getItemOptions(burger).first().quantity, 4);
        QCOMPARE(_engine->getItemOptions(burger).first().parts.size(), 2);
        QCOMPARE(lineRow(cheese.localId).value(u"quantity"_s).toLongLong(), 4);
        QCOMPARE(storedSyncDate(), 0);
        verifyMemoryMatchesTheDatabase();
    }

    void theLastUnitTakesTheWholeProduct_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::newRow("a product with an option") << false;
        QTest::newRow("a multi-component product") << true;
    }

    // For the multi-component product the minus is given the second component, and the first has
    // to go as well. Options and component members must vanish too, or memory would keep entries
    // for lines that no longer exist. Only the separate two-unit coffee stays.
    void theLastUnitTakesTheWholeProduct()
    {
        QFETCH(bool, multi);
        open();
        const PosOrderItem kept = storeLine(u"m1"_s, 2);
        QList<PosOrderItem> product
            = multi ? storeMulti(u"k1"_s, 8, u"k2"_s, 9) : QList<PosOrderItem> {storeLine(u"m1"_s, 1)};
        storeOption(product.last(), u"o1"_s, 1);
        reload();

        QCOMPARE(runTask(_engine->clcMinus(product.last())), 0);
        QCOMPARE(_engine->items().size(), 1);
        QCOMPARE(_engine->items().first().localId, kept.localId);
        QVERIFY(_engine->members().empty());
        for (const PosOrderItem &line : product)
            QVERIFY(_engine->getItemOptions(line).isEmpty());
        QCOMPARE(lineRows().size(), 1);
        verifyMemoryMatchesTheDatabase();
    }

    // On a product line a minus takes one unit, but on an option it takes the whole line: the
    // cheese goes at once although it stands at 4. Dismissing the bacon does the same, and the two
    // burgers keep their quantity.
    void anOptionLineGoesWhateverItsQuantity()
    {
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 2);
        const PosOrderItem cheese = storeOption(burger, u"o1"_s, 4);
        const PosOrderItem bacon = storeOption(burger, u"o2"_s, 2);
        reload();

        QCOMPARE(runTask(_engine->clcMinus(cheese)), 0);
        QCOMPARE(inEngine(burger).quantity, 2);
        QCOMPARE(_engine->getItemOptions(burger).size(), 1);
        QVERIFY(lineRow(cheese.localId).isEmpty());
        runTask(_engine->clcDismiss(bacon));
        QVERIFY(_engine->getItemOptions(burger).isEmpty());
        QCOMPARE(lineRows().size(), 1);
        verifyMemoryMatchesTheDatabase();

        // A line that is no longer there changes nothing.
        const qint64 before = storedSyncDate();
        QCOMPARE(runTask(_engine->clcMinus(cheese)), 0);
        QCOMPARE(storedSyncDate(), before);
    }

    // One component is named, and both must go with the options of each. Three units are stored to
    // show that dismissing does not count down like a minus.
    void dismissingTakesEveryComponent()
    {
        open();
        const QList<PosOrderItem> lunch = storeMulti(u"k1"_s, 8, u"k2"_s, 9, 3);
        storeOption(lunch.first(), u"ox"_s, 3);
        storeOption(lunch.last(), u"o2"_s, 6);
        reload();

        runTask(_engine->clcDismiss(lunch.last()));
        QVERIFY(_engine->items().isEmpty());
        QVERIFY(_engine->members().empty());
        QVERIFY(lineRows().isEmpty());
        verifyMemoryMatchesTheDatabase();
    }

    void theMenuGridsMinus_data()
    {
        // The lists describe stored lines of the same product, in their order. `result` is the
        // quantity left on the line that was touched: an open line of 2 beside a printed one gives
        // 1 and leaves 1 and 1. Paid lines give 0 because no line may be touched.
        QTest::addColumn<QList<int>>("quantities");
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("the open line first, even its last unit")
            << QList<int> {2, 1} << QStringList {u"printed"_s, u""_s} << 0 << QList<int> {2};
        QTest::newRow("an open line of two")
            << QList<int> {1, 2} << QStringList {u"printed"_s, u""_s} << 1 << QList<int> {1, 1};
        QTest::newRow("only a printed line goes whole")
            << QList<int> {3} << QStringList {u"printed"_s} << 0 << QList<int> {};
        QTest::newRow("a line sent to the kitchen goes whole")
            << QList<int> {2} << QStringList {u"sent"_s} << 0 << QList<int> {};
        QTest::newRow("paid lines stay") << QList<int> {2} << QStringList {u"paid"_s} << 0 << QList<int> {2};
    }

    void theMenuGridsMinus()
    {
        QFETCH(QList<int>, quantities);
        QFETCH(QStringList, marks);
        QFETCH(int, result);
        QFETCH(QList<int>, after);
        open();
        // A mark of "sent" sets the queued-for-print flag and "printed" sets the print flag.
        // Either one makes the line go whole, while an unmarked line counts as open.
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            storeLine(u"m1"_s, quantities.at(i), [&](PosOrderItem &l) {
                l.printed = marks.at(i) == u"printed"_s;
                l.sentToPrint = marks.at(i) == u"sent"_s;
                if (marks.at(i) == u"paid"_s)
                    l.status = OrderItemStatus::paid;
            });
        }
        reload();

        QCOMPARE(runTask(_engine->removeMenuItem(menu(u"m1"_s))), result);
        QList<int> left;
        for (const PosOrderItem &l : _engine->items())
            left.append(int(l.quantity));
        QCOMPARE(left, after);
        verifyMemoryMatchesTheDatabase();
    }

    // --- giving a split-off line back ---------------------------------------------

    void mergingASplitOffLine_data()
    {
        // `kept` is the quantity of the grown line, or -1 where the lines must not be merged.
        // `optionAfter` is the cheese count on the other line afterwards. Equal lines give 2 + 1 =
        // 3 coffees with 2 + 1 = 3 cheeses. With two cheeses per coffee the other line has 4, does
        // not match one per coffee, and stays at 4.
        QTest::addColumn<bool>("otherPrinted");
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<int>("optionPerUnit");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("optionAfter");
        // The split-off line: one coffee with one cheese; the other line:
        // two coffees with `optionPerUnit` cheeses each.
        QTest::newRow("into an equal line") << false << false << 1 << 3 << 3;
        QTest::newRow("the other line printed") << true << false << 1 << -1 << 2;
        QTest::newRow("other options per unit") << false << false << 2 << -1 << 4;
        QTest::newRow("a weighed line") << false << true << 1 << -1 << 2;
    }

    void mergingASplitOffLine()
    {
        QFETCH(bool, otherPrinted);
        QFETCH(bool, weighed);
        QFETCH(int, optionPerUnit);
        QFETCH(int, kept);
        QFETCH(int, optionAfter);
        open();
        const PosOrderItem y = storeLine(u"m1"_s, 2, [&](PosOrderItem &l) { l.printed = otherPrinted; });
        storeOption(y, u"o1"_s, 2 * optionPerUnit);
        const PosOrderItem x = storeLine(u"m1"_s, 1, [&](PosOrderItem &l) { l.weight = weighed ? 250 : 0; });
        storeOption(x, u"o1"_s, 1);
        reload();

        // mergeItem() works on the lists it is given and collects its writes in the batch. Copies
        // are passed, so the engine's own memory and the database stay as they are until the test
        // runs the batch.
        QList<PosOrderItem> list = _engine->items();
        MemberMap members = _engine->members();
        OptionMap options = _engine->options();
        OrderBatch batch;
        // The index names the split-off line, stored second. The result is the index of the line
        // that took its units, here 0, or -1 when no line matches.
        const qsizetype grown = _engine->mergeItem(1, list, members, options, batch);
        QCOMPARE(grown, kept < 0 ? -1 : 0);
        QCOMPARE(OrderProvider::itemOptions(list.first(), options).first().quantity, optionAfter);
        if (grown < 0) {
            // A merge that does not happen must not leave half of its writes behind, since the
            // caller would run them with the rest of its batch.
            QVERIFY(batch.isEmpty());
            return;
        }
        QCOMPARE(list.at(0).quantity, kept);
        // The merged line stays in the list with quantity 0, so the indexes of the other lines do
        // not shift. Its row, on the other hand, is deleted by the batch.
        QCOMPARE(list.at(1).quantity, 0);
        QVERIFY(OrderProvider::itemOptions(x, options).isEmpty());
        const DbHandle db = runTask(DB::getDb());
        runTask(db.transaction([&batch](DbConnection &c) { batch.run(c); }));
        // Four rows were stored, two lines with one option each. The kept coffee and its cheese
        // are left.
        QCOMPARE(lineRows().size(), 2);
        QCOMPARE(lineRow(y.localId).value(u"quantity"_s).toLongLong(), 3);
        QVERIFY(lineRow(x.localId).isEmpty());
        QCOMPARE(OrderProvider::itemOptions(list.first(), options).first().parts.size(), 3);
    }

    void mergingMultiComponentProducts()
    {
        open();
        const QList<PosOrderItem> y = storeMulti(u"k1"_s, 8, u"k2"_s, 9, 2);
        storeOption(y.last(), u"o2"_s, 2);
        const QList<PosOrderItem> x = storeMulti(u"k1"_s, 8, u"k2"_s, 9, 1);
        storeOption(x.last(), u"o2"_s, 1);
        reload();

        QList<PosOrderItem> list = _engine->items();
        MemberMap members = _engine->members();
        OptionMap options = _engine->options();
        OrderBatch batch;
        // Indexes 0 and 1 are the components of the product stored first, 2 and 3 those of the
        // split-off one. Naming the first component of the pair is enough to move both.
        QCOMPARE(_engine->mergeItem(2, list, members, options, batch), 0);
        QCOMPARE(members.size(), 1u);
        QCOMPARE(members.at(y.first().componentId).size(), 2);
        for (const PosOrderItem &m : members.at(y.first().componentId))
            QCOMPARE(m.quantity, 3);
        QCOMPARE(list.at(2).quantity, 0);
        QCOMPARE(list.at(3).quantity, 0);
        QCOMPARE(OrderProvider::itemOptions(y.last(), options).first().quantity, 3);
        const DbHandle db = runTask(DB::getDb());
        runTask(db.transaction([&batch](DbConnection &c) { batch.run(c); }));
        // Left over are the two kept components and the one bacon line, which grew from 2 to 3.
        QCOMPARE(lineRows().size(), 3);
    }

    void mergingGrowsEveryOptionOfTheKeptLine()
    {
        open();
        // The same extra stands on the line twice, with 1 and 2 per unit. Each row has to grow by
        // its own share, 2 + 1 = 3 and 4 + 2 = 6. Matching by menu id alone could add both shares
        // to the same row.
        const PosOrderItem y = storeLine(u"m1"_s, 2);
        const PosOrderItem first = storeOption(y, u"o1"_s, 2);
        const PosOrderItem second = storeOption(y, u"o1"_s, 4);
        const PosOrderItem x = storeLine(u"m1"_s, 1);
        storeOption(x, u"o1"_s, 1);
        storeOption(x, u"o1"_s, 2);
        reload();

        QList<PosOrderItem> list = _engine->items();
        MemberMap members = _engine->members();
        OptionMap options = _engine->options();
        OrderBatch batch;
        QCOMPARE(_engine->mergeItem(1, list, members, options, batch), 0);
        const DbHandle db = runTask(DB::getDb());
        runTask(db.transaction([&batch](DbConnection &c) { batch.run(c); }));
        QCOMPARE(lineRow(first.localId).value(u"quantity"_s).toLongLong(), 3);
        QCOMPARE(lineRow(second.localId).value(u"quantity"_s).toLongLong(), 6);
        QCOMPARE(lineRows().size(), 3);
    }

    // A line's quantity written twice in one change is written once, and a
    // new part's promotion and links are written with the part, when nothing
    // in between can tell (no statement reads the table, no row of the same
    // key is inserted, no other key or whole-row write may find the row); the
    // stored rows are those of every step run on its own: the same lines, the
    // same columns, and what a statement in between reads is what was
    // written before it.
    void aLineWrittenTwiceInOneChange_data()
    {
        // Each step adds its statements to a batch. `written` lists the quantities that updates of
        // the line table leave behind when all steps share one batch, so folded writes show up as
        // a shorter list.
        QTest::addColumn<QList<BatchStep>>("steps");
        QTest::addColumn<QList<qint64>>("written"); // the quantities written, in order
        QTest::addColumn<QList<qint64>>("seen"); // by the statement in between
        // The promotion and the discount are derived from the units, so most cuts differ in more
        // than the quantity: 9 units give promotion 0 and discount 4.5, 8 units give 2 and 4.0. A
        // folded write that kept columns of the earlier cut would thus leave different rows.
        const auto cut = [](qint64 units, bool other = false) -> BatchStep {
            return [=](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &y) {
                PosOrderItem l = other ? y : x;
                l.quantity = units;
                l.promoId = units % 3;
                l.discountPromo = 0.5 * double(units);
                l.prepareQtyParts();
                l.calculateTax();
                order_rows::quantityUpdate(b, l);
            };
        };
        const BatchStep newLine = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            PosOrderItem n = x;
            n.localId = u"d3c0ffee-9a1b-11ee-b9d1-0242ac120002"_s; // the same in both runs
            n.quantity = 7;
            n.prepareQtyParts();
            b.insert(order_rows::kLineTable, n.toJsonDB());
        };
        // Writes to another table and does not read the line table, so cuts before and after it
        // may still become one write.
        const BatchStep mark = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            b.execute(
                u"INSERT OR REPLACE INTO pos_params (name, restaurant_id, type, value) VALUES (?, ?, 0, ?)"_s,
                {u"mark:"_s + x.localId, x.restaurantId, u"x"_s});
        };
        // Copies the line's present quantity into a side table. A write waiting to be folded has
        // to go out before this statement, or it would read a quantity that is too old.
        const BatchStep read = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            b.execute(u"INSERT INTO temp.seen SELECT quantity FROM pos_order_item WHERE local_id = ?"_s,
                {x.localId});
        };
        // Writes the same line through a statement for other columns, so it cannot replace a cut
        // and a cut cannot replace it. All three writes must stay, in their order.
        const BatchStep plain = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            PosOrderItem l = x;
            l.quantity = 4;
            l.prepareQtyParts();
            order_rows::plainQuantityUpdate(b, l);
        };
        // With a negative promotion id the step inserts the new part; otherwise it gives that part
        // its promotion and link. Both use the same fixed local id, which is how the later step
        // refers to the earlier one.
        const auto part = [](qint64 promoId, const QString &restaurant = {}) -> BatchStep {
            return [=](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
                PosOrderItem n = x;
                n.localId = u"5eed0001-9a1b-11ee-b9d1-0242ac120002"_s; // the same in both runs
                n.quantity = 7;
                n.prepareQtyParts();
                if (promoId < 0) {
                    // The insert also names the key column of the part, under which later updates
                    // of the same part can be matched to it.
                    b.insertNew(order_rows::kLineTable, n.toJsonDB(), n.getItemIdName());
                    return;
                }
                // The local id stays the same and only the restaurant differs. Such an update
                // finds no stored row, so its values must not be folded into the part's insert.
                if (!restaurant.isEmpty())
                    n.restaurantId = restaurant;
                n.promoId = promoId;
                n.discountPromo = 3.5;
                n.promoRelated = {PosPromoRelated {{}, promoId, 0, x.localId}};
                promo_rows::promoUpdate(b, n);
                promo_rows::relatedUpdate(b, n);
            };
        };
        // Touches only the promotion of a line. After a cut to 9 one written 9 is expected: the
        // cut and the promotion reach the row in a single update.
        const BatchStep promo = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            PosOrderItem l = x;
            l.promoId = 4;
            l.discountPromo = 1.25;
            promo_rows::promoUpdate(b, l);
        };
        // Inserts a second row with the line's own local id. From then on an update by that key
        // reaches two rows, which is why the row using it expects 3 twice. Folding the later cut
        // into the first would miss the new row.
        const BatchStep sameKey = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            PosOrderItem n = x;
            n.quantity = 11;
            n.prepareQtyParts();
            b.insert(order_rows::kLineTable, n.toJsonDB());
        };
        // Neither stored line was given a server id, so they share the same one and this update
        // reaches both: 5 is written twice.
        const BatchStep byServerId = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            PosOrderItem l = x;
            l.localId.clear(); // the server's id finds it, and every line of the same id
            l.quantity = 5;
            l.prepareQtyParts();
            order_rows::quantityUpdate(b, l);
        };
        const BatchStep wholeRow = [](OrderBatch &b, const PosOrderItem &x, const PosOrderItem &) {
            PosOrderItem l = x;
            l.quantity = 6;
            l.prepareQtyParts();
            b.update(order_rows::kLineTable, u"local_id"_s, x.localId, l.toJsonDB());
        };
        using Q = QList<qint64>;
        QTest::newRow("cut twice") << QList<BatchStep> {cut(9), cut(3)} << Q {3} << Q {};
        QTest::newRow("a new line and its marks between")
            << QList<BatchStep> {cut(9), newLine, mark, cut(3), newLine, mark, cut(2)} << Q {2} << Q {};
        QTest::newRow("the line read between")
            << QList<BatchStep> {cut(9), read, cut(3)} << Q {9, 3} << Q {9};
        // The write of the first line keeps its place in the batch and takes the later quantity,
        // so 3 comes before the other line's 5.
        QTest::newRow("another line between")
            << QList<BatchStep> {cut(9), cut(5, true), cut(3)} << Q {3, 5} << Q {};
        QTest::newRow("other columns between")
            << QList<BatchStep> {cut(9), plain, cut(3)} << Q {9, 4, 3} << Q {};
        QTest::newRow("two lines, each cut twice")
            << QList<BatchStep> {cut(9), cut(8), cut(5, true), cut(6, true)} << Q {8, 6} << Q {};
        QTest::newRow("cut, then given a promotion") << QList<BatchStep> {cut(9), promo} << Q {9} << Q {};
        // The list of writes is empty because the promotion and the link go in with the insert,
        // and the trigger counts updates only.
        QTest::newRow("a new part, its promotion and its link")
            << QList<BatchStep> {part(-1), mark, part(5)} << Q {} << Q {};
        QTest::newRow("a new part and an update of another restaurant")
            << QList<BatchStep> {part(-1), part(5, u"elsewhere"_s), part(5)} << Q {7} << Q {};
        // The read asks for the stored line and sees its 12, not the part. It still reads the
        // table, so the part has to be inserted before it and the promotion follows as an update
        // of its own, which records the part's quantity 7.
        QTest::newRow("a new part read before its promotion")
            << QList<BatchStep> {part(-1), read, part(5)} << Q {7} << Q {12};
        QTest::newRow("a row of the line's key inserted between")
            << QList<BatchStep> {cut(9), sameKey, cut(3)} << Q {9, 3, 3} << Q {};
        QTest::newRow("the lines of its server id written between")
            << QList<BatchStep> {cut(9), byServerId, cut(3)} << Q {9, 5, 5, 3} << Q {};
        QTest::newRow("the whole row written between")
            << QList<BatchStep> {cut(9), wholeRow, cut(3)} << Q {9, 6, 3} << Q {};
    }

    void aLineWrittenTwiceInOneChange()
    {
        QFETCH(QList<BatchStep>, steps);
        QFETCH(QList<qint64>, written);
        QFETCH(QList<qint64>, seen);
        open();
        const PosOrderItem x = storeLine(u"m1"_s, 12);
        const PosOrderItem y = storeLine(u"m1"_s, 10);
        const DbHandle db = runTask(DB::getDb());
        // The trigger notes the new quantity for each line row an update touches, in the order of
        // the writes. Tables and trigger are temporary and are created outside the transactions
        // below, so they outlast each rollback.
        runTask(db.run([](DbConnection &c) {
            c.exec(u"CREATE TEMP TABLE written (quantity INTEGER)"_s);
            c.exec(u"CREATE TEMP TABLE seen (quantity INTEGER)"_s);
            c.exec(u"CREATE TEMP TRIGGER count_writes AFTER UPDATE ON pos_order_item "
                   "BEGIN INSERT INTO written VALUES (new.quantity); END"_s);
        }));
        struct Stored
        {
            QList<Row> lines;
            QList<Row> params;
            QList<qint64> written;
            QList<qint64> seen;
        };
        // The steps as one batch, or each as a batch of its own; what they
        // store is read and then taken back.
        const auto run = [&](bool together) {
            Stored out;
            struct TakenBack
            {
            };
            try {
                runTask(db.transaction([&](DbConnection &c) {
                    if (together) {
                        OrderBatch batch;
                        for (const BatchStep &step : steps)
                            step(batch, x, y);
                        batch.run(c);
                    } else {
                        for (const BatchStep &step : steps) {
                            // A batch with one step has no other step to fold with, so this run
                            // gives the rows that the folded one has to match.
                            OrderBatch alone;
                            step(alone, x, y);
                            alone.run(c);
                        }
                    }
                    const auto numbers = [&c](const QString &table) {
                        QList<qint64> n;
                        for (const Row &row :
                            c.rawQuery({}, u"SELECT quantity FROM temp."_s + table + u" ORDER BY rowid"_s))
                            n.append(row.value(u"quantity"_s).toLongLong());
                        return n;
                    };
                    // Everything is read inside the transaction, because the rollback also empties
                    // the side tables. `out` is a plain local and keeps its values.
                    out.written = numbers(u"written"_s);
                    out.seen = numbers(u"seen"_s);
                    out.lines = c.rawQuery({}, u"SELECT * FROM pos_order_item ORDER BY rowid"_s);
                    out.params = c.rawQuery({}, u"SELECT * FROM pos_params ORDER BY rowid"_s);
                    // Leaving by an exception makes the transaction roll back, so the second run
                    // starts from the same rows as the first. The type is local to this lambda, so
                    // the catch below cannot swallow a real failure.
                    throw TakenBack {};
                }));
            } catch (const TakenBack &) { }
            return out;
        };
        const Stored apart = run(false);
        const Stored together = run(true);
        QCOMPARE(together.written, written);
        QCOMPARE(together.seen, seen);
        QCOMPARE(apart.seen, seen);
        // The number of updates may differ between the two runs, so `apart.written` is not
        // compared. The stored lines, the parameters and what the statements in between saw have
        // to be the same.
        QCOMPARE(together.lines, apart.lines);
        QCOMPARE(together.params, apart.params);
        // Nothing was left behind by the runs taken back.
        QCOMPARE(lineRows().size(), 2);
        QCOMPARE(lineRow(x.localId).value(u"quantity"_s).toLongLong(), 12);
    }

    // --- extras and variants ---------------------------------------------------------

    void countingAnExtraUpAndDown()
    {
        // One plus adds one extra for each unit of the product: 2 and then 4 on two burgers, on
        // the same option line. The minus goes back in the same steps and deletes the row at 0. A
        // further minus finds nothing and returns false.
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 2);
        reload();

        QVERIFY(runTask(_engine->clcPlusExtra(burger, menu(u"o1"_s))));
        QCOMPARE(_engine->getItemOptions(burger).first().quantity, 2);
        QCOMPARE(_engine->getItemOptions(burger).first().localParentId, burger.localId);
        verifyMemoryMatchesTheDatabase();
        QVERIFY(runTask(_engine->clcPlusExtra(burger, menu(u"o1"_s))));
        QCOMPARE(_engine->getItemOptions(burger).size(), 1);
        QCOMPARE(_engine->getItemOptions(burger).first().quantity, 4);
        verifyMemoryMatchesTheDatabase();

        QVERIFY(runTask(_engine->clcMinusExtra(burger, menu(u"o1"_s))));
        QCOMPARE(_engine->getItemOptions(burger).first().quantity, 2);
        QVERIFY(runTask(_engine->clcMinusExtra(burger, menu(u"o1"_s))));
        QVERIFY(_engine->getItemOptions(burger).isEmpty());
        QCOMPARE(lineRows().size(), 1);
        QVERIFY(!runTask(_engine->clcMinusExtra(burger, menu(u"o1"_s))));
        verifyMemoryMatchesTheDatabase();
    }

    void anExtraOnALineWithoutUnitsIsRefused_data()
    {
        QTest::addColumn<Change>("change");
        // menu() has to be called inside the function and not while the table is built: the menu
        // is filled by open(), which the test calls after its data function has run.
        QTest::newRow("plus") << Change([this](OrderProvider &e) {
            QVERIFY(!runTask(e.clcPlusExtra(e.items().first(), menu(u"o1"_s))));
        });
        QTest::newRow("minus") << Change([this](OrderProvider &e) {
            QVERIFY(!runTask(e.clcMinusExtra(e.items().first(), menu(u"o1"_s))));
        });
        QTest::newRow("replace") << Change([this](OrderProvider &e) {
            QVERIFY(!runTask(e.clcReplaceExtra(e.items().first(), menu(u"o1"_s), menu(u"o2"_s))));
        });
    }

    // A line the server sent without its quantity holds no unit to count
    // its extras by.
    void anExtraOnALineWithoutUnitsIsRefused()
    {
        QFETCH(Change, change);
        open();
        // The product is stored with 0 units but with an extra on it, so plus, minus and replace
        // would each have something to act on. All three must return false and leave both rows
        // alone.
        const PosOrderItem burger = storeLine(u"m1"_s, 0);
        storeOption(burger, u"o1"_s, 1);
        reload();
        const QList<Row> before = lineRows();
        change(*_engine);
        QCOMPARE(lineRows(), before);
        verifyMemoryMatchesTheDatabase();
    }

    void aNewExtraCountsPerUnitOfTheProduct()
    {
        // Three burgers get three bacon at the first plus, in three parts of one each, so that
        // each burger can later be split off with its own extra.
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 3);
        reload();
        QVERIFY(runTask(_engine->clcPlusExtra(burger, menu(u"o2"_s))));
        const PosOrderItem bacon = _engine->getItemOptions(burger).first();
        QCOMPARE(bacon.quantity, 3);
        QCOMPARE(bacon.parts.size(), 3);
        QCOMPARE(bacon.parts.first().quantity, 1);
    }

    void pricesOfExtras_data()
    {
        // Weighed products are priced per 100, so 250 of the truffle cost 12.50 × 2.5 = 31.25. An
        // entered price counts only for a custom-priced extra: the bacon stays at its 1.25
        // although 5.00 is entered.
        QTest::addColumn<QString>("extra");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("price");
        QTest::newRow("weighed") << u"ow"_s << qint64(250) << 0.0 << 31.25;
        QTest::newRow("custom priced") << u"oc"_s << qint64(0) << 1.35 << 1.35;
        QTest::newRow("menu priced, whatever is entered") << u"o2"_s << qint64(0) << 5.0 << 1.25;
    }

    void pricesOfExtras()
    {
        QFETCH(QString, extra);
        QFETCH(qint64, weight);
        QFETCH(double, entered);
        QFETCH(double, price);
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 2);
        reload();
        QVERIFY(runTask(_engine->clcPlusExtra(burger, menu(extra), weight, entered)));
        const PosOrderItem option = _engine->getItemOptions(burger).first();
        QCOMPARE(option.price, price);
        QCOMPARE(option.quantity, 2);
        QCOMPARE(option.weight, weight);
        verifyMemoryMatchesTheDatabase();
    }

    // A second plus on a weighed extra does not count up. It replaces the weight, so the price
    // becomes 12.50 × 3 = 37.50, and the quantity stays at one for each of the two burgers.
    void aWeighedExtraIsWeighedAgain()
    {
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 2);
        reload();
        QVERIFY(runTask(_engine->clcPlusExtra(burger, menu(u"ow"_s), 250)));
        QVERIFY(runTask(_engine->clcPlusExtra(burger, menu(u"ow"_s), 300)));
        const QList<PosOrderItem> options = _engine->getItemOptions(burger);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.first().quantity, 2);
        QCOMPARE(options.first().weight, 300);
        QCOMPARE(options.first().price, 37.5);
        verifyMemoryMatchesTheDatabase();
        // Its count is one per unit, so one minus removes it.
        QVERIFY(runTask(_engine->clcMinusExtra(burger, menu(u"ow"_s))));
        QVERIFY(_engine->getItemOptions(burger).isEmpty());
    }

    void anExtraBelowOnePerUnitGoesAtTheMinus()
    {
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 2);
        // One cheese on two burgers is less than one per unit. Taking off a full step of two would
        // end below zero, so the line is removed instead.
        const PosOrderItem cheese = storeOption(burger, u"o1"_s, 1);
        reload();
        QVERIFY(runTask(_engine->clcMinusExtra(burger, menu(u"o1"_s))));
        QVERIFY(_engine->getItemOptions(burger).isEmpty());
        QVERIFY(lineRow(cheese.localId).isEmpty());
        verifyMemoryMatchesTheDatabase();
    }

    void replacingTheSingleChoice()
    {
        open();
        const PosOrderItem burger = storeLine(u"m1"_s, 2);
        storeOption(burger, u"o1"_s, 2);
        reload();

        QVERIFY(runTask(_engine->clcReplaceExtra(burger, menu(u"o1"_s), menu(u"o2"_s))));
        QList<PosOrderItem> options = _engine->getItemOptions(burger);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.first().menuId, u"o2"_s);
        QCOMPARE(options.first().quantity, 2);
        verifyMemoryMatchesTheDatabase();

        // A failed write keeps the old choice, in memory and in the database:
        // the line never ends up with neither.
        failLineWrites();
        QVERIFY(!refusal([&] {
            runTask(_engine->clcReplaceExtra(burger, menu(u"o2"_s), menu(u"o1"_s)));
        }).isEmpty());
        options = _engine->getItemOptions(burger);
        QCOMPARE(options.size(), 1);
        QCOMPARE(options.first().menuId, u"o2"_s);
        QCOMPARE(lineRows().size(), 2);
        verifyMemoryMatchesTheDatabase();
    }

    void choosingAVariant()
    {
        open();
        const PosOrderItem pizza = storeLine(u"pz"_s, 2, [&](PosOrderItem &l) {
            l = menu(u"pz"_s).generateItem(&menu(u"v1"_s));
            l.restaurantId = kLinesRestaurant;
            l.localId = newTimeUuid();
            l.orderId = _orderId;
            l.quantity = 2;
        });
        const PosOrderItem cheese = storeOption(pizza, u"o1"_s, 2);
        reload();
        const qint64 syncDate = storedSyncDate();

        // The line already has this variant. Nothing changes, the call returns false, and the sync
        // date shows that the order was not marked for upload.
        QVERIFY(!runTask(_engine->clcSelectOption(pizza, menu(u"v1"_s), menu(u"pz"_s))));
        QCOMPARE(storedSyncDate(), syncDate);

        // The new name joins the product and the variant, while price, sub-product and tax come
        // from the variant. Quantity, local id and options must stay, as the option is tied to the
        // line by that local id.
        QVERIFY(runTask(_engine->clcSelectOption(pizza, menu(u"v2"_s), menu(u"pz"_s))));
        const PosOrderItem &changed = inEngine(pizza);
        QCOMPARE(changed.name, u"Pizza Large"_s);
        QCOMPARE(changed.price, 9.9);
        QCOMPARE(changed.menuSubId, u"v2"_s);
        QCOMPARE(changed.taxData.first().percent, 21.0);
        QCOMPARE(changed.quantity, 2);
        QCOMPARE(_engine->getItemOptions(pizza).size(), 1);
        const Row stored = lineRow(pizza.localId);
        QCOMPARE(stored.value(u"name"_s).toString(), u"Pizza Large"_s);
        QCOMPARE(stored.value(u"price"_s).toDouble(), 9.9);
        QVERIFY(!lineRow(cheese.localId).isEmpty());
        verifyMemoryMatchesTheDatabase();
    }

    void choosingAVariantOfAWeighedProduct_data()
    {
        // `weight` and `price` are what the line should have afterwards. A typed weight is taken
        // first, then the one stored on the line, whether or not the variant is marked as weighed.
        // With neither, the change is refused.
        QTest::addColumn<qint64>("storedWeight");
        QTest::addColumn<bool>("variantWeighed");
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("exclusiveTax");
        // Ham is weighed, 500 g of Serrano on the line; Iberico costs 8.00
        // per 100 g plus 10 % sales tax.
        QTest::newRow("the variant is not weighed itself")
            << qint64(500) << false << qint64(0) << qint64(500) << 40.0 << 4.0;
        QTest::newRow("a weighed variant, weight typed")
            << qint64(500) << true << qint64(300) << qint64(300) << 24.0 << 2.4;
        QTest::newRow("a weighed variant, no weight typed")
            << qint64(500) << true << qint64(0) << qint64(500) << 40.0 << 4.0;
        // A line stored without a weight (another till's, an old row) at
        // 15.00: it never becomes free. Refused (weight 0 below), its price
        // and taxes (-1: as stored) kept, until a weight is given.
        QTest::newRow("a line without weight, none typed")
            << qint64(0) << false << qint64(0) << qint64(0) << 15.0 << -1.0;
        QTest::newRow("a line without weight, a weighed variant, none typed")
            << qint64(0) << true << qint64(0) << qint64(0) << 15.0 << -1.0;
        QTest::newRow("a line without weight, weight typed")
            << qint64(0) << false << qint64(300) << qint64(300) << 24.0 << 2.4;
    }

    void choosingAVariantOfAWeighedProduct()
    {
        QFETCH(qint64, storedWeight);
        QFETCH(bool, variantWeighed);
        QFETCH(qint64, typed);
        QFETCH(qint64, weight);
        QFETCH(double, price);
        QFETCH(double, exclusiveTax);
        open();
        const PosOrderItem ham = storeLine(u"hw"_s, 1, [&](PosOrderItem &l) {
            // Generated with 500 of Serrano at 3.00 per 100, the line costs 15.00. The stored
            // weight is set afterwards, so a row with weight 0 still has that price.
            l = menu(u"hw"_s).generateItem(&menu(u"hs"_s), 500);
            l.restaurantId = kLinesRestaurant;
            l.localId = newTimeUuid();
            l.orderId = _orderId;
            l.quantity = 1;
            l.weight = storedWeight;
        });
        QCOMPARE(ham.price, 15.0);
        // A negative value in the table stands for the tax the line was stored with, which is
        // known only now that the line has been generated.
        if (exclusiveTax < 0)
            exclusiveTax = ham.exclusiveTax;
        reload();
        // A copy is changed, so the entry in `_menu` and the stored menu row keep their flag and
        // only this call sees the variant as weighed.
        PosMenu variant = menu(u"hi"_s);
        variant.isWeight = variantWeighed;

        // After the refusal the old variant has to be in place both in memory and in the row. The
        // checks below then run for both outcomes with the expected values of the table.
        if (weight == 0) {
            QCOMPARE(refusal([&] { runTask(_engine->clcSelectOption(ham, variant, menu(u"hw"_s), typed)); }),
                u"weight_invalid"_s);
            QCOMPARE(inEngine(ham).menuSubId, u"hs"_s);
            QCOMPARE(lineRow(ham.localId).value(u"menu_sub_id"_s).toString(), u"hs"_s);
        } else {
            QVERIFY(runTask(_engine->clcSelectOption(ham, variant, menu(u"hw"_s), typed)));
        }
        const PosOrderItem &changed = inEngine(ham);
        QCOMPARE(changed.price, price);
        QCOMPARE(changed.weight, weight);
        QCOMPARE(changed.exclusiveTax, exclusiveTax);
        const Row stored = lineRow(ham.localId);
        QCOMPARE(stored.value(u"price"_s).toDouble(), price);
        QCOMPARE(stored.value(u"weight"_s).toLongLong(), weight);
        QCOMPARE(stored.value(u"exclusive_tax"_s).toDouble(), exclusiveTax);
        // The subtotal equals the price alone: 40.0 and not 44.0 when the sales tax is 4.0.
        QCOMPARE(_engine->subtotal(), price);
        verifyMemoryMatchesTheDatabase();
    }

    // --- the round-up of multi-component products -------------------------------------

    void roundUp_data()
    {
        // In the first row the soup at 8 with the bread at 2 comes to 10 and beats the steak at 9,
        // so it keeps its 8 and the steak falls to 0. At 9 against 9 the earlier one keeps its
        // price. Where the second is at 0 already, the entered 7.5 must not be replaced by the
        // menu's 9.
        QTest::addColumn<bool>("roundUp");
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<double>("extraPrice");
        // The extra goes on the first component.
        QTest::newRow("the dearer menu value is crowned")
            << true << QStringList {u"k1"_s, u"k2"_s} << QList<double> {8, 9} << u"ox"_s
            << QList<double> {8, 0} << 2.0;
        QTest::newRow("a tie keeps the earlier component")
            << true << QStringList {u"k3"_s, u"k2"_s} << QList<double> {9, 9} << u"oz"_s
            << QList<double> {9, 0} << 0.0;
        QTest::newRow("nothing to change keeps an entered price")
            << true << QStringList {u"k2"_s, u"k1"_s} << QList<double> {7.5, 0} << u"oz"_s
            << QList<double> {7.5, 0} << 0.0;
        QTest::newRow("the rule off") << false << QStringList {u"k1"_s, u"k2"_s} << QList<double> {8, 9}
                                      << u"ox"_s << QList<double> {8, 9} << 2.0;
    }

    void roundUp()
    {
        QFETCH(bool, roundUp);
        QFETCH(QStringList, components);
        QFETCH(QList<double>, prices);
        QFETCH(QString, extra);
        QFETCH(QList<double>, expected);
        QFETCH(double, extraPrice);
        open(0, roundUp);
        const QList<PosOrderItem> lunch
            = storeMulti(components.at(0), prices.at(0), components.at(1), prices.at(1));
        reload();

        // Adding the extra is what sets the round-up off. The napkin used in two of the rows costs
        // nothing, so it starts the rule without shifting the amounts it compares.
        QVERIFY(runTask(_engine->clcPlusExtra(lunch.first(), menu(extra))));
        QCOMPARE(inEngine(lunch.at(0)).price, expected.at(0));
        QCOMPARE(inEngine(lunch.at(1)).price, expected.at(1));
        QCOMPARE(_engine->getItemOptions(lunch.first()).first().price, extraPrice);
        QCOMPARE(lineRow(lunch.at(1).localId).value(u"price"_s).toDouble(), expected.at(1));
        verifyMemoryMatchesTheDatabase();
    }

    void aFailedRoundUpTakesTheExtraBackToo()
    {
        open(0, true);
        const QList<PosOrderItem> lunch = storeMulti(u"k1"_s, 8, u"k2"_s, 9);
        reload();
        const QList<Row> before = lineRows();
        const QStringList memory = stateOf(*_engine);
        // The insert of the bread still works and only the price update fails, here the one that
        // would lower the steak from 9 to 0. The extra and the round-up must therefore be one
        // transaction, with memory patched only after it succeeds.
        failLineWrites(u"UPDATE OF price"_s);
        QVERIFY(!refusal([&] { runTask(_engine->clcPlusExtra(lunch.first(), menu(u"ox"_s))); }).isEmpty());
        QCOMPARE(lineRows(), before);
        QCOMPARE(stateOf(*_engine), memory);
    }

    // --- entered price, weight and comment ----------------------------------------------

    void enteringAPrice_data()
    {
        // The price of a weighed product is entered per 100, so 18.40 at a weight of 250 gives
        // 46.00. A custom-priced product takes the entered amount as it is. A product missing from
        // the menu keeps its 2.50.
        QTest::addColumn<QString>("product");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("price");
        QTest::newRow("a weighed product, per weight unit") << u"w1"_s << qint64(250) << 18.40 << 46.0;
        QTest::newRow("a custom-priced product") << u"c1"_s << qint64(0) << 3.15 << 3.15;
        QTest::newRow("a product no longer on the menu") << u"gone"_s << qint64(0) << 3.15 << 2.5;
    }

    void enteringAPrice()
    {
        QFETCH(QString, product);
        QFETCH(qint64, weight);
        QFETCH(double, entered);
        QFETCH(double, price);
        open();
        const PosOrderItem line = storeLine(u"m1"_s, 2, [&](PosOrderItem &l) {
            if (product == u"gone"_s)
                l.menuId = product;
            else
                l = menu(product).generateItem(nullptr, weight);
            l.restaurantId = kLinesRestaurant;
            l.localId = newTimeUuid();
            l.orderId = _orderId;
            l.quantity = 2;
            if (product == u"gone"_s)
                l.price = 2.5;
        });
        reload();
        const qint64 syncDate = storedSyncDate();

        QCOMPARE(runTask(_engine->clcPrice(line, entered)), price);
        QCOMPARE(inEngine(line).price, price);
        QCOMPARE(lineRow(line.localId).value(u"price"_s).toDouble(), price);
        // The sync date may stay the same only in the row where nothing is changed. In the other
        // rows it must have moved, or the new price would not be uploaded.
        QCOMPARE(storedSyncDate() == syncDate, product == u"gone"_s);
        verifyMemoryMatchesTheDatabase();
    }

    // Both components carry the price, so it has to be the same on each. The call names the second
    // one to show that the first is reached from there too.
    void aPriceReachesEveryComponent()
    {
        open();
        const QList<PosOrderItem> lunch = storeMulti(u"k1"_s, 8, u"k2"_s, 9);
        reload();
        QCOMPARE(runTask(_engine->clcPrice(lunch.last(), 6.5)), 6.5);
        for (const PosOrderItem &component : lunch) {
            QCOMPARE(inEngine(component).price, 6.5);
            QCOMPARE(lineRow(component.localId).value(u"price"_s).toDouble(), 6.5);
        }
        verifyMemoryMatchesTheDatabase();
    }

    void weighing()
    {
        open();
        const PosOrderItem line = storeLine(u"pz"_s, 1, [&](PosOrderItem &l) {
            l = menu(u"pz"_s).generateItem(&menu(u"v2"_s));
            l.restaurantId = kLinesRestaurant;
            l.localId = newTimeUuid();
            l.orderId = _orderId;
            l.quantity = 1;
        });
        reload();
        // The menu price of the chosen variant is taken per 100: 9.90 × 3.5 = 34.65.
        QCOMPARE(runTask(_engine->clcWeight(line, 350)), 350);
        QCOMPARE(inEngine(line).price, 34.65);
        QCOMPARE(inEngine(line).weight, 350);
        // An entered price is replaced by the menu's again.
        runTask(_engine->clcPrice(line, 50));
        QCOMPARE(inEngine(line).price, 50.0);
        QCOMPARE(runTask(_engine->clcWeight(line, 100)), 100);
        QCOMPARE(inEngine(line).price, 9.9);
        QCOMPARE(lineRow(line.localId).value(u"weight"_s).toLongLong(), 100);
        verifyMemoryMatchesTheDatabase();
    }

    void aLineThatTriggeredAPromotionKeepsPriceAndWeight()
    {
        open();
        const PosOrderItem line = storeLine(u"w1"_s, 1, [&](PosOrderItem &l) {
            l.weight = 200;
            l.price = 24;
            // The link to another line's promotion is what holds the line fixed. Both calls return
            // the present value, 24 and 200, instead of refusing, and not a column is written.
            PosPromoRelated related;
            related.promoId = 3;
            related.orderItemLocalId = newTimeUuid();
            l.promoRelated = {related};
        });
        reload();
        const QList<Row> before = lineRows();
        QCOMPARE(runTask(_engine->clcPrice(line, 30)), 24.0);
        QCOMPARE(runTask(_engine->clcWeight(line, 300)), 200);
        QCOMPARE(lineRows(), before);
    }

    void aCommentReachesEveryComponent()
    {
        open();
        const QList<PosOrderItem> lunch = storeMulti(u"k1"_s, 8, u"k2"_s, 9);
        const PosOrderItem bread = storeOption(lunch.first(), u"ox"_s, 1);
        const PosOrderItem coffee = storeLine(u"m1"_s, 1);
        reload();

        QVERIFY(runTask(_engine->updateOrderItemComment(lunch.last(), u"no salt"_s)));
        for (const PosOrderItem &component : lunch) {
            QCOMPARE(inEngine(component).comment, u"no salt"_s);
            QCOMPARE(lineRow(component.localId).value(u"comment"_s).toString(), u"no salt"_s);
        }
        // The members map holds the components of a product beside the list of items. Both have to
        // get the comment, or a later change that reads the members would bring the old text back.
        for (const PosOrderItem &member : _engine->members().begin()->second)
            QCOMPARE(member.comment, u"no salt"_s);
        QCOMPARE(lineRow(bread.localId).value(u"comment"_s).toString(), QString());
        QCOMPARE(inEngine(coffee).comment, QString());
        QCOMPARE(storedSyncDate(), 0);
        verifyMemoryMatchesTheDatabase();

        // A comment on an option line is not accepted: the call returns false and the row keeps
        // its empty text.
        QVERIFY(!runTask(_engine->updateOrderItemComment(bread, u"warm"_s)));
        QCOMPARE(lineRow(bread.localId).value(u"comment"_s).toString(), QString());
    }

    // Nothing weighed is priced by a weight it does not have: on a line of
    // prawns stored without one (another till's, an old row) at 12.00, an
    // entered price per weight unit and an extra sold by weight without its
    // weight are refused, and nothing is stored.
    void nothingWeighedIsPricedWithoutItsWeight_data()
    {
        QTest::addColumn<Change>("change");
        const auto row = [](const char *name, Change f) { QTest::newRow(name) << std::move(f); };
        // This returns a copy of the first line, so it stays valid while the change swaps the
        // engine's own lines.
        const auto first = [](OrderProvider &e) { return e.items().first(); };
        row("an entered price", [=](OrderProvider &e) { runTask(e.clcPrice(first(e), 18.4)); });
        row("a weighed extra",
            [=, this](OrderProvider &e) { runTask(e.clcPlusExtra(first(e), menu(u"ow"_s))); });
    }

    void nothingWeighedIsPricedWithoutItsWeight()
    {
        QFETCH(Change, change);
        open();
        storeLine(u"w1"_s, 1, [&](PosOrderItem &l) {
            // The line is generated without a weight, and the price of 12 is set by hand to stand
            // for an older row. Pricing by a weight of 0 would make it free, which is what the
            // refusal prevents.
            l = menu(u"w1"_s).generateItem(nullptr, 0);
            l.restaurantId = kLinesRestaurant;
            l.localId = newTimeUuid();
            l.orderId = _orderId;
            l.quantity = 1;
            l.weight = 0;
            l.price = 12;
        });
        reload();
        const QList<Row> before = lineRows();
        QCOMPARE(refusal([&] { change(*_engine); }), u"weight_invalid"_s);
        QCOMPARE(lineRows(), before);
        QCOMPARE(_engine->items().first().price, 12.0);
        QVERIFY(_engine->getItemOptions(_engine->items().first()).isEmpty());
        verifyMemoryMatchesTheDatabase();
    }

    // --- every change: the lock, the upload mark and the renewal -----------------------

    void everyChange_data()
    {
        // Three tests share this table, so the changes have to work on the line each of them
        // stores: prawns of two units with the cheese `o1` as option. The functions receive the
        // engine as an argument and look the line up when they run, because nothing is stored yet
        // while the table is built.
        QTest::addColumn<Change>("change");
        const auto row = [](const char *name, Change f) { QTest::newRow(name) << std::move(f); };
        const auto first = [](OrderProvider &e) { return e.items().first(); };
        row("lower", [=](OrderProvider &e) { runTask(e.clcMinus(first(e))); });
        row("remove", [=](OrderProvider &e) { runTask(e.clcDismiss(first(e))); });
        row("remove an option",
            [=](OrderProvider &e) { runTask(e.clcDismiss(e.getItemOptions(first(e)).first())); });
        row("add an extra",
            [=, this](OrderProvider &e) { runTask(e.clcPlusExtra(first(e), menu(u"o2"_s))); });
        row("take an extra off",
            [=, this](OrderProvider &e) { runTask(e.clcMinusExtra(first(e), menu(u"o1"_s))); });
        row("replace an extra", [=, this](OrderProvider &e) {
            runTask(e.clcReplaceExtra(first(e), menu(u"o1"_s), menu(u"o2"_s)));
        });
        row("choose a variant", [=, this](OrderProvider &e) {
            // The change takes the new variant first and the product second. Here they only need
            // to bring about a change, so a pizza variant on the prawns line will do.
            runTask(e.clcSelectOption(first(e), menu(u"v2"_s), menu(u"pz"_s)));
        });
        row("enter a price", [=](OrderProvider &e) { runTask(e.clcPrice(first(e), 4.2)); });
        row("weigh", [=](OrderProvider &e) { runTask(e.clcWeight(first(e), 120)); });
        row("comment a line",
            [=](OrderProvider &e) { runTask(e.updateOrderItemComment(first(e), u"hot"_s)); });
    }

    void everyChange()
    {
        QFETCH(Change, change);
        // A lock wait above 0 switches the edit lock on, so the engine sends lock events for the
        // order. The test first waits for the one from the opening, so that it is not counted as
        // the change's own.
        open(5);
        // Prawns by weight: a line whose entered price and weight a reload keeps.
        storeOption(storeLine(u"w1"_s, 2, [](PosOrderItem &l) { l.weight = 200; }), u"o1"_s, 2);
        reload();
        QTRY_VERIFY(!_f.lockEvents().isEmpty());
        // The lock this terminal took at opening runs out, so the change's
        // renewal asks the server again.
        _clock->advanceSecs(3600);
        // Counted after the opening and before the change, so that exactly one more edit event
        // must come from the change. The event reaches the server later than the call returns,
        // which is why the comparison below waits for it.
        const qsizetype sent = _f.lockEvents().count(u"edit"_s);

        change(*_engine);
        QCOMPARE(storedSyncDate(), 0);
        QVERIFY(SyncProvider::skippedOrders().contains(_orderId));
        QTRY_COMPARE(_f.lockEvents().count(u"edit"_s), sent + 1);
        verifyMemoryMatchesTheDatabase();
    }

    // The same changes as above, now against a lock held by someone else. A change added to the
    // shared table is covered here without further work.
    void everyChangeIsRefusedOnALockedOrder_data() { everyChange_data(); }

    void everyChangeIsRefusedOnALockedOrder()
    {
        QFETCH(Change, change);
        open(5);
        // Prawns by weight: a line whose entered price and weight a reload keeps.
        storeOption(storeLine(u"w1"_s, 2, [](PosOrderItem &l) { l.weight = 200; }), u"o1"_s, 2);
        reload();
        _clock->advanceSecs(3600);
        // The lock belongs to another device and is dated five minutes after the clock's present
        // time, so it still counts as held when the change asks. It is built after the clock was
        // moved on, since otherwise it would already have run out.
        const QJsonObject foreign {{u"device_id"_s, u"dev-b"_s}, {u"user_id"_s, u"u-owner"_s},
            {u"order_id"_s, _orderId}, {u"event"_s, u"edit"_s},
            {u"time"_s, _clock->now().toUTC().addSecs(300).toString(Qt::ISODateWithMs)}};
        // The change's own lock has run out, so it asks the server and gets this answer. The
        // refusal has to come before the first write: rows, sync date and memory are all compared
        // with their state before.
        _hosts->balancer().setFault(_f.lockPath(),
            standin::Fault::jsonAnswer(
                {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {{_orderId, foreign}}}}));
        const QList<Row> before = lineRows();
        const QStringList memory = stateOf(*_engine);

        QCOMPARE(refusal([&] { change(*_engine); }), u"order_locked"_s);
        QCOMPARE(lineRows(), before);
        QCOMPARE(storedSyncDate(), 1700000000000);
        QCOMPARE(stateOf(*_engine), memory);
    }

    // Another restaurant's order on this device holds lines with the same
    // server ids (each restaurant's server numbers its own), stored before
    // or after this one's: every change of a server-made line or its option
    // reaches this restaurant's row only.
    void everyChangeLeavesAnotherRestaurantsLinesAlone_data() { everyChange_data(); }

    void everyChangeLeavesAnotherRestaurantsLinesAlone()
    {
        QFETCH(Change, change);
        open();
        const QString other = u"7c1e2d3f-4a5b-4c6d-8e9f-0a1b2c3d4e09"_s;
        // Stores lines as the server makes them, with a server id and no local id. The cheese is
        // therefore tied to its prawns by the parent's server id, and both restaurants get the
        // same pair, 501 and 502.
        const auto serverMade = [&](const QString &restaurant, const QString &orderId) {
            const PosOrderItem prawns = storeLine(u"w1"_s, 2, [&](PosOrderItem &l) {
                l.id = 501;
                l.localId.clear();
                l.restaurantId = restaurant;
                l.orderId = orderId;
                l.weight = 200;
            });
            PosOrderItem cheese = menu(u"o1"_s).generateItem();
            cheese.id = 502;
            cheese.itemParentId = prawns.id;
            cheese.restaurantId = restaurant;
            cheese.orderId = orderId;
            cheese.quantity = 2;
            cheese.prepareQtyParts(prawns.quantity);
            cheese.calculateTax();
            runTask(DB::insert(u"pos_order_item"_s, cheese.toJsonDB()));
        };
        // Both orders of storing are tried, because a statement that searched by server id alone
        // might happen to find the right row first in one of them.
        for (const bool foreignFirst : {true, false}) {
            // The second round needs empty tables: the first one has already changed or deleted
            // this restaurant's lines.
            runTask(DB::rawDelete(u"DELETE FROM pos_order_item"_s));
            if (foreignFirst)
                serverMade(other, u"their-order"_s);
            serverMade(kLinesRestaurant, _orderId);
            if (!foreignFirst)
                serverMade(other, u"their-order"_s);
            reload();
            QCOMPARE(_engine->items().size(), 1);
            // Reads the other restaurant's rows whole, sorted by server id. The count of 2 makes
            // sure that there is something to compare, as two empty lists would be equal as well.
            const auto theirs = [&] {
                return runTask(DB::query(u"pos_order_item"_s,
                    {.where = u"restaurant_id = ?"_s, .whereArgs = {other}, .order = u"id"_s}));
            };
            const QList<Row> before = theirs();
            QCOMPARE(before.size(), 2);

            change(*_engine);
            QCOMPARE(theirs(), before);
            verifyMemoryMatchesTheDatabase();
        }
    }

    // Once a bill of a split order is paid the order is read-only: its lines
    // stay, whichever screen asks for their removal.
    void removingALineOfAPaidSplitIsRefused()
    {
        open();
        const PosOrderItem soup = storeLine(u"k1"_s, 1);
        // Two things together make the order read-only: it is split between two persons, and one
        // bill of it is paid. Both are written straight to the database, so the engine learns of
        // them at the reload.
        runTask(DB::rawUpdate(u"UPDATE pos_order SET split_person = 2 WHERE id = ?"_s, {_orderId}));
        PosInvoice bill = PosInvoice::makeNew(
            kLinesRestaurant, u"t1"_s, _orderId, u"u-owner"_s, 1, u"2024-05-01 13:30:00"_s);
        bill.status = InvoiceStatus::paid;
        runTask(DB::insert(u"pos_invoice"_s, bill.toJsonDB()));
        reload();
        QVERIFY(_engine->readOnly());
        const QList<Row> before = lineRows();
        const QStringList memory = stateOf(*_engine);

        QCOMPARE(refusal([&] { runTask(_engine->clcDismiss(inEngine(soup))); }), u"order_read_only"_s);
        QCOMPARE(lineRows(), before);
        QCOMPARE(stateOf(*_engine), memory);
    }

    // A sign-out, or a switch to another restaurant, while an operation waits
    // (on the edit lock, on the database) leaves it no session of the order's
    // restaurant to write with: refused, or ended quietly where the operation
    // reports nothing, and nothing is written.
    void anEditAfterASignOutDuringItsWait_data()
    {
        // `prepare` brings the order into the state the edit needs and may be empty. `refused` is
        // the expected code, and an empty one means that the operation ends without an error.
        QTest::addColumn<Change>("prepare");
        QTest::addColumn<HeaderEdit>("edit");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("refused");
        // Each operation once per landing: a sign-out, then a switch.
        const auto both = [](const char *name, const Change &prepare, const HeaderEdit &edit,
                              const QString &afterSignOut, const QString &afterSwitch) {
            QTest::addRow("%s, sign-out", name) << prepare << edit << false << afterSignOut;
            QTest::addRow("%s, switch", name) << prepare << edit << true << afterSwitch;
        };
        // Stores a second order for the courier case, which names an order that is not the open
        // one. It takes the restaurant of the open order, so only the lost session can stop the
        // edit.
        const auto other = [](OrderProvider &e) {
            PosOrder order(u"other-order"_s);
            order.restaurantId = e.order()->restaurantId;
            order.orderType = 2;
            runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        };
        const QString expired = u"session_expired"_s;
        both(
            "table", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.updateOrderTableId(e.orderId(), u"t7"_s, 0);
                co_await std::move(running);
            },
            expired, u"order_not_found"_s);
        both(
            "waiter", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.updateOrderWaiter(e.orderId(), u"u-waiter"_s);
                co_await std::move(running);
            },
            expired, u"order_not_found"_s);
        both(
            "payment", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.payOrder(inCash(e.totalDue()), std::nullopt, {}, {}, 0, 0, {});
                co_await std::move(running);
            },
            u"order_invalid"_s, expired);
        // The draft invoice has to exist before the payment starts, so it is made in the prepare
        // step. The edit then pays the amount of that draft and passes its id.
        both(
            "part payment",
            [](OrderProvider &e) {
                runTask(e.partPaymentInvoice({itemIdToString(e.items().first().getItemId()) + u"_0"_s}));
            },
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.payOrder(
                    inCash(e.draftInvoice()->amount), std::nullopt, e.draftInvoice()->id, {}, 0, 0, {});
                co_await std::move(running);
            },
            u"order_invalid"_s, expired);
        // Splitting reports no refusal in either case, so the unchanged tables are what this test
        // relies on here.
        both(
            "split", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.splitOrder(2, SplitType::equal);
                co_await std::move(running);
            },
            QString(), QString());
        both(
            "split undone", [](OrderProvider &e) { runTask(e.splitOrder(2, SplitType::equal)); },
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.cancelSplitOrder();
                co_await std::move(running);
            },
            QString(), QString());
        both(
            "kitchen", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.dispatchToKitchen({{e.items().first().localId, 1}}, {}, false, true);
                co_await std::move(running);
            },
            QString(), QString());
        both(
            "customer", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                auto running = e.updateOrderClientId(u"client-1"_s);
                co_await std::move(running);
            },
            expired, expired);
        both(
            "courier, from the order list", other,
            [](OrderProvider &e) -> QCoro::Task<> {
                PosUser rider;
                rider.id = u"u-rider"_s;
                auto running = e.deliverOrder(rider, u"other-order"_s);
                co_await std::move(running);
            },
            expired, QString());
        both(
            "courier", {},
            [](OrderProvider &e) -> QCoro::Task<> {
                PosUser rider;
                rider.id = u"u-rider"_s;
                auto running = e.deliverOrder(rider);
                co_await std::move(running);
            },
            expired, QString());
    }

    void anEditAfterASignOutDuringItsWait()
    {
        QFETCH(Change, prepare);
        QFETCH(HeaderEdit, edit);
        QFETCH(bool, switched);
        QFETCH(QString, refused);
        open(5);
        storeLine(u"k1"_s, 2);
        reload();
        if (prepare)
            prepare(*_engine);
        // The opening's lock event must have arrived before the clock is moved and the server's
        // answer is replaced, or it would mix with the edit's own check.
        QTRY_VERIFY(!_f.lockEvents().isEmpty());
        // The held lock runs out, so the check asks the server, which knows
        // no lock of the order.
        _clock->advanceSecs(3600);
        _hosts->balancer().setFault(_f.lockPath(),
            standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s}, {u"items"_s, QJsonObject {}}}));
        const QStringList tables {
            u"pos_order"_s, u"pos_order_item"_s, u"pos_invoice"_s, u"pos_order_split"_s};
        QList<QList<Row>> before;
        // Taken after the prepare step, so its writes are part of the starting state and do not
        // count against the edit.
        for (const QString &table : tables)
            before.append(tableRows(table));

        // The coroutine starts at once and returns here at its first wait. The session is changed
        // while it is suspended, so whatever the edit read before that no longer holds when it
        // goes on.
        QCoro::Task<> editing = edit(*_engine);
        // An empty session is the sign-out. For the switch the same user's session is kept and
        // only the restaurant differs.
        std::optional<PosSession> landing;
        if (switched) {
            landing = session();
            landing->restaurantId = u"another-restaurant"_s;
        }
        _engine->setSession(landing);
        QCOMPARE(refusal([&] { runTask(std::move(editing)); }), refused);
        // Work the edit or the new session left running is finished before the tables are read, so
        // a late write would still be seen.
        drainLoads();
        for (qsizetype i = 0; i < tables.size(); ++i)
            QVERIFY2(tableRows(tables.at(i)) == before.at(i), qPrintable(tables.at(i)));
    }

    // --- header edits against the next change ------------------------------------------

    void aHeaderEditIsInPlaceForTheNextChange_data()
    {
        // Each row pairs an edit of the order's header with a function that reads the same field
        // from memory, as text, so one test can compare them all.
        QTest::addColumn<HeaderEdit>("edit");
        QTest::addColumn<OrderField>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("comment") << HeaderEdit([](OrderProvider &e) -> QCoro::Task<> {
            auto running = e.updateOrderComment(e.orderId(), u"window seat"_s);
            co_await std::move(running);
        }) << OrderField([](const PosOrder &o) { return o.comment; })
                                 << u"window seat"_s;
        QTest::newRow("table") << HeaderEdit([](OrderProvider &e) -> QCoro::Task<> {
            auto running = e.updateOrderTableId(e.orderId(), u"t7"_s, 0);
            co_await std::move(running);
        }) << OrderField([](const PosOrder &o) { return o.tableId; })
                               << u"t7"_s;
        QTest::newRow("waiter") << HeaderEdit([](OrderProvider &e) -> QCoro::Task<> {
            auto running = e.updateOrderWaiter(e.orderId(), u"u-waiter"_s);
            co_await std::move(running);
        }) << OrderField([](const PosOrder &o) { return o.userId; })
                                << u"u-waiter"_s;
        QTest::newRow("guests") << HeaderEdit([](OrderProvider &e) -> QCoro::Task<> {
            auto running = e.updateOrderGuestCount(e.orderId(), 6);
            co_await std::move(running);
        }) << OrderField([](const PosOrder &o) { return QString::number(o.guestCount); })
                                << u"6"_s;
    }

    void aHeaderEditIsInPlaceForTheNextChange()
    {
        QFETCH(HeaderEdit, edit);
        QFETCH(OrderField, field);
        QFETCH(QString, value);
        open();
        // The existence check, the write and the patch of the open order are
        // one step under the mutex: a change that asks for the mutex after the
        // edit started (a payment marking the order paid, say) cannot get in
        // between the check and the write, and finds the edit in memory.
        QCoro::Task<> editing = edit(*_engine);
        QString seen;
        // The lambda captures nothing and takes what it needs as parameters. The closure is a
        // temporary that is gone after this statement, while parameters live on in the coroutine.
        // The reader is passed by value for that reason; the engine and `seen` are references to
        // objects that outlive the task.
        QCoro::Task<> next = [](OrderProvider &engine, OrderField read, QString &out) -> QCoro::Task<> {
            // Queues for the engine's own mutex, as another change would. It is asked for after
            // the edit has started, so the guard is granted once the edit lets go, and the field
            // is read while the mutex is held.
            auto locking = OrderProviderTest::lock(engine);
            AsyncMutex::Guard guard = co_await std::move(locking);
            out = read(*engine.order());
        }(*_engine, field, seen);
        runTask(std::move(editing));
        runTask(std::move(next));
        // An empty or old value would mean that the mutex was free before the edit had patched
        // memory.
        QCOMPARE(seen, value);
        verifyMemoryMatchesTheDatabase();
    }
};

QTEST_GUILESS_MAIN(TestOrderLines)
#include "tst_order_lines.moc"
