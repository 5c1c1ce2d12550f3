// The order's edit lock, agreed with the server so that two terminals never
// edit one order at the same time.
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/sync_api.h"
#include "orders/order_provider.h"
#include "providers/session_provider.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Seconds left on a lock; none when its time does not parse.
std::optional<qint64> remainingSecs(const OrderLock &lock, const QDateTime &nowUtc)
{
    const QDateTime time = QDateTime::fromString(lock.time, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return nowUtc.secsTo(time);
}

} // namespace

QCoro::Task<bool> OrderProvider::loadOrderLock(bool doCheck, QString event, QString orderId)
{
    logd(u"OrderProvider loadOrderLock: "_s + orderId + u' '
        + (_orderLock ? logJson(_orderLock->toJson()) : u"null"_s));
    if (!_session || _here.waitLockTime == 0 || (orderId.isEmpty() && _orderId.isEmpty())) {
        _orderLock.reset();
        notify();
        co_return false;
    }
    if (_orderLock
        && ((!orderId.isEmpty() && _orderLock->orderId != orderId)
            || (orderId.isEmpty() && _orderLock->orderId != _orderId)))
        _orderLock.reset();

    const QDateTime nowUtc = _clock.now().toUTC();
    std::optional<qint64> remaining;
    if (_orderLock) {
        remaining = remainingSecs(*_orderLock, nowUtc);
        if (remaining && *remaining < 0) {
            _orderLock.reset();
            remaining.reset();
        }
    }
    const QString user = currentUser();
    if (_orderLock && (event.isEmpty() || event == _orderLock->event) && _orderLock->userId == user
        && remaining && *remaining / 60 > 2) {
        notify();
        co_return false;
    }

    const QString target = orderId.isEmpty() ? _orderId : orderId;
    // Once the staff have left the order, a change of it that ends later
    // (its write was under way when they left) is still written and
    // uploaded, but claims the order no more: other tills would be told it
    // is locked until the claim ran out. Opening it again claims it anew.
    if (_orderLeft && target == _orderId) {
        if (event == u"open")
            _orderLeft = false;
        else if (event == u"edit")
            co_return false;
    }
    const QString device = _session->deviceId;
    if ((!orderId.isEmpty() && event == u"open") || event == u"edit") {
        OrderLock local;
        local.deviceId = device;
        local.userId = user;
        local.orderId = target;
        local.event = event;
        local.time = nowUtc.addSecs(60 * _here.waitLockTime).toString(Qt::ISODateWithMs);
        _orderLock = local;
        notify();
    }

    OrderLock request;
    request.deviceId = device;
    request.userId = user;
    request.orderId = target;
    request.event = event;
    const QString restaurantId = _session->restaurantId;
    QPointer<OrderProvider> self(this);
    // The staff may leave the order while this request is on its way, and
    // the "close" of the leave may reach the server before it: the server
    // then holds this till's claim although nobody works on the order here.
    // Such an answer is not kept, and the claim is given back at once (also
    // when no readable answer came: the server may have taken it), or the
    // other tills would be told the order is locked until it ran out.
    // Opening the order again, here, keeps the answer.
    const quint64 leaves = _leaves;
    const bool claims = event == u"open" || event == u"edit";
    const auto leftMeanwhile
        = [&] { return claims && _leaves != leaves && (_orderLeft || _orderId != target); };
    SyncLock answer;
    bool answered = false;
    try {
        auto sending = SyncApi::syncPosLock(
            restaurantId, request, event.isEmpty() ? std::optional<int>(2) : std::nullopt);
        answer = co_await std::move(sending);
        answered = true;
    } catch (const NetworkException &e) {
        if (self)
            loge(u"OrderProvider loadOrderLock NetworkException"_s, e.toString());
    } catch (const std::exception &e) {
        if (self)
            loge(u"OrderProvider loadOrderLock error"_s, e);
    }
    if (!self)
        co_return false;
    if (leftMeanwhile()) {
        const auto held = answer.items.constFind(target);
        const bool ours = held != answer.items.constEnd() && held->deviceId == request.deviceId
            && held->userId == request.userId;
        if (!answered || ours) {
            logd(u"OrderProvider loadOrderLock: left meanwhile, given back: "_s + target);
            fireAndForget(giveBackStoredLock(target, request.userId), u"OrderProvider giveBackStoredLock"_s);
        }
        co_return false;
    }
    if (!answered)
        co_return false;
    if (orderId.isEmpty() && _orderId != target)
        co_return false;
    auto found = answer.items.constFind(target);
    if (found == answer.items.constEnd()) {
        _orderLock.reset();
    } else {
        OrderLock lock = *found;
        lock.orderId = target;
        _orderLock = lock;
        if (doCheck) {
            auto lockCheck = checkIsLocked(orderId);
            co_await std::move(lockCheck);
            // The check may ask the server again: the engine may have gone
            // with its window meanwhile.
            if (!self)
                co_return false;
        }
    }
    notify();
    co_return true;
}

QCoro::Task<> OrderProvider::checkIsLocked(QString orderId)
{
    logd(u"OrderProvider _checkIsLocked: "_s + orderId);
    if (!_session || (orderId.isEmpty() && _orderId.isEmpty()) || _here.waitLockTime == 0) {
        _locked = false;
        notify();
        co_return;
    }
    const auto otherOrder = [&] {
        return (!orderId.isEmpty() && _orderLock->orderId != orderId)
            || (orderId.isEmpty() && _orderLock->orderId != _orderId);
    };
    // The server's answer may come after the engine went with its window.
    QPointer<OrderProvider> self(this);
    bool fresh = false;
    if (!_orderLock || otherOrder()) {
        auto lockRequest = loadOrderLock(false, {}, orderId);
        fresh = co_await std::move(lockRequest);
        if (!self)
            co_return;
    }
    if (!_orderLock) {
        _locked = false;
        notify();
        co_return;
    }
    if (!fresh) {
        const std::optional<qint64> remaining = remainingSecs(*_orderLock, _clock.now().toUTC());
        if (remaining && (*remaining < 0 || *remaining / 60 < 2)) {
            auto expiringQuery = loadOrderLock(false, {}, orderId);
            co_await std::move(expiringQuery);
            if (!self)
                co_return;
        }
    }
    if (!_orderLock) {
        _locked = false;
    } else {
        const std::optional<PosUser> &waiter = SessionProvider::waiter();
        logd(u"OrderProvider _checkIsLocked: "_s + _orderLock->userId + u' '
            + (waiter ? waiter->id : QString()) + u' ' + (_session ? _session->id : QString()));
        _locked = !(
            _session && _orderLock->deviceId == _session->deviceId && _orderLock->userId == currentUser());
    }
    notify();
}

QCoro::Task<> OrderProvider::clearOrderLock()
{
    ++_leaves;
    if (!_orderId.isEmpty())
        _orderLeft = true;
    if (!_session || !_orderLock || _orderLock->deviceId != _session->deviceId
        || _orderLock->userId != currentUser())
        co_return;
    const QString orderId = _orderLock->orderId;
    _orderLock.reset();
    auto lockRequest = loadOrderLock(true, u"close"_s, orderId);
    co_await std::move(lockRequest);
}

QCoro::Task<std::optional<OrderLock>> OrderProvider::storedOrderLock(QString orderId)
{
    if (!_session || _here.waitLockTime == 0 || orderId.isEmpty())
        co_return std::nullopt;
    // The plain query claims nothing, and its answer is not kept: the open
    // order's own lock and lock state stay as they are.
    OrderLock request;
    request.deviceId = _session->deviceId;
    request.userId = currentUser();
    request.orderId = orderId;
    QPointer<OrderProvider> self(this);
    SyncLock answer;
    try {
        auto asking = SyncApi::syncPosLock(_session->restaurantId, request, 2);
        answer = co_await std::move(asking);
    } catch (const std::exception &e) {
        loge(u"OrderProvider storedOrderLock error"_s, e);
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    const auto found = answer.items.constFind(orderId);
    if (found == answer.items.constEnd())
        co_return std::nullopt;
    const std::optional<qint64> remaining = remainingSecs(*found, _clock.now().toUTC());
    if (remaining && *remaining < 0)
        co_return std::nullopt;
    OrderLock lock = *found;
    lock.orderId = orderId;
    co_return lock;
}

bool OrderProvider::isOwnLock(const OrderLock &lock) const
{
    return _session && lock.deviceId == _session->deviceId && lock.userId == currentUser();
}

QCoro::Task<> OrderProvider::giveBackStoredLock(QString orderId, QString userId)
{
    if (!_session)
        co_return;
    if (_orderLock && _orderLock->orderId == orderId)
        _orderLock.reset();
    OrderLock request;
    request.deviceId = _session->deviceId;
    request.userId = userId.isEmpty() ? currentUser() : userId;
    request.orderId = orderId;
    request.event = u"close"_s;
    try {
        auto sending = SyncApi::syncPosLock(_session->restaurantId, request, std::nullopt);
        co_await std::move(sending);
    } catch (const std::exception &e) {
        loge(u"OrderProvider giveBackStoredLock error"_s, e);
    }
}

} // namespace quelby
