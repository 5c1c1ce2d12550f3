#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace quelby::standin {

// The server's user accounts (from the fixture "accounts.json") and the
// sessions it has issued. A session is a bearer token bound to one account;
// it ends when it expires or is exchanged for a new one.
class StandinAccounts
{
public:
    // How long an issued token is valid.
    static constexpr qint64 kSessionSecs = 24 * 60 * 60;
    // Refused sign-ins in a row after which the account must wait.
    static constexpr int kFailuresBeforeWait = 5;
    static constexpr qint64 kWaitSecs = 2 * 60;
    // How long after its expiry a token can still be exchanged for a new one.
    static constexpr qint64 kRenewableSecs = 15000;

    struct Account
    {
        QString id;
        QString email;
        QString password;
        QString name;
        int roleId = 0;
        QString language;
        QStringList restaurantIds;
        bool blocked = false; // every sign-in refused with "user:blocked"
        bool captcha = false; // every sign-in refused with "need:captcha"
    };

    StandinAccounts();

    // "/auth/authenticate": {"user": session} for a known e-mail and its
    // password; refusals 400 "wrong:auth", "auth:timeout", "user:blocked" or
    // "need:captcha" otherwise.
    QJsonObject authenticate(const QJsonObject &request);
    // "/auth/refresh-token": a new session for the caller's, also for one
    // that expired less than kRenewableSecs ago (a terminal renews its stored
    // session at start-up); the old token stops working.
    QJsonObject refreshToken(const QString &token);
    // "/auth/restore": "ok" for any well-formed address, so that the answer
    // does not tell which addresses have an account.
    QJsonObject restore(const QJsonObject &request);

    // A token that the server accepts for `email` (the first account when
    // empty), without a sign-in. It expires at `expires` (seconds since the
    // epoch), or never when 0.
    void addToken(const QString &token, const QString &email = {}, qint64 expires = 0);
    void removeToken(const QString &token);
    bool hasToken(const QString &token) const;
    // The account of a live token; with `forRenewal`, also of one that
    // expired less than kRenewableSecs ago.
    std::optional<Account> accountOf(const QString &token, bool forRenewal = false) const;

    QList<Account> accounts() const;

private:
    struct Session
    {
        QString accountId;
        qint64 expires = 0; // seconds since the epoch; 0 never
    };
    struct Attempts
    {
        int failures = 0;
        QDateTime waitUntil;
    };

    const Account *find(const QString &email) const;
    QJsonObject issue(const Account &account);

    mutable std::mutex _mutex;
    QList<Account> _accounts;
    QHash<QString, Session> _sessions; // by token
    QHash<QString, Attempts> _attempts; // by e-mail
};

} // namespace quelby::standin
