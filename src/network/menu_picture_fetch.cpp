#include "network/menu_picture_fetch.h"

#include "helpers/plain_file_path.h"
#include "network/network.h"
#include "network/server_url.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
QNetworkAccessManager &pictureClient()
{
    // One client for the process, never closed; redirects are not followed
    // so a picture never comes from another host.
    static QNetworkAccessManager *manager = [] {
        auto *made = new QNetworkAccessManager();
        made->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return made;
    }();
    return *manager;
}
} // namespace

QString MenuPictureFetch::cachedName(const QString &fileName)
{
    return u"360_360_"_s + fileName;
}

QString MenuPictureFetch::path(const QString &menuId, const QString &fileName)
{
    return u"/auth/menu/"_s + Network::pathSegment(menuId) + u"/i/"_s
        + Network::pathSegment(cachedName(fileName));
}

QCoro::Task<QByteArray> MenuPictureFetch::fetch(QString menuId, QString fileName)
{
    if (!plainFilePath(u"."_s, fileName))
        throw std::runtime_error("not a plain picture name");
    QString address;
    try {
        address = ServerUrl::directUrl() + path(menuId, fileName);
    } catch (const std::exception &) {
        throw std::runtime_error("not a valid picture path");
    }
    QNetworkRequest request {QUrl(address)};
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        pictureClient().get(request), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();
    raw->setReadBufferSize(0);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge](qint64 received, qint64 total) {
        if (received > kMaxPictureBytes || total > kMaxPictureBytes) {
            *tooLarge = true;
            // Not from inside the reply's own signal.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    co_await raw;
    if (*tooLarge)
        throw std::runtime_error("picture too large");
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || status < 200 || status > 299)
        throw std::runtime_error("picture not available");
    const QByteArray body = raw->readAll();
    if (body.size() > kMaxPictureBytes)
        throw std::runtime_error("picture too large");
    co_return body;
}

} // namespace quelby
