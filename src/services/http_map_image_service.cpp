/*
 * Fetches a map picture with one size-limited request. The address and key are read from the
 * environment at each fetch, and the timeout is passed along at its start, so a change to any of
 * them affects later fetches only.
 */
#include "services/http_map_image_service.h"

#include "network/bounded_read.h"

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
    // Trimmed first, so a value of blanks alone counts as unset.
    const QString configured = qEnvironmentVariable("QUELBY_MAPS_URL").trimmed();
    return QUrl(configured.isEmpty() ? u"https://maps.googleapis.com"_s : configured);
}

void HttpMapImageService::setTimeout(std::chrono::milliseconds timeout)
{
    _timeout = timeout;
}

QCoro::Task<QByteArray> HttpMapImageService::fetchMap(StaticMapRequest request)
{
    // Nothing of this service is touched after the wait: it may be gone by then.
    QCoro::Task<BoundedFetch> fetching
        = fetchBounded(request.url(configuredBase(), configuredKey()), kMaxPictureBytes, _timeout, &_fetches);
    BoundedFetch fetched = co_await std::move(fetching);
    // One fixed text covers each failed fetch and leaves out the address, which carries the key.
    if (!fetched.ok())
        throw std::runtime_error("the map picture could not be fetched");
    co_return std::move(fetched.body);
}

} // namespace quelby
