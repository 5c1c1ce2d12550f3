#pragma once

#include "helpers/clock.h"
#include "models/pos_session.h"
#include "models/pos_user.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace quelby {

// Who is signed in on this terminal: the current session (bearer token, the
// signed-in account, its restaurant and this device) and the current waiter,
// the staff member working the till after entering a PIN. Both are
// process-wide: every instance reads and writes the same two values (last
// writer wins). The set of users who entered their PIN since the last sign-out
// belongs to the instance and starts empty.
//
// Sessions live in "pos_session" (one row per account, insert-or-replace,
// never deleted here); staff and their PINs in "pos_user". Database errors
// reach the caller unchanged. `changed()` is emitted after every change of the
// session, the waiter or the PIN-entered set. Session log lines never show the
// token, the session id or the PIN.
//
// Results are values: every session or user handed out is the caller's own
// copy.
class SessionProvider : public QObject
{
    Q_OBJECT
public:
    explicit SessionProvider(const Clock &clock = Clock::system(), QObject *parent = nullptr);

    // The process-wide current session and waiter.
    static const std::optional<PosSession> &session();
    static const std::optional<PosUser> &waiter();
    // The users who entered their PIN on this provider since the last
    // sign-out or clearing.
    const QSet<QString> &waiterIds() const { return _waiterIds; }

    // The current session; when there is none, the stored session that
    // expires last becomes current (and listeners are told). None when
    // nothing is stored.
    QCoro::Task<std::optional<PosSession>> loadSession();
    // loadSession(), but none when the session expired more than
    // margin × 1000 seconds ago (see PosSession::isExpired).
    QCoro::Task<std::optional<PosSession>> checkSession(qint64 margin = 0);
    // Stores the session and makes it current. Unless newPin is set, a PIN
    // already stored for the account (in its session row, else in its staff
    // row) wins over the one the session carries; with newPin a non-empty PIN
    // of the session is also written into the account's staff row, marked for
    // upload. A session of another restaurant than the one held (or with
    // none held) also forgets the waiter and the PIN-entered set.
    QCoro::Task<> saveSession(PosSession session, bool newPin = false);
    // Expires the stored session and blanks its token and session id (the row
    // stays for the account's PIN and device id), then forgets the session, the
    // waiter and the PIN-entered set.
    QCoro::Task<> signOut();
    // Renews the current session's token through the server. The device id,
    // restaurant and PIN stay those of the current session. A server or
    // database failure leaves the current session as it was and reaches the
    // caller. Call it only while a session is current.
    QCoro::Task<bool> refreshSession();

    // True when `pin` is the user's PIN; that user then becomes the current
    // waiter. The signed-in account's own session PIN counts too. The check is
    // exact text equality, and an empty entry never matches. False without a
    // session.
    QCoro::Task<bool> checkWaiterPin(QString userId, QString pin);
    // Makes a user the current waiter without a PIN; false without a session
    // or when the user is unknown.
    QCoro::Task<bool> addWaiter(QString userId);
    void removeWaiter(const QString &userId, bool keepId = false);
    void clearWaiters();

    // The device identifier file "deviceID.txt" in the documents directory.
    // Saving replaces the whole file atomically; failures are logged, never
    // raised, and a missing or unreadable file reads as "".
    static void saveDeviceID(const QString &id);
    static QString getDeviceID();
    static QString deviceIdFilePath();

    // The bearer token for the HTTP layer: the current session's token, or
    // none when there is no session (or its token was blanked by a sign-out).
    static std::optional<QString> currentToken();
    // Points the HTTP layer's token source at currentToken(). Called once by
    // the application root at start-up.
    static void installTokenSource();

    // Forgets the process-wide session and waiter without touching the
    // database, as a fresh start of the program finds them.
    static void forgetCurrent();

signals:
    void changed();

private:
    void notify();

    const Clock &_clock;
    QSet<QString> _waiterIds;
};

} // namespace quelby
