#pragma once

#include "network/http_transport.h"
#include "services/map_image_service.h"

#include <QUrl>

#include <chrono>

namespace quelby {

// The static map service over HTTPS. Its key and address are settings of the
// installation: the environment variables QUELBY_MAPS_KEY and QUELBY_MAPS_URL
// (the public service when unset). Neither the key nor the request's address
// is ever logged. Pictures are bounded in size and in total time, and a
// redirect is never followed. Deleting the service ends its fetches under
// way with their failure.
class HttpMapImageService final : public MapImageService
{
public:
    static constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kTimeout {15000};

    HttpMapImageService();
    QCoro::Task<QByteArray> fetchMap(StaticMapRequest request) override;
    // How long one fetch may take in all (tests shorten it).
    void setTimeout(std::chrono::milliseconds timeout);

    static QString configuredKey();
    static QUrl configuredBase();

private:
    TransferSet _fetches; // ended with the service
    std::chrono::milliseconds _timeout = kTimeout;
};

} // namespace quelby
