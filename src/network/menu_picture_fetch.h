#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace quelby {

// Fetches one menu picture in its 360 x 360 form from the server's direct
// host (always that one, whichever host the other requests use), without the
// session's token: "/auth/menu/" + menu id + "/i/360_360_" + file name, both
// values percent-encoded as one path segment each. The file name must be a
// plain base name. Throws std::runtime_error for a refused name, a status
// other than 2xx, a picture larger than kMaxPictureBytes, or no complete
// answer within kTimeoutSecs (whole, whatever the pace of the bytes).
class MenuPictureFetch
{
public:
    static constexpr qsizetype kMaxPictureBytes = 8 * 1024 * 1024;
    static constexpr int kTimeoutSecs = 15;

    // The file name under which a picture is cached and asked for.
    static QString cachedName(const QString &fileName);
    // The path asked for on the direct host.
    static QString path(const QString &menuId, const QString &fileName);
    static QCoro::Task<QByteArray> fetch(QString menuId, QString fileName);

    MenuPictureFetch() = delete;
};

} // namespace quelby
