#include "orders/order_provider.h"

#include "db/db.h"
#include "db/db_handle.h"
#include "db/db_records.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/restaurant_rows.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "orders/line_limits.h"
#include "orders/order_provider_promo.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "sync/sync_provider.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kOpenOrderPiece = u" OR (status = ? AND status_kitchen NOT IN (?, ?))"_s;

QVariantList openOrderArgs()
{
    return {enumCode(OrderStatus::paid), enumCode(OrderStatus::paid), enumCode(OrderStatusKitchen::processed),
        enumCode(OrderStatusKitchen::removed)};
}

// The open order's lines, with the names the menu gives them now. A line keeps
// the price it was stored with: its discount and taxes, the invoices, the
// kitchen tickets and the server were all made from that price, and a menu
// change does not reprice what was ordered (nor what was already paid).
QString lineQuery()
{
    const QString zero = QStringView(kZeroUuid).toString();
    return u"SELECT oi.*, mi.parent_id AS menu_parent_id, CASE WHEN mi.name is not null and mi2.name "
           "is not null and mi2.is_option = 1 THEN mi.name || '[nbsp]' || mi2.name WHEN mi.name is not "
           "null and (oi.menu_sub_id = '' or oi.menu_sub_id = '"_s
        + zero
        + u"') THEN mi.name ELSE oi.name END AS name FROM pos_order_item oi LEFT JOIN pos_menu mi ON "
          "oi.menu_id = mi.id AND "_s
        + restaurant_rows::joinedWithin(u"mi"_s, u"oi.restaurant_id"_s)
        + u" LEFT JOIN pos_menu mi2 ON oi.menu_sub_id = mi2.id AND "_s
        + restaurant_rows::joinedWithin(u"mi2"_s, u"oi.restaurant_id"_s)
        + u" WHERE order_id = ? ORDER BY oi.grouping ASC, oi.id ASC, oi.local_id ASC"_s;
}

// The open order as one job of the worker reads it: its row, and its lines,
// invoices and split rows as records, the lines already sorted into
// products, options and multi-component members. An order of hundreds of
// lines reaches the window's thread ready to swap in.
struct OpenOrderRead
{
    std::optional<PosOrder> order;
    QList<PosOrderItem> items;
    OptionMap options;
    MemberMap members;
    // The courses the lines name, each once, in the lines' order.
    QList<qint64> courses;
    // Lines above the bounds of a line's units or parts.
    qsizetype beyondBound = 0;
    QList<PosInvoice> invoices;
    QList<PosOrderSplit> splits;
};

// Runs on the worker; an order that is not open reads as none.
OpenOrderRead readOpenOrder(DbConnection &db, const QVariantList &orderArgs, const QString &orderId)
{
    OpenOrderRead read;
    const QList<Row> rows = db.query(u"pos_order"_s,
        {.where = u"restaurant_id = ? AND id = ? AND (status < ?"_s + kOpenOrderPiece + u")"_s,
            .whereArgs = orderArgs});
    if (rows.isEmpty())
        return read;
    read.order = PosOrder::fromJsonDB(rows.first());
    // The courses in use, each once: looked up in a set, so that the pass
    // follows the lines however many courses they name.
    QSet<qint64> courses;
    for (PosOrderItem &line : recordsOf<PosOrderItem>(DbRows::read(db, {orderId}, lineQuery()))) {
        if (line.grouping > 0 && !courses.contains(line.grouping)) {
            courses.insert(line.grouping);
            read.courses.append(line.grouping);
        }
        if (line.itemParentId < 1 && line.localParentId.isEmpty()) {
            if (line.isMulti()) {
                QList<PosOrderItem> &group = read.members[line.componentId];
                line.isFragment = !group.isEmpty();
                group.append(line);
            }
            read.beyondBound += !withinLineBounds(line);
            read.items.append(std::move(line));
        } else {
            read.beyondBound += !partsWithinBound(line);
            read.options[OrderProvider::parentKey(line)].append(std::move(line));
        }
    }
    for (const Row &row : db.query(u"pos_invoice"_s,
             {.where = u"order_id = ? AND status <> ?"_s,
             .whereArgs = {orderId, enumCode(InvoiceStatus::draft)}}))
        read.invoices.append(PosInvoice::fromJsonDB(row));
    for (const Row &row : db.query(u"pos_order_split"_s,
             {.where = u"order_id = ? AND is_deleted = 0"_s,
             .whereArgs = {orderId},
             .order = u"person ASC"_s}))
        read.splits.append(PosOrderSplit::fromJsonDB(row));
    return read;
}

} // namespace

OrderProvider::OrderProvider(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(clock)
{ }

OrderProvider::~OrderProvider() = default;

void OrderProvider::notify()
{
    emit changed();
}

QString OrderProvider::now() const
{
    return _clock.now().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString OrderProvider::currentUser() const
{
    const std::optional<PosUser> &waiter = SessionProvider::waiter();
    if (waiter)
        return waiter->id;
    return _session ? _session->id : QString();
}

// --- setters -------------------------------------------------------------------

void OrderProvider::setPerson(qint64 person)
{
    _person = person == _person ? 0 : person;
    notify();
}

void OrderProvider::setSplitMode(bool splitMode)
{
    _splitMode = splitMode;
    notify();
}

void OrderProvider::setGroupNum(qint64 groupNum)
{
    _groupNum = groupNum;
    notify();
}

void OrderProvider::setIsExternalPaid(const QString &orderId, bool paid)
{
    if (orderId.isEmpty() || !_order || _order->id != orderId)
        return;
    _isExternalPaid = paid;
    _externalPaidOrderId = orderId;
    notify();
}

bool OrderProvider::externalPaidKnown() const
{
    return _order && !_externalPaidOrderId.isEmpty() && _order->id == _externalPaidOrderId;
}

bool OrderProvider::externalPaymentBlocked() const
{
    // Only an order from an outside system has a channel that answers; an
    // order of ours handed to an outside courier is paid here.
    if (!_order || !_isExternal || _order->externalSystem.isEmpty())
        return false;
    return !externalPaidKnown() || _isExternalPaid;
}

// --- wiring --------------------------------------------------------------------

OrderProvider &OrderProvider::addTo(ProviderTree &tree, const Clock &clock)
{
    auto engine = std::make_unique<OrderProvider>(clock);
    OrderProvider &added = *engine;
    tree.addDependent(std::move(engine), [](QObject &provider, const ProviderTree &t) {
        static_cast<OrderProvider &>(provider).update(SessionProvider::session(), t.sync().lastSync());
    });
    return added;
}

void OrderProvider::update(const std::optional<PosSession> &current, const std::optional<PosSync> &last)
{
    if (last && isChanged(current, last)) {
        const bool started = current && (!_session || _session->restaurantId != current->restaurantId);
        // Signed in to another restaurant than the last one served (a
        // sign-out may lie between): what the engine read for that one is
        // read again for this one.
        const bool switched = current && !current->restaurantId.isEmpty() && !_servedRestaurant.isEmpty()
            && current->restaurantId != _servedRestaurant;
        if (current && !current->restaurantId.isEmpty())
            _servedRestaurant = current->restaurantId;
        setSession(current);
        setLastSync(last);
        if (switched)
            reloadRestaurantData();
        // Card payments a previous run left started are asked about at once,
        // and again for as long as the program runs.
        if (started) {
            fireAndForget(askTerminalAgain({}), u"OrderProvider resolveCardAttempts"_s);
            keepAskingTerminal(kAskTerminalMs);
        }
        return;
    }
    if (isSettingsChanged(last))
        setLastSyncSettings(last);
}

namespace {

// A mark is another when its time or its restaurant differs: two
// restaurants' rounds may carry the same server time.
bool sameMark(const std::optional<PosSync> &kept, const PosSync &sync)
{
    return kept && kept->syncDate == sync.syncDate && kept->restaurantId == sync.restaurantId;
}

} // namespace

bool OrderProvider::isChanged(
    const std::optional<PosSession> &current, const std::optional<PosSync> &sync) const
{
    if (PosSession::isChanged(_session, current))
        return true;
    return sync && sync->syncType == PosSync::kOrders && !sameMark(_lastSync, *sync);
}

bool OrderProvider::isSettingsChanged(const std::optional<PosSync> &sync) const
{
    return sync && sync->syncType == PosSync::kSettings && !sameMark(_lastSyncSettings, *sync);
}

void OrderProvider::setSession(const std::optional<PosSession> &session)
{
    if (PosSession::isChanged(_session, session))
        _session = session;
}

void OrderProvider::setLastSync(const std::optional<PosSync> &sync)
{
    if (!sync || sync->syncType != PosSync::kOrders || sameMark(_lastSync, *sync))
        return;
    _lastSync = sync;
    if (_orderId.isEmpty())
        return;
    fireAndForget(getOrder(_orderId, _here.integration, false, _tableId), u"OrderProvider getOrder"_s);
}

void OrderProvider::reloadRestaurantData()
{
    const std::optional<RestaurantIntegration> previous = _here.integration;
    _here = PerRestaurant {};
    fireAndForget(
        [](QPointer<OrderProvider> self, std::optional<RestaurantIntegration> previous) -> QCoro::Task<> {
            auto reading = self->getRestaurantIntegration();
            co_await std::move(reading);
            if (!self || self->_orderId.isEmpty())
                co_return;
            // An order left open in the other restaurant is read again
            // within this one, where it is not found: the engine holds no
            // order of it. The read needs an integration; without a row of
            // the new restaurant the last one's serves only to let it go.
            const std::optional<RestaurantIntegration> integration
                = self->_here.integration ? self->_here.integration : previous;
            auto loading = self->getOrder(self->_orderId, integration, true, self->_tableId);
            co_await std::move(loading);
        }(this, previous),
        u"OrderProvider _getRestaurantIntegration"_s);
    fireAndForget(getPromo(), u"OrderProvider getPromo"_s);
}

void OrderProvider::setLastSyncSettings(const std::optional<PosSync> &sync)
{
    if (!isSettingsChanged(sync))
        return;
    logd(u"OrderProvider set _lastSyncSettings: "_s + logJson(sync->toJson()));
    _lastSyncSettings = sync;
    fireAndForget(getRestaurantIntegration(), u"OrderProvider _getRestaurantIntegration"_s);
    fireAndForget(getPromo(), u"OrderProvider getPromo"_s);
}

// --- line maps -----------------------------------------------------------------

ItemId OrderProvider::parentKey(const PosOrderItem &option)
{
    if (isUsableUuid(option.localParentId))
        return option.localParentId;
    return option.itemParentId;
}

QList<PosOrderItem> OrderProvider::itemOptions(const PosOrderItem &line, const OptionMap &map)
{
    QList<PosOrderItem> out;
    const ItemId id = line.getItemId();
    if (auto it = map.find(id); it != map.end())
        out = it->second;
    const ItemId server = line.getItemId(false);
    if (server != id) {
        if (auto it = map.find(server); it != map.end())
            out.append(it->second);
    }
    return out;
}

QList<PosOrderItem> OrderProvider::itemMembers(const PosOrderItem &line, const MemberMap &map)
{
    if (line.isMulti()) {
        if (auto it = map.find(line.componentId); it != map.end())
            return it->second;
    }
    return {line};
}

QList<PosOrderItem> OrderProvider::getItemOptions(const PosOrderItem &line) const
{
    return itemOptions(line, _options);
}

QList<PosOrderItem> OrderProvider::getItemMembers(const PosOrderItem &line) const
{
    return itemMembers(line, _members);
}

QList<PosOrderItem> OrderProvider::getItemOptionsAll(const PosOrderItem &line) const
{
    if (line.isMulti() && _members.count(line.componentId)) {
        QList<PosOrderItem> out;
        for (const PosOrderItem &member : _members.at(line.componentId))
            out.append(getItemOptions(member));
        return out;
    }
    return getItemOptions(line);
}

std::pair<ItemId, qsizetype> OrderProvider::itemOptionIndex(
    const PosOrderItem &line, const QString &menuId, const OptionMap &map)
{
    const auto search = [&](const ItemId &key) -> qsizetype {
        auto it = map.find(key);
        if (it == map.end())
            return -1;
        for (qsizetype i = 0; i < it->second.size(); ++i) {
            if (it->second.at(i).menuId == menuId)
                return i;
        }
        return -1;
    };
    const ItemId id = line.getItemId();
    qsizetype found = search(id);
    if (found >= 0)
        return {id, found};
    const ItemId server = line.getItemId(false);
    if (server != id)
        return {server, search(server)};
    return {id, -1};
}

void OrderProvider::removeItemOptions(const PosOrderItem &line, OptionMap &map)
{
    map.erase(line.getItemId());
    map.erase(line.getItemId(false));
}

void OrderProvider::replaceItemOptions(
    const PosOrderItem &line, const QList<PosOrderItem> &optionLines, OptionMap &map)
{
    removeItemOptions(line, map);
    for (const PosOrderItem &option : optionLines)
        map[parentKey(option)].append(option);
}

void OrderProvider::updateItemMembers()
{
    _members.clear();
    for (PosOrderItem &line : _items) {
        if (!line.isMulti()) {
            line.isFragment = false;
            continue;
        }
        QList<PosOrderItem> &group = _members[line.componentId];
        line.isFragment = !group.isEmpty();
        group.append(line);
    }
}

void OrderProvider::applyLineEdits(const LineEdits &edits)
{
    for (const auto &[index, line] : edits.lines) {
        // The index is where the line was when the change was built; the
        // line is found again by its key should the lines have moved since.
        qsizetype at = index;
        if (at >= _items.size() || _items.at(at).getItemId() != line.getItemId())
            at = indexOf(line);
        if (at >= 0)
            _items[at] = line;
    }
    updateItemMembers();
    for (const auto &[line, options] : edits.options)
        replaceItemOptions(line, options, _options);
}

void OrderProvider::addItemMembers(
    const PosOrderItem &head, const QList<PosOrderItem> &lines, const OptionMap &optionMap)
{
    for (const auto &[key, list] : optionMap)
        _options[key] = list;
    if (head.isMulti()) {
        _members[head.componentId] = lines;
        _items.append(lines);
    } else {
        _items.append(head);
    }
}

qsizetype OrderProvider::indexOf(const PosOrderItem &line) const
{
    const ItemId id = line.getItemId();
    for (qsizetype i = 0; i < _items.size(); ++i) {
        if (_items.at(i).getItemId() == id)
            return i;
    }
    return -1;
}

const PosPromotion *OrderProvider::findPromo(qint64 id) const
{
    if (id < 1)
        return nullptr;
    for (const PosPromotion &promotion : _here.promo) {
        if (promotion.id == id)
            return &promotion;
    }
    return nullptr;
}

QString OrderProvider::lineCategory(const PosOrderItem &line) const
{
    if (!line.menuParentId.isEmpty())
        return line.menuParentId;
    const auto &menu = RestaurantProvider::menuMap();
    auto it = menu.constFind(line.menuId);
    return it == menu.constEnd() ? QString() : it->parentId;
}

// --- the edit pattern's shared steps -------------------------------------------

QCoro::Task<> OrderProvider::requireUnlocked()
{
    auto lockCheck = checkIsLocked();
    co_await std::move(lockCheck);
    if (_locked)
        throw std::runtime_error("order_locked");
}

QCoro::Task<> OrderProvider::commit(OrderBatch batch, QString orderId)
{
    auto marking = SyncProvider::skipOrder(orderId);
    // Marked before the write: a merge of a server answer that starts while
    // the transaction runs leaves this order alone.
    co_await std::move(marking);
    const QString updated = now();
    auto opening = DB::getDb();
    DbHandle db = co_await std::move(opening);
    auto writing = db.transaction([batch = std::move(batch), updated, orderId](DbConnection &c) {
        batch.run(c);
        c.rawUpdate(u"UPDATE pos_order SET updated = ?, sync_date = 0 WHERE id = ?"_s, {updated, orderId});
    });
    co_await std::move(writing);
    if (_order && _order->id == orderId) {
        _order->updated = updated;
        _order->syncDate = 0;
    }
}

void OrderProvider::renewLock()
{
    fireAndForget(
        [](QPointer<OrderProvider> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<bool> running = self->loadOrderLock(true, u"edit"_s);
            co_await std::move(running);
        }(this),
        u"OrderProvider loadOrderLock"_s);
}

QCoro::Task<> OrderProvider::finishChange(QString orderId, bool bonusChanged, bool notifyAfterChecks)
{
    if (bonusChanged)
        fireAndForget(onPromoBonusChanged(orderId), u"OrderProvider _onPromoBonusChanged"_s);
    // The persons' shares follow the lines they are cut from.
    refreshTotals();
    if (!notifyAfterChecks)
        notify();
    auto promoCheck = checkPromo();
    co_await std::move(promoCheck);
    auto appliedPromoCheck = checkAppliedPromo();
    co_await std::move(appliedPromoCheck);
    // A promotion applied, removed or re-fitted by the checks moved the
    // total again: the shares are cut from the lines as they now stand.
    refreshTotals();
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
}

// --- loading -------------------------------------------------------------------

QCoro::Task<> OrderProvider::getOrder(
    QString orderId, std::optional<RestaurantIntegration> integration, bool reload, QString tableId)
{
    logd(u"OrderProvider getOrder: "_s + (_session ? logJson(_session->toJson()) : u"null"_s)
        + u", reload: "_s + (reload ? u"true"_s : u"false"_s));
    if (!_session || !integration)
        co_return;
    if (_loading) {
        // A sync round that lands during a load of the same order is read
        // by one more pass when this one ends, never dropped.
        if (orderId == _orderId)
            _reloadPending = true;
        co_return;
    }
    _loading = true;
    try {
        if (orderId != _orderId || reload) {
            _tableId = tableId;
            _orderId = orderId;
            _here.integration = integration;
            _person = 0;
            _splitMode = false;
            const bool keep = _orderLock && _orderLock->event == u"open" && _orderLock->orderId == orderId
                && _orderLock->deviceId == _session->deviceId && _orderLock->userId == currentUser();
            if (!keep)
                _orderLock.reset();
            _draftInvoice.reset();
            _groups.clear();
            _orderLeft = false;
        } else {
            // The same order read again (its restaurant's integration
            // changed, say): what the staff are in the middle of (a part
            // payment's draft, the person paying) stays.
            _here.integration = integration;
        }
        // The load's last checks run after the engine's mutex is let go; a
        // provider gone meanwhile (a teardown) is not touched again.
        const QPointer<OrderProvider> self(this);
        do {
            _reloadPending = false;
            auto loading = loadOpenOrder(orderId, reload);
            co_await std::move(loading);
            if (!self)
                co_return;
        } while (_reloadPending && _orderId == orderId && _session);
    } catch (...) {
        _loading = false;
        _reloadPending = false;
        throw;
    }
    _loading = false;
    notify();
    // A card payment of the order left started (a program that stopped, a
    // dialog given up) is asked about again, unless a dialog owns it.
    if (!_resolving && std::any_of(_invoices.cbegin(), _invoices.cend(), [this](const PosInvoice &invoice) {
            return isStartedCardAttempt(invoice) && !_claimedAttempts.contains(invoice.id);
        }))
        fireAndForget(askTerminalAgain(orderId), u"OrderProvider resolveCardAttempts"_s);
}

QCoro::Task<> OrderProvider::loadOpenOrder(QString orderId, bool reload)
{
    // The engine may go while the load waits (the program's or a test's
    // teardown): it is not touched again, nor its mutex unlocked.
    const QPointer<OrderProvider> self(this);
    if (!_here.integrationLoaded) {
        auto restaurantRead = getRestaurantIntegration();
        co_await std::move(restaurantRead);
        if (!self)
            co_return;
    }
    if (!_session)
        co_return;

    // The whole reload is one step under the engine's mutex: an edit waits
    // for it, and never sees lines without their invoices, promotions or
    // customer discount.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const auto gone = [&self, &guard] {
        if (self)
            return false;
        guard.drop();
        return true;
    };
    if (gone() || !_session)
        co_return;
    QVariantList args {_session->restaurantId, orderId};
    args.append(openOrderArgs());
    // Everything of the order is read before anything is reset, so the
    // visible order goes from the old state to the new one in one step.
    auto opening = DB::getDb();
    const DbHandle db = co_await std::move(opening);
    if (gone())
        co_return;
    auto reading = db.run([args, orderId](DbConnection &c) { return readOpenOrder(c, args, orderId); });
    OpenOrderRead read = co_await std::move(reading);
    if (gone() || !_session)
        co_return;
    _order.reset();
    _deliveryConfig.reset();
    _client.reset();
    _clientAddress.reset();
    _clientGroup.reset();
    _invoices.clear();
    _items.clear();
    _similar.clear();
    _options.clear();
    _members.clear();
    _parts.clear();
    _unassigned = {};
    _splitRows.clear();
    _readOnly = false;
    _total = _subtotal = _discounts = _discountsPromo = _serviceCharge = _totalDue = _overpaid = 0;
    _isExternal = false;
    // The channel's answer belongs to the order it was read for; a reload of
    // that order keeps it.
    if (_externalPaidOrderId != orderId) {
        _isExternalPaid = false;
        _externalPaidOrderId.clear();
    }
    if (!read.order)
        co_return;
    _order = std::move(read.order);
    _isExternal = !_order->externalSystem.isEmpty() || _order->courierType == CourierType::external;
    if (_order->syncDate > 0) {
        // Queued before any edit of it: the lines as the server last sent
        // them, for a merge after edits made here and on another till.
        fireAndForget(
            [](QString id) -> QCoro::Task<> {
                auto opening = DB::getDb();
                const DbHandle handle = co_await std::move(opening);
                auto noting = handle.transaction([id](DbConnection &db) { OrdersMerge::noteOpened(db, id); });
                co_await std::move(noting);
            }(orderId),
            u"OrderProvider noteOpened"_s);
    }

    // The courses already chosen stay, each once, with those the lines name.
    QSet<qint64> courses(_groups.cbegin(), _groups.cend());
    for (const qint64 course : std::as_const(read.courses)) {
        if (!courses.contains(course)) {
            courses.insert(course);
            _groups.append(course);
        }
    }
    _items = std::move(read.items);
    _options = std::move(read.options);
    _members = std::move(read.members);
    // Such lines are kept and shown; edits and promotions leave them alone.
    if (read.beyondBound > 0)
        logd(u"OrderProvider getOrder: %1 lines above %2 units or %3 parts"_s.arg(read.beyondBound)
                 .arg(kMaxLineQuantity)
                 .arg(kMaxLineParts));
    std::sort(_groups.begin(), _groups.end());
    if (_groups.isEmpty())
        _groupNum = 0;
    else if (!_groups.contains(_groupNum))
        _groupNum = _groups.last();
    _invoices = std::move(read.invoices);
    _splitRows = std::move(read.splits);
    _readOnly = _order->splitPerson >= 2 && somebodyPaid();

    if (_order->orderType == 2) {
        auto deliveryLoad = getDeliveryConfig();
        co_await std::move(deliveryLoad);
        if (gone())
            co_return;
    }
    auto clientLoad = getClient();
    co_await std::move(clientLoad);
    if (gone())
        co_return;
    auto addressesLoad = getAddresses();
    co_await std::move(addressesLoad);
    if (gone())
        co_return;
    refreshTotals();
    // The promotions are read again (a sync round may have brought new
    // ones) and replaced in one step; the list is never empty meanwhile.
    auto promoLoad = getPromo(false);
    co_await std::move(promoLoad);
    if (gone() || !_order || _order->id != orderId)
        co_return;
    // The promotions just read are judged on the lines just read before an
    // edit waiting for the mutex sees them: a "+" on a free unit asks
    // whether its deal still has room.
    if (_order->splitPerson <= 1) {
        const PromoContext context = promoContext();
        for (PosPromotion &p : _here.promo)
            evaluatePromo(p, context);
    }
    refreshTotals();
    if (reload && _order->splitPerson > 0) {
        _splitMode = true;
        _person = 1;
    }
    guard.release();

    // The checks below run after the mutex is let go; a provider gone by
    // then (a test's teardown, say) is left alone.
    auto similarLoad = getSimilar();
    co_await std::move(similarLoad);
    if (!self)
        co_return;
    // An order the staff have left is read without its lock: a plain query
    // would only tell what another till holds, and this till shows nothing.
    if (!_orderLeft) {
        auto lockCheck = checkIsLocked(orderId);
        co_await std::move(lockCheck);
        if (!self)
            co_return;
    }
    auto promoCheck = checkPromo();
    co_await std::move(promoCheck);
    if (!self)
        co_return;
    auto appliedPromoCheck = checkAppliedPromo();
    co_await std::move(appliedPromoCheck);
}

QCoro::Task<> OrderProvider::getSimilar()
{
    logd(u"OrderProvider getSimilar: "_s + (_order ? logJson(_order->toJson()) : u"empty"_s));
    if (!_session || !_order)
        co_return;
    const QPointer<OrderProvider> self(this);
    if (!_here.integrationLoaded) {
        auto restaurantRead = getRestaurantIntegration();
        co_await std::move(restaurantRead);
        if (!self)
            co_return;
    }
    if (!_session || !_order)
        co_return;
    const QString restaurant = _session->restaurantId;
    const QString orderId = _order->id;
    QVariantList args {restaurant};
    args.append(openOrderArgs());
    args.append({_order->created.left(10), _order->orderType, _order->tableId});
    auto reading = DB::query(u"pos_order"_s,
        {.columns = {u"id"_s, u"table_id"_s, u"code"_s, u"order_type"_s},
            .where = u"restaurant_id = ? AND (status < ?"_s + kOpenOrderPiece
                + u") AND DATE(created) = ? AND order_type = ? AND table_id = ?"_s,
            .whereArgs = args});
    const QList<Row> rows = co_await std::move(reading);
    // Only for the order and restaurant it was read for.
    if (!self || !_session || _session->restaurantId != restaurant || !_order || _order->id != orderId)
        co_return;
    QList<PosOrder> similar;
    for (const Row &row : rows)
        similar.append(PosOrder::fromJsonDB(row));
    _similar = similar;
    notify();
}

QCoro::Task<> OrderProvider::getRestaurantIntegration()
{
    logd(u"OrderProvider _getRestaurantIntegration"_s);
    if (!_session)
        co_return;
    const QString restaurantId = _session->restaurantId;
    auto reading = DB::query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {restaurantId}});
    const QList<Row> rows = co_await std::move(reading);
    // Read for a restaurant the session has left: the load started for the
    // new one brings its own.
    if (!_session || _session->restaurantId != restaurantId)
        co_return;
    std::optional<PosRestaurant> restaurant;
    if (!rows.isEmpty())
        restaurant = PosRestaurant::fromJsonDB(rows.first());
    _here.integration = restaurant ? std::optional(restaurant->integration) : std::nullopt;
    _here.integrationLoaded = true;
    _here.waitLockTime = restaurant ? restaurant->waitLockTime : 0;
    _here.multicomponentRoundUp = restaurant && restaurant->multicomponentRoundUp;
}

QCoro::Task<> OrderProvider::getInvoices()
{
    if (!_session || !_order)
        co_return;
    auto reading = DB::query(u"pos_invoice"_s,
        {.where = u"order_id = ? AND status <> ?"_s,
            .whereArgs = {_order->id, enumCode(InvoiceStatus::draft)}});
    const QList<Row> rows = co_await std::move(reading);
    QList<PosInvoice> invoices;
    for (const Row &row : rows)
        invoices.append(PosInvoice::fromJsonDB(row));
    _invoices = invoices;
    // A card invoice recorded since moves what each share still owes.
    buildParts();
    setReadOnly();
}

void OrderProvider::setReadOnly()
{
    _readOnly = _order && _order->splitPerson >= 2 && somebodyPaid();
    notify();
}

// --- customer and delivery data --------------------------------------------------

QCoro::Task<> OrderProvider::getClient(bool force)
{
    if (!_order || _order->clientId.isEmpty()) {
        _client.reset();
        _clientAddress.reset();
        _clientGroup.reset();
        _discountPercent = 0;
        _cashbackPercent = 0;
        co_return;
    }
    const PosOrder order = *_order;
    if (!_client || _client->id != order.clientId || force) {
        auto reading = DB::query(u"pos_client"_s,
            restaurant_rows::scoped(
                DbQuery {.where = u"id = ?"_s, .whereArgs = {order.clientId}}, order.restaurantId));
        const QList<Row> rows = co_await std::move(reading);
        if (rows.isEmpty()) {
            _client.reset();
            _clientGroup.reset();
            _discountPercent = 0;
            _cashbackPercent = 0;
        } else {
            _client = PosClient::fromJsonDB(rows.first());
        }
    }
    if (order.clientAddressId != 0 || !order.clientAddressSid.isEmpty()) {
        const bool same = _clientAddress
            && (order.clientAddressId != 0 ? _clientAddress->id == order.clientAddressId
                                           : _clientAddress->syncId == order.clientAddressSid);
        if (!same) {
            DbQuery query = order.clientAddressId != 0
                ? DbQuery {.where = u"id = ?"_s, .whereArgs = {order.clientAddressId}}
                : DbQuery {.where = u"sync_id = ?"_s, .whereArgs = {order.clientAddressSid}};
            auto addressReading
                = DB::query(u"pos_client_address"_s, restaurant_rows::scoped(query, order.restaurantId));
            const QList<Row> rows = co_await std::move(addressReading);
            if (rows.isEmpty())
                _clientAddress.reset();
            else
                _clientAddress = PosClientAddress::fromJsonDB(rows.first());
        }
    }
    if (!_client)
        co_return;
    if (!_clientGroup || _clientGroup->id != _client->restaurantClientGroupId) {
        auto groupReading = DB::query(u"pos_client_group"_s,
            restaurant_rows::scoped(
                DbQuery {.where = u"id = ?"_s, .whereArgs = {_client->restaurantClientGroupId}},
                order.restaurantId));
        const QList<Row> rows = co_await std::move(groupReading);
        if (rows.isEmpty())
            _clientGroup.reset();
        else
            _clientGroup = PosClientGroup::fromJsonDB(rows.first());
    }
    if (!_client)
        co_return;
    _discountPercent = _client->bonus;
    _cashbackPercent = 0;
    if (_clientGroup) {
        if (_clientGroup->discountType == DiscountType::bonus && _clientGroup->discount > _discountPercent)
            _discountPercent = _clientGroup->discount;
        else if (_clientGroup->discountType == DiscountType::cashback)
            _cashbackPercent = _clientGroup->discount;
    }
    // A discount is at most the whole price, whatever the server holds.
    _discountPercent = std::min(_discountPercent, PosOrderItem::kMaxDiscountPercent);
}

QCoro::Task<> OrderProvider::getAddresses()
{
    if (!_order
        || (_order->clientId.isEmpty() && _order->clientAddressId == 0
            && _order->clientAddressSid.isEmpty())) {
        _addresses.clear();
        co_return;
    }
    QStringList conditions;
    QVariantList args;
    if (!_order->clientId.isEmpty()) {
        conditions.append(u"client_id = ?"_s);
        args.append(_order->clientId);
    }
    if (_order->clientAddressId != 0) {
        conditions.append(u"id = ?"_s);
        args.append(_order->clientAddressId);
    }
    if (!_order->clientAddressSid.isEmpty()) {
        conditions.append(u"sync_id = ?"_s);
        args.append(_order->clientAddressSid);
    }
    auto reading = DB::query(u"pos_client_address"_s,
        restaurant_rows::scoped(
            DbQuery {.where = conditions.join(u" OR "_s),
                .whereArgs = args,
                .order = u"CASE WHEN delivery_rate = '' THEN 1 ELSE 0 END, sync_id, id"_s},
            _order->restaurantId));
    const QList<Row> rows = co_await std::move(reading);
    QList<PosClientAddress> addresses;
    for (const Row &row : rows)
        addresses.append(PosClientAddress::fromJsonDB(row));
    _addresses = addresses;
    if (_client)
        _client->addresses = addresses;
}

QCoro::Task<> OrderProvider::getDeliveryConfig()
{
    if (_deliveryConfig)
        co_return;
    const QString restaurantId = _session ? _session->restaurantId : QString();
    auto reading = DB::query(
        u"pos_delivery_config"_s, {.where = u"restaurant_id = ?"_s, .whereArgs = {restaurantId}, .limit = 1});
    const QList<Row> rows = co_await std::move(reading);
    if (!rows.isEmpty())
        _deliveryConfig = PosDeliveryConfig::fromJsonDB(rows.first());
}

std::optional<PosClientAddress> OrderProvider::getDeliveryAddress() const
{
    if (!_order || _order->orderType != 2)
        return std::nullopt;
    if (_order->clientAddressId == 0 && _order->clientAddressSid.isEmpty())
        return std::nullopt;
    for (const PosClientAddress &address : _addresses) {
        if ((_order->clientAddressId != 0 && address.id == _order->clientAddressId)
            || (!_order->clientAddressSid.isEmpty() && address.syncId == _order->clientAddressSid))
            return address;
    }
    return std::nullopt;
}

bool OrderProvider::isDeliveryZoneMissing() const
{
    const std::optional<PosClientAddress> address = getDeliveryAddress();
    return address && address->deliveryRate.isEmpty();
}

} // namespace quelby
