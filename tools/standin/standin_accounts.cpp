/*
 * Signs users in against accounts read from a fixture and keeps the issued tokens in memory.
 * `authenticate` checks the wait, the account's flags and the password before `issue` creates a
 * session; `refreshToken` swaps a token for a new one, and `accountOf` turns a token back into its
 * account. One mutex guards the sessions and the failure counts. `find` and `issue` do not lock it
 * themselves, so their callers must already hold it.
 */
#include "standin_accounts.h"

#include "standin_json.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace quelby::standin {

namespace {

// `bytes` must be a multiple of 4, because the generator fills whole 32-bit words. 32 bytes are 8
// words and give 64 hex digits.
QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toHex());
}

// Used when accounts are loaded, looked up and counted for failures, so letter case and outer
// spaces never separate one address from itself.
QString normalised(const QString &email)
{
    return email.trimmed().toLower();
}

} // namespace

// A field absent from the fixture becomes an empty string, 0 or false.
StandinAccounts::StandinAccounts()
{
    const QJsonArray list = StandinServer::fixture(u"accounts.json"_s).value(u"accounts"_s).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        Account a;
        a.id = o.value(u"id"_s).toString();
        a.email = normalised(o.value(u"email"_s).toString());
        a.password = o.value(u"password"_s).toString();
        a.name = o.value(u"name"_s).toString();
        a.roleId = o.value(u"role_id"_s).toInt();
        a.language = o.value(u"language"_s).toString();
        for (const QJsonValue &id : o.value(u"restaurants"_s).toArray())
            a.restaurantIds.append(id.toString());
        a.blocked = o.value(u"blocked"_s).toBool();
        a.captcha = o.value(u"captcha"_s).toBool();
        _accounts.append(a);
    }
}

// Returns null for an unknown address. The pointer leads into `_accounts`, so use it only while
// the lock is held.
const StandinAccounts::Account *StandinAccounts::find(const QString &email) const
{
    const QString key = normalised(email);
    for (const Account &a : _accounts) {
        if (a.email == key)
            return &a;
    }
    return nullptr;
}

// The stored expiry and the one in the answer are the same value. Earlier tokens of the account
// stay valid, so it can have several sessions at once.
QJsonObject StandinAccounts::issue(const Account &account)
{
    const QString token = randomHex(32);
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 expires = now.toSecsSinceEpoch() + kSessionSecs;
    _sessions.insert(token, {account.id, expires});
    const QJsonObject user {
        {u"id"_s, account.id},
        {u"email"_s, account.email},
        {u"name"_s, account.name},
        {u"role_id"_s, account.roleId},
        {u"token"_s, token},
        {u"expires"_s, expires},
        {u"status"_s, 1},
        {u"language"_s, account.language},
        {u"sid"_s, randomHex(16)},
        {u"created"_s, rowTime(now)},
    };
    return QJsonObject {{u"user"_s, user}};
}

QJsonObject StandinAccounts::authenticate(const QJsonObject &request)
{
    const QString email = body::text(request, u"email"_s);
    const QString password = body::text(request, u"password"_s);
    std::lock_guard lock(_mutex);
    const Account *account = find(email);
    // Creates an entry for unknown addresses too, so they run into the same wait as known ones.
    Attempts &attempts = _attempts[normalised(email)];
    const QDateTime now = QDateTime::currentDateTime();
    // Checked before the password, so even the right one is refused during the wait.
    if (attempts.waitUntil.isValid() && now < attempts.waitUntil)
        throw Refusal::lines(400, "auth:timeout");
    // This refusal and the next come before the password check and do not count as failures.
    if (account && account->blocked)
        throw Refusal::lines(400, "user:blocked");
    if (account && account->captcha)
        throw Refusal::lines(400, "need:captcha");
    if (!account || account->password != password) {
        // With a limit of 5, four wrong tries answer "wrong:auth" and the fifth starts the
        // 120-second wait. The count returns to 0, so five new tries follow the wait.
        if (++attempts.failures >= kFailuresBeforeWait) {
            attempts.failures = 0;
            attempts.waitUntil = now.addSecs(kWaitSecs);
            throw Refusal::lines(400, "auth:timeout");
        }
        throw Refusal::lines(400, "wrong:auth");
    }
    attempts = {};
    return issue(*account);
}

QJsonObject StandinAccounts::refreshToken(const QString &token)
{
    std::lock_guard lock(_mutex);
    const auto session = _sessions.constFind(token);
    // A token that expired at 1000 can be renewed up to and including 16000; an expiry of 0 never
    // runs out.
    if (session == _sessions.cend()
        || (session->expires != 0 && session->expires + kRenewableSecs < QDateTime::currentSecsSinceEpoch()))
        throw Refusal::detail(401, u"unauthorized"_s);
    const QString accountId = session->accountId;
    for (const Account &a : _accounts) {
        if (a.id == accountId) {
            // Reached only when the account exists; otherwise the old token is left in place and
            // the call is refused.
            _sessions.remove(token);
            return issue(a);
        }
    }
    throw Refusal::detail(401, u"unauthorized"_s);
}

QJsonObject StandinAccounts::restore(const QJsonObject &request)
{
    const QString email = body::text(request, u"email"_s).trimmed();
    const qsizetype at = email.indexOf(u'@');
    // Covers a missing "@" (index -1), one at the start and one at the end.
    if (at <= 0 || at == email.size() - 1)
        throw Refusal::detail(400, u"\"email\" must be an e-mail address"_s);
    return QJsonObject {{u"status"_s, u"ok"_s}};
}

void StandinAccounts::addToken(const QString &token, const QString &email, qint64 expires)
{
    std::lock_guard lock(_mutex);
    // An unknown address still stores the token, but with an empty account id, so the token leads
    // to no account. A token already present is overwritten.
    const Account *account
        = email.isEmpty() ? (_accounts.isEmpty() ? nullptr : &_accounts.first()) : find(email);
    _sessions.insert(token, {account ? account->id : QString(), expires});
}

void StandinAccounts::removeToken(const QString &token)
{
    std::lock_guard lock(_mutex);
    _sessions.remove(token);
}

// Takes no lock here: `accountOf` locks the mutex, which is not recursive.
bool StandinAccounts::hasToken(const QString &token) const
{
    return accountOf(token).has_value();
}

std::optional<StandinAccounts::Account> StandinAccounts::accountOf(
    const QString &token, bool forRenewal) const
{
    std::lock_guard lock(_mutex);
    const auto session = _sessions.constFind(token);
    if (session == _sessions.cend())
        return std::nullopt;
    const qint64 grace = forRenewal ? kRenewableSecs : 0;
    // A token still counts in the very second it expires. Renewal only shifts that limit by the
    // grace period.
    if (session->expires != 0 && session->expires + grace < QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    for (const Account &a : _accounts) {
        if (a.id == session->accountId)
            return a;
    }
    return std::nullopt;
}

// Returns a copy, so the caller can go through it without the lock.
QList<StandinAccounts::Account> StandinAccounts::accounts() const
{
    std::lock_guard lock(_mutex);
    return _accounts;
}

} // namespace quelby::standin
