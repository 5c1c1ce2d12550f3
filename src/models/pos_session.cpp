/*
 * Describes the session's serialised form and answers two questions about it: whether its token
 * has run out, and whether a new session differs enough to reload.
 */
#include "models/pos_session.h"

namespace quelby {

const Fields<PosSession> &PosSession::fields()
{
    static const Fields<PosSession> f {
        text("id", &PosSession::id).required(),
        text("email", &PosSession::email).required(),
        text("name", &PosSession::name).required(),
        enumeration("role_id", &PosSession::roleId).required(),
        text("token", &PosSession::token).required(),
        integer("expires", &PosSession::expires).required(),
        integer("status", &PosSession::status).required(),
        text("language", &PosSession::language),
        text("sid", &PosSession::sid).required(),
        date("created", &PosSession::created).required(),
        text("restaurant_id", &PosSession::restaurantId),
        text("device_id", &PosSession::deviceId),
        text("pin", &PosSession::pin),
    };
    return f;
}

bool PosSession::isExpired(const QDateTime &now, qint64 margin) const
{
    const double nowSecs = double(now.toMSecsSinceEpoch()) / 1000.0;
    // The comparison is strict: with no margin, an expiry of 1000 has not passed at 1000.0 seconds
    // but has at 1000.5.
    return double(expires) < nowSecs - double(margin) * 1000.0;
}

bool PosSession::isChanged(const std::optional<PosSession> &a, const std::optional<PosSession> &b)
{
    if (!a && !b)
        return false;
    // Both missing was handled above, so this means exactly one is; it also guards the
    // dereferences below.
    if (!a || !b)
        return true;
    // Changes to other members, such as language or pin, do not count.
    return a->token != b->token || a->restaurantId != b->restaurantId;
}

} // namespace quelby
