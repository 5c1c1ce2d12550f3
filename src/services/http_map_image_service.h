#pragma once

#include "services/map_image_service.h"

#include <QNetworkAccessManager>

namespace quelby {

// The static map service over HTTPS. Its key and address are settings of the
// installation: the environment variables QUELBY_MAPS_KEY and QUELBY_MAPS_URL
// (the public service when unset). Neither the key nor the request's address
// is ever logged. Pictures are bounded in size and time.
class HttpMapImageService final : public MapImageService
{
public:
    static constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr int kTimeoutMs = 15000;

    HttpMapImageService();
    QCoro::Task<QByteArray> fetchMap(StaticMapRequest request) override;

    static QString configuredKey();
    static QUrl configuredBase();

private:
    QNetworkAccessManager _http;
};

} // namespace quelby
