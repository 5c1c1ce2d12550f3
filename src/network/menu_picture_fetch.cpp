/*
 * Downloads one menu picture from the direct host: checks the file name, builds the address from
 * encoded segments, then reads the body within a size and a time bound.
 */
#include "network/menu_picture_fetch.h"

#include "helpers/plain_file_path.h"
#include "network/bounded_read.h"
#include "network/network.h"
#include "network/server_url.h"

#include <QUrl>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

QString MenuPictureFetch::cachedName(const QString &fileName)
{
    return u"360_360_"_s + fileName;
}

QString MenuPictureFetch::path(const QString &menuId, const QString &fileName)
{
    // Menu id 7 and file name "a b.jpg" give "/auth/menu/7/i/360_360_a%20b.jpg".
    return u"/auth/menu/"_s + Network::pathSegment(menuId) + u"/i/"_s
        + Network::pathSegment(cachedName(fileName));
}

QCoro::Task<QByteArray> MenuPictureFetch::fetch(QString menuId, QString fileName)
{
    if (!plainFilePath(u"."_s, fileName))
        throw std::runtime_error("not a plain picture name");
    QString address;
    try {
        // pathSegment throws for a menu id of "." or ".."; the file name cannot cause that, since
        // its prefix is already added.
        address = ServerUrl::directUrl() + path(menuId, fileName);
    } catch (const std::exception &) {
        throw std::runtime_error("not a valid picture path");
    }
    // Redirects are not followed: a picture never comes from another host.
    QCoro::Task<BoundedFetch> fetching
        = fetchBounded(QUrl(address), kMaxPictureBytes, Network::timeoutLength(kTimeoutSecs));
    BoundedFetch fetched = co_await std::move(fetching);
    // Tested before the general check so that an oversized picture gets its own message.
    if (fetched.end == BoundedRead::End::tooLarge)
        throw std::runtime_error("picture too large");
    if (!fetched.ok())
        throw std::runtime_error("picture not available");
    co_return std::move(fetched.body);
}

} // namespace quelby
