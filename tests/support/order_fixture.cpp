#include "order_fixture.h"

#include "models/helpers/item_id.h"
#include "models/helpers/json.h"
#include "models/helpers/uuid_gen.h"
#include "network/network.h"
#include "restaurant_fixture.h"
#include "run_task.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::test {

PosTaxData tax(qint64 id, TaxType type, double percent)
{
    PosTaxData t;
    t.id = id;
    t.name = u"Tax %1"_s.arg(id);
    t.taxType = type;
    t.percent = percent;
    return t;
}

PosMenu menuEntry(const QString &restaurantId, const QString &id, const QString &name, double price,
    QList<PosTaxData> taxes)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = restaurantId;
    m.parentId = u"cat-1"_s;
    m.name = name;
    m.price = price;
    m.taxData = std::move(taxes);
    return m;
}

PosSession managerSession(const QString &restaurantId, const QString &token)
{
    PosSession s;
    s.id = u"u-owner"_s;
    s.roleId = Role::manager;
    s.token = token;
    // Good for 86400 seconds, one day, counted from the system clock; moving the fixture's
    // FakeClock does not change it.
    s.expires = QDateTime::currentSecsSinceEpoch() + 86400;
    s.restaurantId = restaurantId;
    s.deviceId = OrderFixture::kDevice;
    return s;
}

QList<Row> tableRows(const QString &table, const QString &where, const QVariantList &args)
{
    // Ordering by rowid makes the result repeatable, as SQLite promises no row order without an
    // ORDER BY.
    return runTask(DB::query(table, {.where = where, .whereArgs = args, .order = u"rowid"_s}));
}

QStringList stateOf(const OrderProvider &p)
{
    const auto text = [](const auto &record) { return QString::fromUtf8(json::serialize(record.toJson())); };
    const auto lineText
        = [&](const PosOrderItem &l) { return text(l) + u" fragment="_s + QString::number(l.isFragment); };
    // The lists are sorted on copies, so the engine's own order of lines stays untouched and a
    // mere difference in sequence does not count as a change.
    QStringList out;
    QList<PosOrderItem> items = p.items();
    std::sort(items.begin(), items.end(), [](const PosOrderItem &a, const PosOrderItem &b) {
        return itemIdToString(a.getItemId()) < itemIdToString(b.getItemId());
    });
    for (const PosOrderItem &l : items)
        out.append(u"line "_s + lineText(l));
    for (const auto &[key, list] : p.options()) {
        QStringList texts;
        for (const PosOrderItem &o : list)
            texts.append(lineText(o));
        texts.sort();
        // An empty list is left out, so an engine that keeps an entry without options reads the
        // same as one that has no entry.
        if (!texts.isEmpty())
            out.append(u"options of "_s + itemIdToString(key) + u": "_s + texts.join(u" | "_s));
    }
    for (const auto &[key, list] : p.members())
        out.append(u"members "_s + key + u": "_s + QString::number(list.size()));
    // The unprocessed count is recounted with the options on a load and
    // without them after a print mark; its readers only ask whether it is 0.
    if (p.order())
        out.append(u"order "_s + text(*p.order()) + u" unprocessed="_s
            + (p.order()->unprocessed == 0 ? u"none"_s : u"some"_s));
    out.append(u"totals %1 %2 %3 %4 %5 %6"_s.arg(p.subtotal())
                   .arg(p.discounts())
                   .arg(p.discountsPromo())
                   .arg(p.serviceCharge())
                   .arg(p.total())
                   .arg(p.totalDue()));
    for (const PosTaxData &t : p.taxData())
        out.append(u"tax "_s + text(t));
    for (const PosOrderPart &part : p.parts())
        out.append(u"part "_s + part.toString());
    if (p.unassigned().items)
        out.append(u"unassigned "_s + p.unassigned().toString() + u" units "_s
            + QString::number(p.unassigned().items->size()));
    QList<PosInvoice> invoices = p.invoices();
    std::sort(invoices.begin(), invoices.end(),
        [](const PosInvoice &a, const PosInvoice &b) { return a.id < b.id; });
    for (const PosInvoice &i : invoices)
        out.append(u"invoice "_s + text(i));
    if (p.client())
        out.append(u"client "_s + p.client()->id + u' ' + QString::number(p.client()->bonusAccount));
    out.append(u"percents %1 %2"_s.arg(p.discountPercent()).arg(p.cashbackPercent()));
    return out;
}

OrderFixture::OrderFixture(QString restaurant, QString sessionToken, bool server)
    : restaurantId(std::move(restaurant))
    , token(std::move(sessionToken))
    , withServer(server)
{ }

// Covers a test that ended without calling stop(); after a stop() the second call returns at once.
OrderFixture::~OrderFixture()
{
    stop();
}

void OrderFixture::start()
{
    if (withServer) {
        hosts = std::make_unique<StandinHosts>();
        hosts->signIn(token);
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
    }
    env = std::make_unique<TestDbEnv>();
    // The stand-in judges lock expiry by the wall clock.
    clock = std::make_unique<FakeClock>(QDateTime::currentDateTimeUtc());
    // The fixture object can serve several tests, so the id of the previous test's order must not
    // remain.
    orderId.clear();
}

void OrderFixture::stop()
{
    // The database doubles as the mark of a started fixture, which makes stop() harmless before
    // start() or when repeated.
    if (!env)
        return;
    // Loads still running may use the engine and the database, so they have to end before either
    // goes. The engine goes next, while its database still exists.
    drainLoads();
    engine.reset();
    env.reset();
    if (hosts) {
        Network::setHostResolver({});
        hosts.reset();
    }
}

PosSession OrderFixture::session() const
{
    return managerSession(restaurantId, token);
}

void OrderFixture::storeRestaurant(const std::function<void(PosRestaurant &)> &edit)
{
    PosRestaurant restaurant;
    restaurant.id = restaurantId;
    restaurant.integration = RestaurantIntegration::menuOrder;
    // Runs after the defaults are set and before the insert, so a test can override any of them,
    // the id included.
    if (edit)
        edit(restaurant);
    runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
}

QString OrderFixture::storeOrder(qint64 orderType, const std::function<void(PosOrder &)> &edit)
{
    PosOrder order(newTimeUuid());
    order.restaurantId = restaurantId;
    order.tableId = u"t1"_s;
    order.orderType = orderType;
    order.created = u"2024-05-01 13:00:00"_s;
    order.syncDate = 1700000000000;
    if (edit)
        edit(order);
    runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
    // The id is returned but not kept: the test assigns it to orderId before openEngine(), which
    // loads whatever orderId names.
    return order.id;
}

void OrderFixture::openEngine()
{
    // Replaces an earlier engine, so references into the old one end here. The clock must exist
    // already, which start() sees to.
    engine = std::make_unique<OrderProvider>(*clock);
    engine->setSession(session());
    reload();
}

void OrderFixture::reload()
{
    runTask(engine->getOrder(orderId, RestaurantIntegration::menuOrder, true));
}

QStringList OrderFixture::reloadedState() const
{
    OrderProvider fresh(*clock);
    fresh.setSession(session());
    runTask(fresh.getOrder(orderId, RestaurantIntegration::menuOrder, true));
    return stateOf(fresh);
}

Row OrderFixture::orderRow() const
{
    const QList<Row> found = tableRows(u"pos_order"_s, u"id = ?"_s, {orderId});
    // An empty row stands for an order that is not in the table, so a test can check for a deleted
    // order without an error.
    return found.isEmpty() ? Row {} : found.first();
}

QString OrderFixture::lockPath() const
{
    // The same path that holdForeignLock() sets its prepared answer on.
    return u"/pos/sync-pos-lock/"_s + restaurantId;
}

QStringList OrderFixture::lockEvents() const
{
    QStringList events;
    if (!hosts)
        return events;
    for (const standin::RecordedRequest &r : hosts->balancer().requests(lockPath()))
        events.append(QJsonDocument::fromJson(r.body).object().value(u"event"_s).toString());
    return events;
}

} // namespace quelby::test
