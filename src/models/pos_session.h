#pragma once

#include "models/helpers/record.h"

#include <QDateTime>

#include <optional>

namespace quelby {

// The signed-in user's session as the sign-in and token-refresh answers give
// it. Not an entity of its own table form: its row in "pos_session" is its JSON
// form (`writeRow`/`readRow` give it).
struct PosSession : JsonRecord<PosSession>
{
    QString id;
    QString email;
    QString name;
    Role roleId = Role::user;
    QString token;
    qint64 expires = 0; // seconds since the epoch
    qint64 status = 0;
    QString language = QStringLiteral("en");
    QString sid;
    QString created;
    QString restaurantId;
    QString deviceId;
    QString pin;

    // True once the token's expiry lies more than `margin` × 1000 seconds
    // before `now`.
    bool isExpired(const QDateTime &now, qint64 margin = 0) const;

    // Whether a new session must make the state holders reload: true when
    // exactly one is missing, or when the token or the restaurant differ.
    static bool isChanged(const std::optional<PosSession> &a, const std::optional<PosSession> &b);

    static const Fields<PosSession> &fields();
    bool operator==(const PosSession &) const = default;
};

} // namespace quelby
