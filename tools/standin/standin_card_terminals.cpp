/*
 * Plays a restaurant's card terminals: each payment or refund is a transaction with a list of
 * steps, and each status check moves one step along it. `start` chooses the steps from a script,
 * the refund flag or the cents of the amount, while `cancel`, `manual`, `verification` and
 * `decide` cut the list short and append a final result. The totals are summed from the approved
 * transactions. One mutex guards all of this state; `find`, `finish` and `start` rely on the
 * caller to hold it.
 */
#include "standin_card_terminals.h"

#include "standin_json.h"
#include "standin_server.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace Qt::StringLiterals;

namespace quelby::standin {

namespace {

// The statuses a check can report. S and F are final, M waits for a call to `manual`, and V waits
// for one to `verification`.
const QString kRunning = u"A"_s;
const QString kSuccess = u"S"_s;
const QString kFailed = u"F"_s;
const QString kManual = u"M"_s;
const QString kVerify = u"V"_s;

// An empty id or message is left out of the answer instead of being sent as an empty string.
QJsonObject answer(const QString &status, const QString &id = {}, const QString &msg = {})
{
    QJsonObject out {{u"status"_s, status}};
    if (!id.isEmpty())
        out.insert(u"id"_s, id);
    if (!msg.isEmpty())
        out.insert(u"msg"_s, msg);
    return out;
}

// For refusals that travel as an ordinary answer, such as a wrong currency or an unknown terminal.
// Malformed requests and unknown transactions throw a `Refusal` instead.
QJsonObject refusedWith(const QString &error)
{
    return QJsonObject {{u"status"_s, u"error"_s}, {u"errors"_s, QJsonArray {error}}};
}

// M and V are not final, so a transaction waiting for a person can still be cancelled.
bool isFinal(const QString &status)
{
    return status == kSuccess || status == kFailed;
}

} // namespace

StandinCardTerminals::StandinCardTerminals()
{
    const QJsonObject all = StandinServer::fixture(u"dojo.json"_s).value(u"terminals"_s).toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        _terminals.insert(it.key(), it.value().toArray());
}

QString StandinCardTerminals::restaurantId(const QJsonObject &restaurant)
{
    return restaurant.value(u"id"_s).toString();
}

// Another restaurant's transaction gets the same 404 as one that does not exist. The reference
// points into `_transactions` and must not be used after an insertion.
StandinCardTerminals::Transaction &StandinCardTerminals::find(
    const QJsonObject &restaurant, const QString &id)
{
    const auto it = _transactions.find(id);
    if (it == _transactions.end() || it->restaurantId != restaurantId(restaurant))
        throw Refusal::detail(404, u"transaction not found"_s);
    return *it;
}

// Keeps the steps up to the one shown and puts the result right behind it. With four steps and
// `at` = 1, steps 0 and 1 stay and the result becomes step 2, which the next check reports. A
// failure leaves `approved` as it was.
void StandinCardTerminals::finish(Transaction &transaction, const QString &status, const QString &msg)
{
    transaction.steps = transaction.steps.mid(0, transaction.at + 1);
    transaction.steps.append({status, msg});
    // An answer by hand or to the signature check decides at once.
    if (status == kSuccess)
        transaction.approved = true;
}

// Returns an empty id, and stores nothing, when the terminal is not one of the restaurant's. The
// caller fills in the order and the charge afterwards.
QString StandinCardTerminals::start(
    const QJsonObject &restaurant, const QJsonObject &request, bool refund, double amount)
{
    const QString terminal = body::text(request, u"terminal_id"_s);
    const QJsonArray known = _terminals.value(restaurantId(restaurant));
    if (std::none_of(known.begin(), known.end(),
            [&terminal](const QJsonValue &t) { return t[u"tid"_s].toString() == terminal; }))
        return {};
    Transaction t;
    t.restaurantId = restaurantId(restaurant);
    t.refund = refund;
    t.steps = {{kRunning, u"TRANSACTION_STARTED"_s}, {kRunning, u"PRESENT_CARD"_s}};
    // 12.13 becomes 1213 and then 13, which selects the declined payment. Rounding is needed
    // because amount * 100 can fall just below the whole number. Tips play no part, since `pay`
    // passes the bare amount.
    const int centsPart = static_cast<int>(std::llround(amount * 100)) % 100;
    // The order of these cases matters: a script replaces all steps, the two opening ones
    // included, even for a refund, and a refund never looks at the cents.
    if (!_script.isEmpty())
        t.steps = _script; // the test's own steps
    else if (refund)
        t.steps.append({kSuccess, u"APPROVED"_s});
    else if (centsPart == 13)
        t.steps.append({kFailed, u"DECLINED"_s});
    else if (centsPart == 21)
        t.steps.append({kManual, u"PLEASE_WAIT"_s});
    else if (centsPart == 31)
        t.steps.append({kVerify, u"SIGNATURE_VERIFICATION_IN_PROGRESS"_s});
    else {
        // Any other amount, such as 12.50, is approved at the fourth step.
        t.steps.append({kRunning, u"PIN_ENTRY"_s});
        t.steps.append({kSuccess, u"APPROVED"_s});
    }
    const QString id = newId();
    _transactions.insert(id, t);
    return id;
}

QJsonObject StandinCardTerminals::pay(
    const Account &caller, const QJsonObject &restaurant, const QJsonObject &request)
{
    const QString orderId = body::text(request, u"order_id"_s);
    const qint64 person = body::integer(request, u"person"_s);
    const double amount = body::number(request, u"amount"_s);
    const double tips = body::number(request, u"tips"_s);
    const QString currency = body::text(request, u"currency"_s);
    // Checked before the restaurant's settings, so a bad amount is a 400 even where card payments
    // are switched off. Tips of 0 are allowed.
    if (amount <= 0 || tips < 0)
        throw Refusal::detail(400, u"the amount must be above 0"_s);
    if (restaurant.value(u"dojo_enabled"_s).toInt() != 1)
        return refusedWith(u"wrong:credential"_s);
    if (currency != restaurant.value(u"currency"_s).toString())
        return refusedWith(u"wrong:currency"_s);
    // Held until the invoice is stored, so a check from another thread cannot see the transaction
    // half filled.
    std::lock_guard lock(_mutex);
    const QString id = start(restaurant, request, false, amount);
    if (id.isEmpty())
        return refusedWith(u"terminal:not_found"_s);
    _transactions[id].orderId = orderId;
    // The charge includes the tips while the invoice lists them separately: 20 with tips of 2 is a
    // charge of 22.
    _transactions[id].charge = amount + tips;
    const QString now = rowTime(QDateTime::currentDateTime());
    // The server records a terminal payment under "Dojo_" and the payment's
    // id: that is how a terminal later finds what to refund.
    const QJsonObject invoice {{u"id"_s, newId()}, {u"restaurant_id"_s, restaurantId(restaurant)},
        {u"table_id"_s, QString()}, {u"order_id"_s, orderId}, {u"user_id"_s, caller.id},
        {u"person"_s, person}, {u"code"_s, u"Dojo_"_s + id}, {u"tips"_s, tips}, {u"payment_method"_s, 2},
        {u"tx_id"_s, id}, {u"payment_tx_id"_s, QString()}, {u"amount"_s, amount}, {u"change"_s, 0},
        {u"inclusive_tax"_s, 0}, {u"exclusive_tax"_s, 0}, {u"status"_s, 1}, {u"paid_date"_s, now},
        {u"created"_s, now}, {u"updated"_s, now}, {u"sync_date"_s, 0}, {u"invoice_items"_s, QJsonArray()},
        {u"payment_name"_s, u"Card"_s}};
    _transactions[id].invoice = invoice;
    // The invoice goes out at once, before the payment is approved; the outcome comes only through
    // later checks.
    QJsonObject out = answer(u"ok"_s, id);
    out.insert(u"invoice"_s, invoice);
    return out;
}

QJsonObject StandinCardTerminals::check(const QJsonObject &restaurant, const QString &id)
{
    int delayMs = 0;
    {
        // The delay is read under the lock but slept without it, so other requests go on in the
        // meantime.
        std::lock_guard lock(_mutex);
        delayMs = _checkDelayMs;
    }
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    std::lock_guard lock(_mutex);
    // Looked up only after the sleep, so a cancellation made during the delay already shows in
    // this answer.
    Transaction &t = find(restaurant, id);
    // Stops at the last step: with four steps `at` stays at 3, and further checks repeat the final
    // answer.
    t.at = std::min(t.at + 1, t.steps.size() - 1);
    const Step &step = t.steps.at(t.at);
    // A payment counts as approved when a check reaches its success step, not when it is started.
    if (step.status == kSuccess)
        t.approved = true;
    return answer(step.status, id, step.msg);
}

QJsonObject StandinCardTerminals::cancel(const QJsonObject &restaurant, const QJsonObject &request)
{
    const QString id = body::text(request, u"id"_s);
    std::lock_guard lock(_mutex);
    Transaction &t = find(restaurant, id);
    // A negative `at` means that no check has shown a step yet; the first step is then taken as
    // the current one.
    const Step &shown = t.steps.at(std::max<qsizetype>(t.at, 0));
    // A transaction whose final status has been shown is left unchanged, and the caller still gets
    // "ok".
    if (!isFinal(shown.status)) {
        t.at = std::max<qsizetype>(t.at, 0);
        finish(t, kFailed, u"CANCELLED"_s);
    }
    return answer(u"ok"_s, id);
}

QJsonObject StandinCardTerminals::manual(const QJsonObject &restaurant, const QJsonObject &request)
{
    const QString id = body::text(request, u"id"_s);
    const bool success = body::flag(request, u"success"_s);
    std::lock_guard lock(_mutex);
    Transaction &t = find(restaurant, id);
    // A result is accepted only while the step last shown is the one that asks for it.
    if (t.at < 0 || t.steps.at(t.at).status != kManual)
        throw Refusal::detail(400, u"the terminal does not ask for a result"_s);
    // `at` does not move here, so the terminal learns the result from its next check.
    finish(t, success ? kSuccess : kFailed, success ? u"APPROVED"_s : u"UNSUCCESSFUL"_s);
    return answer(u"ok"_s, id);
}

QJsonObject StandinCardTerminals::verification(const QJsonObject &restaurant, const QJsonObject &request)
{
    const QString id = body::text(request, u"id"_s);
    const bool accepted = body::flag(request, u"accepted"_s);
    std::lock_guard lock(_mutex);
    Transaction &t = find(restaurant, id);
    // The same rule as in `manual`, for the signature step: before that step has been shown, the
    // call is refused.
    if (t.at < 0 || t.steps.at(t.at).status != kVerify)
        throw Refusal::detail(400, u"the terminal does not ask for a signature check"_s);
    finish(t, accepted ? kSuccess : kFailed,
        accepted ? u"SIGNATURE_VERIFICATION_PROCESS_COMPLETED"_s
                 : u"SIGNATURE_VERIFICATION_PROCESS_COULD_NOT_BE_COMPLETED"_s);
    return answer(u"ok"_s, id);
}

QJsonObject StandinCardTerminals::refund(const QJsonObject &restaurant, const QJsonObject &request)
{
    const QString payId = body::text(request, u"pay_id"_s);
    std::lock_guard lock(_mutex);
    Transaction &paid = find(restaurant, payId);
    // Goes by the step last shown, not by `approved`. A payment settled through `manual`,
    // `verification` or `decide` can therefore be refunded only after a further check has reported
    // its success.
    const bool approved = !paid.refund && paid.at >= 0 && paid.steps.at(paid.at).status == kSuccess;
    if (!approved || paid.refunded)
        throw Refusal::detail(400, u"only an approved payment can be refunded, once"_s);
    if (restaurant.value(u"dojo_enabled"_s).toInt() != 1)
        return refusedWith(u"wrong:credential"_s);
    // The amount is 0 because a refund's steps do not depend on it. The sum comes from the
    // payment's charge below, tips included, so 20 with tips of 2 gives back 22.
    const QString id = start(restaurant, request, true, 0);
    if (id.isEmpty())
        return refusedWith(u"terminal:not_found"_s);
    // `start` may have moved the table's entries.
    _transactions[payId].refunded = true;
    _transactions[id].orderId = _transactions[payId].orderId;
    _transactions[id].charge = _transactions[payId].charge;
    return answer(u"ok"_s, id);
}

// A restaurant without terminals in the fixture gets "ok" with an empty list.
QJsonObject StandinCardTerminals::terminals(const QJsonObject &restaurant) const
{
    std::lock_guard lock(_mutex);
    if (restaurant.value(u"dojo_enabled"_s).toInt() != 1)
        return QJsonObject {{u"status"_s, u"error"_s}, {u"errors"_s, QJsonArray {u"wrong:credential"_s}}};
    return QJsonObject {{u"status"_s, u"ok"_s},
        {u"data"_s, QJsonObject {{u"terminals"_s, _terminals.value(restaurantId(restaurant))}}}};
}

// Each entry is a status with an optional message after the first colon: "F:DECLINED" gives F and
// DECLINED, while "A" has no message. Running transactions keep their own steps, and an empty list
// brings back the steps chosen by amount.
void StandinCardTerminals::script(const QStringList &statuses)
{
    std::lock_guard lock(_mutex);
    _script.clear();
    for (const QString &status : statuses) {
        const qsizetype colon = status.indexOf(u':');
        _script.append(
            {colon < 0 ? status : status.left(colon), colon < 0 ? QString() : status.mid(colon + 1)});
    }
}

// Applies to checks that start afterwards; 0 or less means no wait.
void StandinCardTerminals::setCheckDelay(int ms)
{
    std::lock_guard lock(_mutex);
    _checkDelayMs = ms;
}

// An empty order id sums the payments of all orders. A later refund is not subtracted here but
// counted in `givenBack`.
double StandinCardTerminals::taken(const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    double sum = 0;
    for (const Transaction &t : _transactions) {
        if (!t.refund && t.approved && (orderId.isEmpty() || t.orderId == orderId))
            sum += t.charge;
    }
    // Rounds to whole cents, because sums of doubles drift: 0.1 + 0.2 is not exactly 0.3.
    return std::round(sum * 100) / 100;
}

// Settles a transaction from outside, without naming its restaurant. An unknown id is ignored,
// where the request handlers would refuse it.
void StandinCardTerminals::decide(const QString &id, bool approved)
{
    std::lock_guard lock(_mutex);
    const auto it = _transactions.find(id);
    if (it == _transactions.end())
        return;
    it->at = std::max<qsizetype>(it->at, 0);
    finish(*it, approved ? kSuccess : kFailed, approved ? u"APPROVED"_s : u"DECLINED"_s);
    // Set in both cases, so that declining also takes back an approval given earlier.
    it->approved = approved;
}

// Lists payments whatever their outcome. Unlike in `taken`, an empty order id is compared as it is
// and does not stand for all orders.
QStringList StandinCardTerminals::payments(const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    QStringList ids;
    for (auto it = _transactions.cbegin(); it != _transactions.cend(); ++it) {
        if (!it->refund && it->orderId == orderId)
            ids.append(it.key());
    }
    return ids;
}

// Counts a refund once its success step is reached, so one that has only been started adds nothing
// yet.
double StandinCardTerminals::givenBack(const QString &orderId) const
{
    std::lock_guard lock(_mutex);
    double sum = 0;
    for (const Transaction &t : _transactions) {
        if (t.refund && t.approved && (orderId.isEmpty() || t.orderId == orderId))
            sum += t.charge;
    }
    return std::round(sum * 100) / 100;
}

// Gives an empty object for an unknown id and also for a refund, because only `pay` stores an
// invoice.
QJsonObject StandinCardTerminals::startInvoice(const QString &id) const
{
    std::lock_guard lock(_mutex);
    return _transactions.value(id).invoice;
}

// Counts payments and refunds together, finished or not, since transactions are never removed.
int StandinCardTerminals::started() const
{
    std::lock_guard lock(_mutex);
    return static_cast<int>(_transactions.size());
}

} // namespace quelby::standin
