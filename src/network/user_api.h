#pragma once

#include "models/api/base_response.h"
#include "models/pos_session.h"

#include <QCoroTask>
#include <QString>

namespace quelby {

// Sign-in, token refresh and password restore. Their answers are never
// written to the log: the first two carry the session's token. None of them is
// sent a second time by itself: each counts as an attempt on the server
// (refused sign-ins, issued tokens, restore e-mails).
class UserApi
{
public:
    // Signs in with e-mail and password; no stored session is needed.
    static QCoro::Task<PosSession> login(QString email, QString password);
    // A new token for the stored session.
    static QCoro::Task<PosSession> refreshToken();
    // Asks the server to send a password-restore e-mail; no session needed.
    static QCoro::Task<BaseResponse> restore(QString email);
};

} // namespace quelby
