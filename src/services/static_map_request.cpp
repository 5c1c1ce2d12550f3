/*
 * Turns raw map values into a request and the request into an address. make() settles the size,
 * scale and marker; url() only reads them, so equal requests with the same base and key give the
 * same address.
 */
#include "services/map_image_service.h"

#include <QLocale>
#include <QUrlQuery>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

int wholePixels(double value)
{
    // Rounds up, so 300.2 becomes 301. Zero, negative, infinite and NaN sizes give 0.
    return std::isfinite(value) && value > 0 ? static_cast<int>(std::ceil(value)) : 0;
}

} // namespace

StaticMapRequest StaticMapRequest::make(
    double latitude, double longitude, const QString &address, double width, double height, int zoom)
{
    StaticMapRequest r;
    r.width = wholePixels(width);
    r.height = wholePixels(height);
    // Compares the sizes before rounding: 640 keeps scale 1, while 640.5 gives scale 2 and 641
    // pixels.
    r.scale = (width > 640 || height > 640) ? 2 : 1;
    r.zoom = zoom;
    const QString place = (latitude != 0 || longitude != 0)
        ? QString::number(latitude, 'g', QLocale::FloatingPointShortest) + u','
            + QString::number(longitude, 'g', QLocale::FloatingPointShortest)
        : QString(address).replace(u'|', u' ');
    // Padded to six hex digits; for 52.5 and 13.4 the result is "color:0xdc3324|52.5,13.4".
    r.markers = u"color:0x"_s + u"%1"_s.arg(kMarkerColor, 6, 16, QChar(u'0')).toLower() + u'|' + place;
    return r;
}

QUrl StaticMapRequest::url(const QUrl &base, const QString &key) const
{
    // Values go in percent-encoded whole: the builder then keeps every "&",
    // "=", "#" and "+" of them as data.
    const auto encoded
        = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrlQuery query;
    query.addQueryItem(u"key"_s, encoded(key));
    query.addQueryItem(u"size"_s, encoded(u"%1x%2"_s.arg(width).arg(height)));
    query.addQueryItem(u"zoom"_s, QString::number(zoom));
    query.addQueryItem(u"scale"_s, QString::number(scale));
    query.addQueryItem(u"markers"_s, encoded(markers));
    QUrl url(base);
    // Replaces a path that the base may carry, as the next call does with its query.
    url.setPath(u"/maps/api/staticmap"_s);
    url.setQuery(query);
    return url;
}

} // namespace quelby
