#include "providers/session_provider.h"

#include "db/db.h"
#include "helpers/log_helper.h"
#include "network/network.h"
#include "network/user_api.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>

#include <utility>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kSessions = u"pos_session"_s;
const QString kUsers = u"pos_user"_s;
const QString kDeviceIdFile = u"deviceID.txt"_s;

// The two process-wide values; read and written on the UI thread only.
struct Current
{
    std::optional<PosSession> session;
    std::optional<PosUser> waiter;
};

Current &current()
{
    static Current c;
    return c;
}

// A session as log lines show it: its JSON form without the secrets.
QString sessionLogText(const std::optional<PosSession> &session)
{
    return session ? logJson(session->toJson()) : u"null"_s;
}

DbQuery byId(const QString &id)
{
    return {.where = u"id = ?"_s, .whereArgs = {id}, .limit = 1};
}

} // namespace

SessionProvider::SessionProvider(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(clock)
{ }

const std::optional<PosSession> &SessionProvider::session()
{
    return current().session;
}

const std::optional<PosUser> &SessionProvider::waiter()
{
    return current().waiter;
}

void SessionProvider::notify()
{
    emit changed();
}

QCoro::Task<std::optional<PosSession>> SessionProvider::loadSession()
{
    logd(u"SessionProvider loadSession: "_s + sessionLogText(current().session));
    // Returned as an explicit copy: QCoro's promise moves from any non-const
    // lvalue handed to co_return, which would empty the process-wide value.
    if (current().session)
        co_return std::optional<PosSession>(std::as_const(current().session));

    QPointer<SessionProvider> self(this);
    QCoro::Task<QList<Row>> reading = DB::query(kSessions, {.order = u"expires desc"_s, .limit = 1});
    const QList<Row> rows = co_await reading;
    if (rows.isEmpty())
        co_return std::nullopt;

    PosSession session = readRow<PosSession>(rows.first());
    current().session = session;
    logd(u"SessionProvider loadSession result: "_s + sessionLogText(session));
    if (self)
        self->notify();
    co_return session;
}

QCoro::Task<std::optional<PosSession>> SessionProvider::checkSession(qint64 margin)
{
    logd(u"SessionProvider checkSession"_s);
    const Clock &clock = _clock;
    QCoro::Task<std::optional<PosSession>> loading = loadSession();
    std::optional<PosSession> session = co_await loading;
    if (session)
        logd(u"SessionProvider session expires: "_s + QString::number(session->expires));
    const QDateTime now = clock.now();
    logd(u"SessionProvider current time: "_s + QString::number(now.toMSecsSinceEpoch()));
    if (!session || session->isExpired(now, margin))
        co_return std::nullopt;
    co_return session;
}

QCoro::Task<> SessionProvider::saveSession(PosSession session, bool newPin)
{
    QPointer<SessionProvider> self(this);
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await opening;

    // The PIN look-up and the writes form one transaction, so a PIN arriving
    // with a staff download cannot slip in between.
    auto write = [session = std::move(session), newPin](DbConnection &c) {
        PosSession out = session;
        if (!newPin) {
            // A PIN once stored on the terminal wins over the sign-in answer's.
            const QList<Row> stored = c.query(kSessions, byId(out.id));
            if (!stored.isEmpty())
                out.pin = stored.first().value(u"pin"_s).toString();
            if (out.pin.isEmpty()) {
                const QList<Row> users = c.query(kUsers, byId(out.id));
                if (!users.isEmpty())
                    out.pin = PosUser::fromJsonDB(users.first()).pin;
            }
        } else if (!out.pin.isEmpty()) {
            // The new PIN goes to the server with the next synchronisation.
            c.update(kUsers, u"id"_s, out.id, Row {{u"pin"_s, out.pin}, {u"sync_date"_s, qint64(0)}});
        }
        c.insert(kSessions, writeRow(out));
        return out;
    };
    QCoro::Task<PosSession> saving = db.transaction(std::move(write));
    PosSession saved = co_await saving;

    // The waiter and the PIN-entered set belong to the restaurant of the
    // session they were entered under: a session of another restaurant (or
    // none held before) starts without them, as after a sign-out, so nobody
    // of the former restaurant works here without a PIN of this one.
    const std::optional<PosSession> &held = current().session;
    const bool elsewhere = !held || held->restaurantId != saved.restaurantId;
    current().session = std::move(saved);
    if (elsewhere) {
        current().waiter.reset();
        if (self)
            self->_waiterIds.clear();
    }
    if (self)
        self->notify();
}

QCoro::Task<bool> SessionProvider::refreshSession()
{
    logd(u"SessionProvider refreshToken"_s);
    const std::optional<PosSession> old = current().session;
    if (!old)
        throw std::logic_error("refreshSession needs a current session");

    QPointer<SessionProvider> self(this);
    // A sign-out (or another sign-in) while the request is on the wire wins:
    // the renewed token must not bring back a session that was ended.
    const auto stillCurrent = [&old] {
        const std::optional<PosSession> &now = current().session;
        return now && now->id == old->id && now->token == old->token;
    };
    QCoro::Task<PosSession> asking = UserApi::refreshToken();
    PosSession fresh = co_await asking;
    if (!stillCurrent()) {
        logd(u"SessionProvider refreshToken: the session ended meanwhile, the new token is dropped"_s);
        co_return false;
    }
    fresh.deviceId = old->deviceId;
    fresh.restaurantId = old->restaurantId;
    fresh.pin = old->pin;

    QCoro::Task<qint64> storing = DB::insert(kSessions, writeRow(fresh));
    co_await storing;
    // A sign-out that came while storing wrote its expiry after this row.
    if (!stillCurrent()) {
        logd(u"SessionProvider refreshToken: the session ended meanwhile, the new token is dropped"_s);
        co_return false;
    }
    current().session = std::move(fresh);
    if (self)
        self->notify();
    co_return true;
}

QCoro::Task<> SessionProvider::signOut()
{
    QPointer<SessionProvider> self(this);
    // Ended in memory first, so that a token renewal still on the wire sees
    // the sign-out before it stores anything.
    const std::optional<PosSession> session = current().session;
    current().session.reset();
    current().waiter.reset();
    if (session) {
        // The row stays for the account's PIN and device id; the credentials
        // go, so nothing can pick them up again.
        const Row expired {{u"expires"_s, qint64(0)}, {u"token"_s, u""_s}, {u"sid"_s, u""_s}};
        QCoro::Task<> updating = DB::update(kSessions, u"id"_s, session->id, expired);
        co_await updating;
    }
    if (self) {
        self->_waiterIds.clear();
        self->notify();
    }
}

QCoro::Task<bool> SessionProvider::checkWaiterPin(QString userId, QString pin)
{
    logd(u"SessionProvider checkWaiterPin: "_s + userId);
    const std::optional<PosSession> session = current().session;
    if (!session)
        co_return false;
    // An empty entry is no PIN, whatever the stored one is.
    if (pin.isEmpty())
        co_return false;

    QPointer<SessionProvider> self(this);
    const bool ownSessionPin = userId == session->id && pin == session->pin;
    auto find = [userId, pin, ownSessionPin](DbConnection &c) -> std::optional<Row> {
        if (ownSessionPin) {
            const QList<Row> own = c.query(kUsers, byId(userId));
            if (!own.isEmpty())
                return own.first();
        }
        const QList<Row> rows
            = c.query(kUsers, {.where = u"id = ? AND pin = ?"_s, .whereArgs = {userId, pin}, .limit = 1});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    };
    QCoro::Task<DbHandle> opening = DB::getDb();
    const DbHandle db = co_await opening;
    QCoro::Task<std::optional<Row>> finding = db.run(std::move(find));
    const std::optional<Row> row = co_await finding;
    // The account that signed this terminal in gets back in with the PIN it
    // chose here even when the restaurant lists no staff row for it: it is
    // the only one who may sign the terminal out, so refusing it would lock
    // the terminal to this restaurant for good.
    if (!row && !ownSessionPin)
        co_return false;

    PosUser user = row ? PosUser::fromJsonDB(*row)
                       : PosUser(session->id, session->name, session->roleId, session->status);
    // The staff table holds the company's colleagues of its other
    // restaurants too: a PIN of someone who does not work here never opens
    // this till. (The signed-in account works here by its sign-in.)
    if (userId != session->id && !user.restaurantIds.isEmpty()
        && !user.restaurantIds.contains(session->restaurantId))
        co_return false;
    const QString id = user.id;
    current().waiter = std::move(user);
    if (self) {
        self->_waiterIds.insert(id);
        self->notify();
    }
    co_return true;
}

QCoro::Task<bool> SessionProvider::addWaiter(QString userId)
{
    logd(u"SessionProvider setWaiter"_s);
    const std::optional<PosSession> session = current().session;
    if (!session)
        co_return false;

    QPointer<SessionProvider> self(this);
    if (userId == session->id) {
        _waiterIds.insert(userId);
        current().waiter = PosUser(session->id, session->name, session->roleId, session->status);
    } else {
        QCoro::Task<QList<Row>> reading = DB::query(kUsers, byId(userId));
        const QList<Row> rows = co_await reading;
        if (rows.isEmpty())
            co_return false;
        current().waiter = PosUser::fromJsonDB(rows.first());
        if (self)
            self->_waiterIds.insert(userId);
    }
    if (self)
        self->notify();
    co_return true;
}

void SessionProvider::removeWaiter(const QString &userId, bool keepId)
{
    current().waiter.reset();
    if (!keepId)
        _waiterIds.remove(userId);
    notify();
}

void SessionProvider::clearWaiters()
{
    current().waiter.reset();
    _waiterIds.clear();
    notify();
}

QString SessionProvider::deviceIdFilePath()
{
    QString directory = DB::documentsPath();
    if (directory.isEmpty())
        directory = DB::defaultDocumentsDirectory();
    return directory.isEmpty() ? QString() : QDir(directory).filePath(kDeviceIdFile);
}

void SessionProvider::saveDeviceID(const QString &id)
{
    const QString path = deviceIdFilePath();
    // Written to a temporary file and renamed over the old one, so the file
    // always holds either the old or the new identifier, never a torn one.
    QSaveFile file(path);
    QString error;
    if (path.isEmpty()) {
        error = u"the documents directory is unknown"_s;
    } else if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        const QByteArray bytes = id.toUtf8();
        if (file.write(bytes) != bytes.size()) {
            error = file.errorString();
            file.cancelWriting(); // the old file stays as it was
        } else if (!file.commit()) {
            error = file.errorString();
        }
    }
    if (!error.isEmpty())
        loge(u"SessionProvider saveDeviceID error"_s, error, LogHelper::currentStack());
}

QString SessionProvider::getDeviceID()
{
    const QString path = deviceIdFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        const QString error = path.isEmpty() ? u"the documents directory is unknown"_s : file.errorString();
        loge(u"SessionProvider getDeviceID error"_s, error, LogHelper::currentStack());
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loge(u"SessionProvider getDeviceID error"_s, file.errorString(), LogHelper::currentStack());
        return {};
    }
    return QString::fromUtf8(bytes);
}

std::optional<QString> SessionProvider::currentToken()
{
    const std::optional<PosSession> &session = current().session;
    if (!session || session->token.isEmpty())
        return std::nullopt;
    return session->token;
}

void SessionProvider::installTokenSource()
{
    Network::setSessionTokenSource(&SessionProvider::currentToken);
}

void SessionProvider::forgetCurrent()
{
    current().session.reset();
    current().waiter.reset();
}

} // namespace quelby
