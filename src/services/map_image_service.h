#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace quelby {

// One picture of the static map service: the size asked for (whole pixels),
// the scale (2 for pictures wider or higher than 640 pixels), the zoom and
// the one marker, already in the service's "color:...|place" form.
struct StaticMapRequest
{
    static constexpr int kMarkerColor = 0xDC3324;

    int width = 0;
    int height = 0;
    int scale = 1;
    int zoom = 16;
    QString markers;

    // The marker sits at the position when either coordinate is not 0, else
    // at the address text (a "|" in it becomes a blank, so it cannot start
    // another marker part).
    static StaticMapRequest make(
        double latitude, double longitude, const QString &address, double width, double height, int zoom);

    // The picture's address under `base`: the path "/maps/api/staticmap" and
    // the keys "key", "size", "zoom", "scale" and "markers", each value
    // encoded whole, so that no value adds a key of its own.
    QUrl url(const QUrl &base, const QString &key) const;

    bool operator==(const StaticMapRequest &) const = default;
};

// The static map pictures of the courier app, from an outside service whose
// key is a setting of the installation. The answer is the picture's bytes;
// a failure throws, and the map then stays blank.
class MapImageService
{
public:
    virtual ~MapImageService() = default;
    virtual QCoro::Task<QByteArray> fetchMap(StaticMapRequest request) = 0;
};

} // namespace quelby
