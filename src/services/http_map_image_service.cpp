#include "services/http_map_image_service.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

HttpMapImageService::HttpMapImageService() = default;

QString HttpMapImageService::configuredKey()
{
    return qEnvironmentVariable("QUELBY_MAPS_KEY").trimmed();
}

QUrl HttpMapImageService::configuredBase()
{
    const QString configured = qEnvironmentVariable("QUELBY_MAPS_URL").trimmed();
    return QUrl(configured.isEmpty() ? u"https://maps.googleapis.com"_s : configured);
}

QCoro::Task<QByteArray> HttpMapImageService::fetchMap(StaticMapRequest request)
{
    QNetworkRequest asking(request.url(configuredBase(), configuredKey()));
    asking.setTransferTimeout(kTimeoutMs);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        _http.get(asking), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > kMaxPictureBytes || total > kMaxPictureBytes)
            raw->abort();
    });
    co_await qCoro(raw).waitForFinished();
    if (raw->error() != QNetworkReply::NoError)
        throw std::runtime_error("the map picture could not be fetched");
    co_return raw->readAll();
}

} // namespace quelby
