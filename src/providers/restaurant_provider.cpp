#include "providers/restaurant_provider.h"

#include "network/table_api.h"

#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "helpers/plain_file_path.h"
#include "helpers/release_aside.h"
#include "models/helpers/restaurant_rows.h"
#include "services/standard_app_directories.h"
#include "stores/menu_search.h"
#include "stores/printer_routing.h"

#include <QDir>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

QHash<QString, PosMenu> RestaurantProvider::_menuMap;
RestaurantProvider::LoadSlot RestaurantProvider::_posConfigLoad;
quint64 RestaurantProvider::_lastTicket = 0;
std::optional<PosConfig> RestaurantProvider::_posConfig;
double RestaurantProvider::_serviceCharge = 0;
QString RestaurantProvider::_lang = u"en"_s;

namespace {

const QString kByRestaurant = u"restaurant_id = ?"_s;

// A selection whose one "?" takes the restaurant id.
DbQuery byRestaurant(const QString &where, const QString &restaurantId, const QString &order = {})
{
    DbQuery options;
    options.where = where;
    options.whereArgs = {restaurantId};
    options.order = order;
    return options;
}

template <class T> QList<T> readAll(const QList<Row> &rows)
{
    QList<T> out;
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(T::fromJsonDB(row));
    return out;
}

template <class T> std::optional<T> readFirst(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return T::fromJsonDB(rows.first());
}

// Runs `read` on the database worker, opening the database first, and hands
// its value over ready: rows of a list that grows with the restaurant (the
// menu, the tables, the customers) become records there, never on the
// window's thread, which only swaps the value in. `read` must touch nothing
// of the window's thread.
template <class Read> QCoro::Task<std::invoke_result_t<Read &, DbConnection &>> readOnWorker(Read read)
{
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    QCoro::Task<std::invoke_result_t<Read &, DbConnection &>> reading = db.run(std::move(read));
    auto value = co_await std::move(reading);
    co_return value;
}

// The rows of one query, turned into a value by `parse` on the worker.
template <class Parse> auto readAs(QString table, DbQuery options, Parse parse)
{
    return readOnWorker([table = std::move(table), options = std::move(options), parse](
                            DbConnection &db) { return parse(db.query(table, options)); });
}

// The rows of a select of the code's own, turned into records on the worker.
template <class T> QCoro::Task<QList<T>> rawReadAll(QVariantList args, QString sql)
{
    return readOnWorker([args = std::move(args), sql = std::move(sql)](
                            DbConnection &db) { return readAll<T>(db.rawQuery(args, sql)); });
}

// The menu of one restaurant as the cache holds it, built on the worker.
struct MenuLoad
{
    QHash<QString, QList<PosMenu>> menu; // parent id to its entries, by "num"
    QHash<QString, PosMenu> menuMap; // every entry but the top-level categories
    QHash<QString, qint64> categoryStations; // top-level category to its station
    QList<PosMenuFilter> filters;
    QMap<qint64, PosDictionaryCategory> dictionary;
};

// Reads the menu, its filters and the dictionary categories its entries name
// in one job, so the three come from one state of the database.
MenuLoad readMenu(DbConnection &db, const QString &restaurantId)
{
    MenuLoad out;
    const QString root = RestaurantProvider::kMenuRoot.toString();
    QList<qint64> categoryIds;
    QSet<qint64> seenCategories;
    for (const Row &row : db.query(u"pos_menu"_s, byRestaurant(kByRestaurant, restaurantId, u"num ASC"_s))) {
        const PosMenu entry = PosMenu::fromJsonDB(row);
        out.menu[entry.parentId].append(entry);
        if (entry.parentId == root)
            out.categoryStations.insert(entry.id, entry.stationId);
        else
            out.menuMap.insert(entry.id, entry);
        if (entry.dictionaryCategoryId > 0 && !seenCategories.contains(entry.dictionaryCategoryId)) {
            seenCategories.insert(entry.dictionaryCategoryId);
            categoryIds.append(entry.dictionaryCategoryId);
        }
    }
    out.filters = readAll<PosMenuFilter>(
        db.query(u"pos_menu_filter"_s, byRestaurant(kByRestaurant, restaurantId, u"num ASC"_s)));

    // The restaurant's own categories of those ids: another restaurant on
    // this terminal may hold categories with the same ids.
    if (!categoryIds.isEmpty()) {
        DbQuery categoryOptions;
        QStringList marks;
        for (const qint64 id : std::as_const(categoryIds)) {
            marks.append(u"?"_s);
            categoryOptions.whereArgs.append(id);
        }
        categoryOptions.where = u"id IN ("_s + marks.join(u',') + u')';
        categoryOptions.order = u"id ASC"_s;
        for (const PosDictionaryCategory &category :
            readAll<PosDictionaryCategory>(db.query(u"pos_dictionary_category"_s,
                restaurant_rows::scoped(std::move(categoryOptions), restaurantId))))
            out.dictionary.insert(category.id, category);
    }
    return out;
}

// The tables (by area, then number) and the areas of one restaurant.
struct FloorLoad
{
    QList<PosTable> tables;
    QHash<QString, PosTable> tableMap;
    QHash<QString, PosArea> areaMap;
};

FloorLoad readFloor(DbConnection &db, const QString &restaurantId)
{
    FloorLoad out;
    out.tables = readAll<PosTable>(
        db.query(u"pos_table"_s, byRestaurant(kByRestaurant, restaurantId, u"area_id ASC, num ASC"_s)));
    for (const PosTable &table : std::as_const(out.tables))
        out.tableMap.insert(table.id, table);
    for (const PosArea &area :
        readAll<PosArea>(db.query(u"pos_area"_s, byRestaurant(kByRestaurant, restaurantId))))
        out.areaMap.insert(area.id, area);
    return out;
}

// Parameter name to parameter for one restaurant: a restaurant's own row of a
// name stands over the device-wide one.
QMap<QString, PosParams> readParams(DbConnection &db, const QString &restaurantId)
{
    const DbQuery options = byRestaurant(u"restaurant_id = ? OR restaurant_id = ''"_s, restaurantId);
    QMap<QString, PosParams> params;
    QMap<QString, PosParams> ownRows;
    for (const Row &row : db.query(u"pos_params"_s, options)) {
        PosParams param = PosParams::fromJsonDB(row);
        const QString name = PosParams::plainName(param.name, param.restaurantId, restaurantId);
        if (name == param.name) {
            params.insert(name, std::move(param));
        } else {
            param.name = name;
            ownRows.insert(name, std::move(param));
        }
    }
    params.insert(ownRows);
    return params;
}

// A coroutine hands a cached member back through std::as_const: QCoro's
// return_value takes a non-const lvalue as a forwarding reference and moves
// from it, which would empty the cache.

// Lets a loader with a result be started like the others.
template <class T> QCoro::Task<> withoutResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

RestaurantProvider::RestaurantProvider(QObject *parent)
    : RestaurantProvider(Clock::system(), parent)
{ }

RestaurantProvider::RestaurantProvider(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _tableSource(&TableApi::listTables)
{
    const auto session = [this] { return _session; };
    _shifts = std::make_unique<ShiftStore>(StoreContext(session, clock));
    _reservations = std::make_unique<ReservationStore>(
        StoreContext(session, clock), [this] { return _here.restaurant; });
    // Reservation writes are announced on the provider's own stream.
    connect(_reservations.get(), &ReservationStore::reservationsUpdated, this,
        &RestaurantProvider::reservationsUpdated);
    _reports = std::make_unique<ReportStore>(StoreContext(session, clock), [this] {
        ReportStore::Cache cache;
        cache.restaurant = _here.restaurant;
        cache.serviceCharge = serviceCharge();
        cache.deliveryConfig = _here.deliveryConfig;
        cache.paymentTypes = _here.paymentTypes;
        cache.menuFilters = _here.menuFilters;
        cache.topCategories = _here.menu.value(kMenuRoot.toString());
        cache.menuMap = menuMap();
        return cache;
    });
}

RestaurantProvider::~RestaurantProvider() = default;

// --- load bookkeeping --------------------------------------------------------

std::optional<RestaurantProvider::LoadRun> RestaurantProvider::beginRestaurantLoad(LoadSlot &slot)
{
    if (!_session || _session->restaurantId.isEmpty())
        return std::nullopt;
    slot.state = PropertyState::loading;
    slot.started = ++_lastTicket;
    return LoadRun {&slot, slot.started, _session->restaurantId};
}

RestaurantProvider::LoadRun RestaurantProvider::beginDeviceLoad(LoadSlot &slot)
{
    slot.state = PropertyState::loading;
    slot.started = ++_lastTicket;
    return LoadRun {&slot, slot.started, std::nullopt};
}

bool RestaurantProvider::mayStore(const LoadRun &run) const
{
    if (run.ticket <= run.slot->stored)
        return false; // a later run has stored already
    if (run.restaurantId && (!_session || _session->restaurantId != *run.restaurantId))
        return false; // started for a restaurant the session has left
    return true;
}

void RestaurantProvider::finishLoad(const LoadRun &run)
{
    run.slot->stored = run.ticket;
    if (run.ticket == run.slot->started)
        run.slot->state = PropertyState::done;
}

bool RestaurantProvider::claim(const LoadRun &run)
{
    if (mayStore(run))
        return true;
    abandonLoad(run);
    return false;
}

void RestaurantProvider::stored(const LoadRun &run)
{
    finishLoad(run);
    notify();
}

void RestaurantProvider::abandonLoad(const LoadRun &run)
{
    // Only the latest run speaks for the state; an earlier one that fails or
    // is dropped leaves it to the later one.
    if (run.ticket == run.slot->started)
        run.slot->state = PropertyState::none;
}

void RestaurantProvider::failLoad(const LoadRun &run)
{
    // A failed load is not started again by the next read: with a lasting
    // database failure every read would start it, and log its error, again.
    // It waits in `loading` for the next settings download, change of
    // restaurant or explicit load.
    if (run.ticket == run.slot->started)
        run.slot->state = PropertyState::loading;
}

template <class Parse, class Assign>
QCoro::Task<> RestaurantProvider::loadRows(
    LoadSlot &slot, QString table, QString where, QString order, Parse parse, Assign assign)
{
    const std::optional<LoadRun> run = beginRestaurantLoad(slot);
    if (!run)
        co_return;
    QPointer<RestaurantProvider> self(this);
    try {
        DbQuery options = byRestaurant(where, *run->restaurantId, order);
        if (where.isEmpty())
            options.whereArgs.clear();
        auto reading = readAs(std::move(table), std::move(options), std::move(parse));
        auto value = co_await std::move(reading);
        if (!self || !claim(*run))
            co_return;
        assign(std::move(value));
        stored(*run);
    } catch (...) {
        if (self)
            failLoad(*run);
        throw;
    }
}

const RestaurantProvider::LoadSlot &RestaurantProvider::slotOf(Property property) const
{
    switch (property) {
    case Property::posConfig:
        return _posConfigLoad;
    case Property::deliveryConfig:
        return _here.deliveryConfigLoad;
    case Property::receiptConfig:
        return _here.receiptConfigLoad;
    case Property::loyaltyConfig:
        return _here.loyaltyConfigLoad;
    case Property::orderTypes:
        return _here.orderTypesLoad;
    case Property::waiters:
        return _waitersLoad;
    case Property::menu:
        return _here.menuLoad;
    case Property::clientGroups:
        return _here.clientGroupsLoad;
    case Property::paymentTypes:
        return _here.paymentTypesLoad;
    case Property::promoNames:
        return _here.promoNamesLoad;
    case Property::printers:
        return _printersLoad;
    case Property::params:
        return _here.paramsLoad;
    case Property::stations:
        return _here.stationsLoad;
    }
    Q_UNREACHABLE();
}

PropertyState RestaurantProvider::propertyState(Property property) const
{
    return slotOf(property).state;
}

void RestaurantProvider::notify()
{
    if (!_disposed)
        emit changed();
}

void RestaurantProvider::dispose()
{
    _disposed = true;
}

QString RestaurantProvider::sessionForLog() const
{
    return _session ? logJson(_session->toJson()) : u"null"_s;
}

// --- inputs ---------------------------------------------------------------------

void RestaurantProvider::setSession(std::optional<PosSession> session)
{
    if (!PosSession::isChanged(_session, session))
        return;
    const std::optional<QString> oldRestaurant
        = _session ? std::optional<QString>(_session->restaurantId) : std::nullopt;
    const std::optional<QString> newRestaurant
        = session ? std::optional<QString>(session->restaurantId) : std::nullopt;
    const bool restaurantChanges = oldRestaurant != newRestaurant;
    _session = std::move(session);
    // The customer store answers for the signed-in restaurant's customers.
    if (restaurantChanges)
        _customers.setRestaurant(newRestaurant.value_or(QString()));
    if (restaurantChanges && oldRestaurant && !oldRestaurant->isEmpty()) {
        // Nothing of the restaurant left is kept to be shown or used while
        // the next one loads (or while none is signed in): its menu filter
        // would hide the new menu, its device parameters would charge the
        // new restaurant's payments on the old one's card terminal, its
        // tables and menu entries share ids with the new one's, its service
        // charge would be applied to the new one's orders until its row
        // loads (or for good, were the row missing), and its point-of-sale
        // configuration (PIN rules, rounding, what a waiter may do) would
        // rule the new one until its own is read, or for the whole session
        // were that read to fail. The old values are freed on a pool thread
        // (a large menu takes as long to free as to build). A first session
        // finds what was chosen before it (a menu filter) and the class-wide
        // values as the last load left them.
        releaseAside(std::exchange(_here, PerRestaurant {}), std::exchange(_menuMap, {}));
        _serviceCharge = 0;
        _posConfig.reset();
    }
    if (!restaurantChanges && _here.restaurant)
        return;

    // Waiters and printers belong to the device and keep their state.
    for (LoadSlot *slot : {&_posConfigLoad, &_here.orderTypesLoad, &_here.paymentTypesLoad, &_here.menuLoad,
             &_here.clientGroupsLoad, &_here.deliveryConfigLoad, &_here.receiptConfigLoad,
             &_here.loyaltyConfigLoad, &_here.promoNamesLoad, &_here.stationsLoad, &_here.paramsLoad})
        slot->state = PropertyState::none;
    startLoaders(true);
}

void RestaurantProvider::setLastSync(std::optional<PosSync> sync)
{
    if (!sync || sync->syncType != PosSync::kSettings)
        return;
    if (_lastSync && _lastSync->syncDate == sync->syncDate)
        return;
    _lastSync = std::move(sync);
    startLoaders(false);
}

bool RestaurantProvider::isChanged(
    const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const
{
    if (PosSession::isChanged(_session, session))
        return true;
    if (!sync || sync->syncType != PosSync::kSettings)
        return false;
    return !_lastSync || _lastSync->syncDate != sync->syncDate;
}

void RestaurantProvider::update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync)
{
    if (!sync || !isChanged(session, sync))
        return;
    setSession(session);
    setLastSync(sync);
}

void RestaurantProvider::startLoaders(bool withParams)
{
    start(&RestaurantProvider::getRestaurant, u"getRestaurant");
    start(&RestaurantProvider::getTables, u"getTables");
    start(&RestaurantProvider::getPosConfig, u"getPosConfig");
    start(&RestaurantProvider::getDeliveryConfig, u"getDeliveryConfig");
    start(&RestaurantProvider::getReceiptConfig, u"getReceiptConfig");
    start(&RestaurantProvider::getLoyaltyConfig, u"getLoyaltyConfig");
    start(&RestaurantProvider::getOrderTypes, u"getOrderTypes");
    start(&RestaurantProvider::getWaiters, u"getWaiters");
    start(&RestaurantProvider::getClientGroups, u"getClientGroups");
    start(&RestaurantProvider::getPaymentTypes, u"getPaymentTypes");
    start(&RestaurantProvider::getPromoNames, u"getPromoNames");
    start(&RestaurantProvider::getMenu, u"getMenu");
    start(&RestaurantProvider::getStations, u"getStations");
    if (withParams)
        start(&RestaurantProvider::loadParams, u"getParams");
}

// --- loaders ---------------------------------------------------------------------

QCoro::Task<> RestaurantProvider::getRestaurant()
{
    const std::optional<LoadRun> run = beginRestaurantLoad(_here.restaurantLoad);
    if (!run)
        co_return;
    QPointer<RestaurantProvider> self(this);
    try {
        auto reading = readAs(
            u"pos_restaurant"_s, byRestaurant(u"id = ?"_s, *run->restaurantId), &readFirst<PosRestaurant>);
        std::optional<PosRestaurant> restaurant = co_await std::move(reading);
        if (!self)
            co_return;
        // A missing row keeps the previous restaurant and its values.
        if (!restaurant) {
            abandonLoad(*run);
            co_return;
        }
        if (!claim(*run))
            co_return;
        _here.restaurant = std::move(restaurant);
        _serviceCharge = _here.restaurant->serviceCharge;
        emit appLanguage(_here.restaurant->languageApp);
        _lang = _here.restaurant->languageApp;
        stored(*run);
    } catch (...) {
        if (self)
            failLoad(*run);
        throw;
    }
}

QCoro::Task<> RestaurantProvider::getTables()
{
    logd(u"RestaurantProvider getTables: "_s + sessionForLog());
    const std::optional<LoadRun> run = beginRestaurantLoad(_here.tablesLoad);
    if (!run)
        co_return;
    QPointer<RestaurantProvider> self(this);
    try {
        QCoro::Task<FloorLoad> reading = readOnWorker(
            [restaurantId = *run->restaurantId](DbConnection &db) { return readFloor(db, restaurantId); });
        FloorLoad floor = co_await std::move(reading);
        if (!self || !claim(*run))
            co_return;
        _here.tables = std::move(floor.tables);
        _here.tableMap = std::move(floor.tableMap);
        _here.areaMap = std::move(floor.areaMap);
        stored(*run);
    } catch (...) {
        if (self)
            failLoad(*run);
        throw;
    }
}

QCoro::Task<> RestaurantProvider::getPosConfig()
{
    logd(u"RestaurantProvider getPosConfig: "_s + sessionForLog());
    return loadRows(_posConfigLoad, u"pos_config"_s, kByRestaurant, {}, &readFirst<PosConfig>,
        [](std::optional<PosConfig> value) { _posConfig = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getDeliveryConfig()
{
    logd(u"RestaurantProvider getDeliveryConfig"_s);
    return loadRows(_here.deliveryConfigLoad, u"pos_delivery_config"_s, kByRestaurant, {},
        &readFirst<PosDeliveryConfig>,
        [this](std::optional<PosDeliveryConfig> value) { _here.deliveryConfig = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getReceiptConfig()
{
    logd(u"RestaurantProvider getReceiptConfig"_s);
    return loadRows(_here.receiptConfigLoad, u"pos_receipt_config"_s, kByRestaurant, {},
        &readFirst<PosReceiptConfig>,
        [this](std::optional<PosReceiptConfig> value) { _here.receiptConfig = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getLoyaltyConfig()
{
    logd(u"RestaurantProvider getLoyaltyConfig"_s);
    return loadRows(_here.loyaltyConfigLoad, u"pos_loyalty_config"_s, kByRestaurant, {},
        &readFirst<PosLoyaltyConfig>,
        [this](std::optional<PosLoyaltyConfig> value) { _here.loyaltyConfig = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getOrderTypes()
{
    logd(u"RestaurantProvider getOrderTypes: "_s + sessionForLog());
    return loadRows(_here.orderTypesLoad, u"pos_order_type"_s, kByRestaurant, {}, &readAll<PosOrderType>,
        [this](QList<PosOrderType> value) { _here.orderTypes = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getWaiters()
{
    logd(u"RestaurantProvider getWaiters"_s);
    return loadRows(_waitersLoad, u"pos_user"_s, {}, {}, &readAll<PosUser>,
        [this](QList<PosUser> value) { _waiters = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getClientGroups()
{
    logd(u"RestaurantProvider getClientGroups"_s);
    const auto parse = [](const QList<Row> &rows) {
        QMap<qint64, PosClientGroup> groups;
        for (const PosClientGroup &group : readAll<PosClientGroup>(rows))
            groups.insert(group.id, group);
        return groups;
    };
    return loadRows(_here.clientGroupsLoad, u"pos_client_group"_s, kByRestaurant, {}, parse,
        [this](QMap<qint64, PosClientGroup> value) { _here.clientGroups = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getPaymentTypes()
{
    logd(u"RestaurantProvider getPaymentTypes: "_s + sessionForLog());
    const auto parse = [](const QList<Row> &rows) {
        // In ascending id: of two shown types with one method, the later stays.
        PaymentTypeMap types;
        for (const PosPaymentType &type : readAll<PosPaymentType>(rows)) {
            const std::optional<PosPaymentMethod> method
                = OptionalEnumConverter<PosPaymentMethod>::fromJson(type.paymentMethod);
            if (!method) {
                logd(u"RestaurantProvider getPaymentTypes: skipped type %1 with unknown payment method %2"_s
                         .arg(type.id)
                         .arg(type.paymentMethod));
                continue;
            }
            types.insert(*method, type);
        }
        return types;
    };
    return loadRows(_here.paymentTypesLoad, u"pos_payment_type"_s, u"restaurant_id = ? AND display_pos = 1"_s,
        u"id ASC"_s, parse, [this](PaymentTypeMap value) { _here.paymentTypes = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getPromoNames()
{
    logd(u"RestaurantProvider getPromoNames: "_s + sessionForLog());
    const auto parse = [](const QList<Row> &rows) {
        QMap<qint64, QString> names;
        for (const Row &row : rows)
            names.insert(row.value(u"id"_s).toLongLong(), row.value(u"name"_s).toString());
        return names;
    };
    return loadRows(_here.promoNamesLoad, u"pos_promotion"_s, kByRestaurant, {}, parse,
        [this](QMap<qint64, QString> value) { _here.promoNames = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getStations()
{
    logd(u"RestaurantProvider getStations"_s);
    return loadRows(_here.stationsLoad, u"pos_station"_s, kByRestaurant, {}, &readAll<PosStation>,
        [this](QList<PosStation> value) { _here.stations = std::move(value); });
}

QCoro::Task<> RestaurantProvider::getMenu()
{
    logd(u"RestaurantProvider getMenu"_s);
    const std::optional<LoadRun> run = beginRestaurantLoad(_here.menuLoad);
    if (!run)
        co_return;
    QPointer<RestaurantProvider> self(this);
    try {
        // The new menu is built aside and replaces the old one only when
        // complete, so a reader never sees half of it.
        QCoro::Task<MenuLoad> reading = readOnWorker(
            [restaurantId = *run->restaurantId](DbConnection &db) { return readMenu(db, restaurantId); });
        MenuLoad loaded = co_await std::move(reading);
        if (!self || !claim(*run)) {
            releaseAside(std::move(loaded));
            co_return;
        }
        // The replaced menu is freed on a pool thread: letting go of every
        // entry would take the window's thread about as long as building it.
        releaseAside(std::exchange(_here.menu, std::move(loaded.menu)),
            std::exchange(_menuMap, std::move(loaded.menuMap)));
        _here.categoryStations = std::move(loaded.categoryStations);
        _here.menuFilters = std::move(loaded.filters);
        const QList<PosMenuFilter> &filters = _here.menuFilters;
        // A filter the restaurant no longer has (a settings download took it
        // away) would leave the menu's top level empty: the first one is
        // chosen instead, as at a sign-in.
        const bool filterKept = std::any_of(filters.cbegin(), filters.cend(),
            [this](const PosMenuFilter &filter) { return filter.id == _here.filterId; });
        if (filters.isEmpty())
            _here.filterId = 0;
        else if (!filterKept)
            _here.filterId = filters.first().id;
        _here.dictionaryCategories = std::move(loaded.dictionary);
        stored(*run);
    } catch (...) {
        if (self)
            failLoad(*run);
        throw;
    }
}

QCoro::Task<QMap<QString, PosParams>> RestaurantProvider::getParams(bool forced)
{
    logd(u"RestaurantProvider getParams"_s);
    if (!_here.params.isEmpty() && !forced)
        co_return std::as_const(_here.params);
    const std::optional<LoadRun> run = beginRestaurantLoad(_here.paramsLoad);
    if (!run)
        co_return std::as_const(_here.params);
    QPointer<RestaurantProvider> self(this);
    try {
        QCoro::Task<QMap<QString, PosParams>> reading = readOnWorker(
            [restaurantId = *run->restaurantId](DbConnection &db) { return readParams(db, restaurantId); });
        QMap<QString, PosParams> params = co_await std::move(reading);
        if (!self)
            co_return params;
        if (claim(*run)) {
            _here.params = std::move(params);
            stored(*run);
        }
        co_return std::as_const(_here.params);
    } catch (...) {
        if (self)
            failLoad(*run);
        throw;
    }
}

QCoro::Task<QList<PrinterSettings>> RestaurantProvider::getPrinterConfig(bool forced)
{
    logd(u"RestaurantProvider getPrinterConfig"_s);
    if (_printersLoad.state != PropertyState::none && !forced)
        co_return std::as_const(_printers);
    const LoadRun run = beginDeviceLoad(_printersLoad);
    QPointer<RestaurantProvider> self(this);
    try {
        DbQuery options;
        options.order = u"id"_s;
        auto reading = readAs(u"pos_printer_config"_s, std::move(options), &readAll<PrinterSettings>);
        QList<PrinterSettings> printers = co_await std::move(reading);
        if (!self)
            co_return printers;
        if (claim(run)) {
            _printers = std::move(printers);
            stored(run);
        }
        co_return std::as_const(_printers);
    } catch (...) {
        if (self)
            failLoad(run);
        throw;
    }
}

QCoro::Task<> RestaurantProvider::getAppDirectory()
{
    // The pictures' own folder (the synchronisation stores them there);
    // never the documents directory with the database and the log.
    const QString pictures = StandardAppDirectories::picturesPath();
    if (pictures.isEmpty())
        logd(u"RestaurantProvider getAppDirectory: no folder for pictures"_s);
    _appDir = pictures; // empty: no picture is found, and no new look-up starts

    notify();
    co_return;
}

// --- lazy getters ------------------------------------------------------------------

void RestaurantProvider::start(Loader loader, QStringView name)
{
    fireAndForget((this->*loader)(), u"RestaurantProvider "_s + name.toString());
}

template <class V>
const V &RestaurantProvider::lazily(
    const V &value, bool empty, const LoadSlot &slot, Loader loader, QStringView name)
{
    if (empty && slot.state == PropertyState::none)
        start(loader, name);
    return value;
}

QCoro::Task<> RestaurantProvider::loadParams()
{
    return withoutResult(getParams());
}

QCoro::Task<> RestaurantProvider::loadPrinters()
{
    return withoutResult(getPrinterConfig());
}

const std::optional<PosConfig> &RestaurantProvider::posConfig()
{
    return lazily(
        _posConfig, !_posConfig, _posConfigLoad, &RestaurantProvider::getPosConfig, u"getPosConfig");
}

const std::optional<PosDeliveryConfig> &RestaurantProvider::deliveryConfig()
{
    return lazily(_here.deliveryConfig, !_here.deliveryConfig, _here.deliveryConfigLoad,
        &RestaurantProvider::getDeliveryConfig, u"getDeliveryConfig");
}

const std::optional<PosReceiptConfig> &RestaurantProvider::receiptConfig()
{
    return lazily(_here.receiptConfig, !_here.receiptConfig, _here.receiptConfigLoad,
        &RestaurantProvider::getReceiptConfig, u"getReceiptConfig");
}

const std::optional<PosLoyaltyConfig> &RestaurantProvider::loyaltyConfig()
{
    return lazily(_here.loyaltyConfig, !_here.loyaltyConfig, _here.loyaltyConfigLoad,
        &RestaurantProvider::getLoyaltyConfig, u"getLoyaltyConfig");
}

const QHash<QString, QList<PosMenu>> &RestaurantProvider::menu()
{
    return lazily(_here.menu, _here.menu.isEmpty(), _here.menuLoad, &RestaurantProvider::getMenu, u"getMenu");
}

const QMap<qint64, PosClientGroup> &RestaurantProvider::clientGroups()
{
    return lazily(_here.clientGroups, _here.clientGroups.isEmpty(), _here.clientGroupsLoad,
        &RestaurantProvider::getClientGroups, u"getClientGroups");
}

const PaymentTypeMap &RestaurantProvider::paymentTypes()
{
    return lazily(_here.paymentTypes, _here.paymentTypes.isEmpty(), _here.paymentTypesLoad,
        &RestaurantProvider::getPaymentTypes, u"getPaymentTypes");
}

const QMap<qint64, QString> &RestaurantProvider::promoNames()
{
    return lazily(_here.promoNames, _here.promoNames.isEmpty(), _here.promoNamesLoad,
        &RestaurantProvider::getPromoNames, u"getPromoNames");
}

const QMap<QString, PosParams> &RestaurantProvider::params()
{
    return lazily(_here.params, _here.params.isEmpty(), _here.paramsLoad, &RestaurantProvider::loadParams,
        u"getParams");
}

const QList<PosUser> &RestaurantProvider::waiters()
{
    return lazily(_waiters, _waiters.isEmpty(), _waitersLoad, &RestaurantProvider::getWaiters, u"getWaiters");
}

const QList<PosOrderType> &RestaurantProvider::orderTypes()
{
    return lazily(_here.orderTypes, _here.orderTypes.isEmpty(), _here.orderTypesLoad,
        &RestaurantProvider::getOrderTypes, u"getOrderTypes");
}

const QList<PosStation> &RestaurantProvider::stations()
{
    return lazily(_here.stations, _here.stations.isEmpty(), _here.stationsLoad,
        &RestaurantProvider::getStations, u"getStations");
}

const QList<PrinterSettings> &RestaurantProvider::printers()
{
    return lazily(_printers, _printers.isEmpty(), _printersLoad, &RestaurantProvider::loadPrinters,
        u"getPrinterConfig");
}

const std::optional<QString> &RestaurantProvider::appDir()
{
    if (!_appDir)
        start(&RestaurantProvider::getAppDirectory, u"getAppDirectory");
    return _appDir;
}

std::optional<QString> RestaurantProvider::appFile(const QString &name)
{
    const std::optional<QString> &directory = appDir();
    if (!directory)
        return std::nullopt;
    return plainFilePath(*directory, name);
}

void RestaurantProvider::setFilterId(qint64 id)
{
    _here.filterId = id;
    notify();
}

// --- class-wide --------------------------------------------------------------------

const std::optional<PosConfig> &RestaurantProvider::cachedPosConfig()
{
    return _posConfig;
}

double RestaurantProvider::serviceCharge()
{
    return _serviceCharge;
}

QString RestaurantProvider::lang()
{
    return _lang;
}

const QHash<QString, PosMenu> &RestaurantProvider::menuMap()
{
    return _menuMap;
}

QCoro::Task<> RestaurantProvider::save(PosRestaurant restaurant)
{
    const Row row = restaurant.toJsonDB();
    logd(u"RestaurantProvider save restaurant: "_s + logJson(row));
    QCoro::Task<qint64> writing = DB::insert(u"pos_restaurant"_s, row);
    co_await std::move(writing);
}

QCoro::Task<> RestaurantProvider::updatePosConfig(QString restaurantId, qint64 delay)
{
    // The cache holds the current restaurant's configuration; an answer for
    // another restaurant must not touch it.
    const auto cachedHere
        = [&restaurantId] { return _posConfig && _posConfig->restaurantId == restaurantId; };
    if (cachedHere() && _posConfig->printerDisconnectDelay == delay)
        co_return;
    QCoro::Task<int> updating = DB::rawUpdate(
        u"UPDATE pos_config SET printer_disconnect_delay = ? WHERE restaurant_id = ? AND printer_disconnect_delay <> ?"_s,
        {delay, restaurantId, delay});
    co_await std::move(updating);
    // The row holds the delay now, whether this statement wrote it or an
    // earlier one did while the cache was being loaded from the old row: the
    // cache follows in both cases, or it would keep the old delay until the
    // next settings download.
    if (cachedHere())
        _posConfig->printerDisconnectDelay = delay;
}

// --- menu, tables and search -------------------------------------------------------

std::optional<qint64> RestaurantProvider::getFirstCategoryId(const QString &parentId) const
{
    if (!_posConfig || !_posConfig->useOptionCategories)
        return std::nullopt;
    QList<qint64> categories;
    for (const PosMenu &entry : _here.menu.value(parentId)) {
        if (!entry.isOption && !categories.contains(entry.dictionaryCategoryId))
            categories.append(entry.dictionaryCategoryId);
    }
    if (categories.isEmpty() || categories.contains(0))
        return std::nullopt;
    return categories.first();
}

QCoro::Task<QList<PosMenu>> RestaurantProvider::searchMenu(QString query, QString restaurantId, bool delivery)
{
    logd(u"RestaurantProvider searchMenu: "_s + query);
    const std::optional<MenuSearch::Statement> statement = MenuSearch::byWords(query, restaurantId, delivery);
    if (!statement)
        co_return QList<PosMenu> {};
    QCoro::Task<QList<PosMenu>> reading = rawReadAll<PosMenu>(statement->args, statement->sql);
    QList<PosMenu> found = co_await std::move(reading);
    co_return found;
}

QCoro::Task<std::optional<PosMenu>> RestaurantProvider::searchMenuByPlu(
    QString plu, QString restaurantId, bool delivery)
{
    logd(u"RestaurantProvider searchMenuByPlu: "_s + plu);
    const std::optional<MenuSearch::Statement> statement = MenuSearch::byPlu(plu, restaurantId, delivery);
    if (!statement)
        co_return std::nullopt;
    // A scan comes while the staff work: the record is made on the worker
    // like every other read of the menu, the window's thread only gets it.
    QCoro::Task<std::optional<PosMenu>> reading
        = readOnWorker([args = statement->args, sql = statement->sql](
                           DbConnection &db) { return readFirst<PosMenu>(db.rawQuery(args, sql)); });
    std::optional<PosMenu> found = co_await std::move(reading);
    co_return found;
}

QCoro::Task<QList<PosTable>> RestaurantProvider::getTableList(QString restaurantId, QString areaId)
{
    DbQuery options = byRestaurant(kByRestaurant, restaurantId);
    if (!areaId.isEmpty()) {
        options.where += u" AND area_id = ?"_s;
        options.whereArgs.append(areaId);
    }
    logd(u"RestaurantProvider getTableList: "_s + options.where + u", "_s + areaId);
    auto reading = readAs(u"pos_table"_s, std::move(options), &readAll<PosTable>);
    QList<PosTable> tables = co_await std::move(reading);
    co_return tables;
}

QCoro::Task<QList<PosArea>> RestaurantProvider::getAreaList(QString restaurantId)
{
    logd(u"RestaurantProvider getAreaList"_s);
    auto reading = readAs(u"pos_area"_s, byRestaurant(kByRestaurant, restaurantId), &readAll<PosArea>);
    QList<PosArea> areas = co_await std::move(reading);
    co_return areas;
}

void RestaurantProvider::setTableSource(TableSource source)
{
    _tableSource = std::move(source);
}

QCoro::Task<QMap<QString, TableInfo>> RestaurantProvider::loadTablesApi()
{
    if (!_here.restaurant)
        co_return QMap<QString, TableInfo> {};
    if (!_tableSource)
        throw std::logic_error("RestaurantProvider loadTablesApi: no table source");
    const QString restaurantId = _here.restaurant->id;
    const TableSource source = _tableSource;
    QPointer<RestaurantProvider> self(this);
    QCoro::Task<QList<TableInfo>> listing = source(restaurantId);
    const QList<TableInfo> list = co_await std::move(listing);
    QMap<QString, TableInfo> tables;
    for (const TableInfo &table : list)
        tables.insert(table.id, table);
    // A list asked for a restaurant the cache has since left is not kept.
    if (self && self->_here.restaurant && self->_here.restaurant->id == restaurantId)
        _here.tablesApi = tables;
    co_return tables;
}

// --- device parameters and printer configurations ------------------------------------

QCoro::Task<std::optional<PosParams>> RestaurantProvider::saveParam(PosParams param)
{
    logd(u"RestaurantProvider saveParam: "_s + logJson(param.toJson()));
    const Row row = param.toJsonDB();
    QPointer<RestaurantProvider> self(this);
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    QCoro::Task<> writing
        = db.transaction([row](DbConnection &connection) { connection.insert(u"pos_params"_s, row); });
    co_await std::move(writing);
    if (!self)
        co_return std::nullopt;
    QCoro::Task<QMap<QString, PosParams>> reloading = getParams(true);
    co_await std::move(reloading);
    if (!self)
        co_return std::nullopt;
    const QString current = _session ? _session->restaurantId : QString();
    const auto found = _here.params.constFind(PosParams::plainName(param.name, param.restaurantId, current));
    if (found == _here.params.constEnd() || found->restaurantId != param.restaurantId)
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<std::optional<PrinterSettings>> RestaurantProvider::savePrinterConfig(PrinterSettings config)
{
    logd(u"RestaurantProvider savePrinterConfig: "_s + logJson(config.toJson()));
    const Row row = config.toJsonDB();
    QPointer<RestaurantProvider> self(this);
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    QCoro::Task<> writing = db.transaction(
        [row](DbConnection &connection) { connection.insert(u"pos_printer_config"_s, row); });
    co_await std::move(writing);
    if (!self)
        co_return std::nullopt;
    QCoro::Task<QList<PrinterSettings>> reloading = getPrinterConfig(true);
    co_await std::move(reloading);
    if (!self)
        co_return std::nullopt;
    if (!config.id) {
        // A new printer got the highest id.
        if (_printers.isEmpty())
            co_return std::nullopt;
        co_return std::as_const(_printers).last();
    }
    for (const PrinterSettings &printer : std::as_const(_printers)) {
        if (printer.id == config.id)
            co_return printer;
    }
    co_return std::nullopt;
}

QCoro::Task<> RestaurantProvider::deletePrinterConfig(PrinterSettings config)
{
    const QVariant id = config.id ? QVariant(*config.id) : QVariant();
    QPointer<RestaurantProvider> self(this);
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    QCoro::Task<> deleting = db.transaction(
        [id](DbConnection &connection) { connection.remove(u"pos_printer_config"_s, u"id"_s, id); });
    co_await std::move(deleting);
    if (!self)
        co_return;
    QCoro::Task<QList<PrinterSettings>> reloading = getPrinterConfig(true);
    co_await std::move(reloading);
}

QMap<qint64, QList<qint64>> RestaurantProvider::getPrinterStations(const QList<qint64> &stationIds) const
{
    return PrinterRouting::stationsByPrinter(_printers, stationIds);
}

std::optional<PrinterSettings> RestaurantProvider::getPrinterToOpenCashBox(
    std::optional<qint64> printerNumber) const
{
    return PrinterRouting::cashDrawerPrinter(_printers, printerNumber);
}

} // namespace quelby
