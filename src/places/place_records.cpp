/*
 * Turns the maps proxy's JSON answers into plain records, and a prediction back into JSON. The
 * helpers at the top each read one key and set the tolerance for the readers below: an absent or
 * null key gives an empty result, a value of a kind they do not accept throws PlaceFormatError. As
 * the readers let that exception pass, one bad field deep in a list ends the reading of the whole
 * answer.
 */
#include "place_records.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QString text(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw PlaceFormatError();
    return v.toString();
}

// One item that is not a string, null included, rejects the whole list; no item is skipped.
QStringList texts(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw PlaceFormatError();
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString())
            throw PlaceFormatError();
        out.append(item.toString());
    }
    return out;
}

std::optional<QJsonObject> object(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw PlaceFormatError();
    return v.toObject();
}

// Takes a JSON number or a string holding one: 48.5 and "48.5" both give 48.5. An empty string
// does not parse, so it throws instead of counting as absent.
std::optional<double> number(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (!ok)
            throw PlaceFormatError();
        return d;
    }
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    throw PlaceFormatError();
}

} // namespace

Prediction Prediction::fromJson(const QJsonObject &json)
{
    Prediction p;
    p.description = text(json, u"description"_s);
    p.id = text(json, u"id"_s);
    p.placeId = text(json, u"place_id"_s);
    p.reference = text(json, u"reference"_s);
    if (const auto sf = object(json, u"structured_formatting"_s))
        p.structuredFormatting = StructuredFormatting {text(*sf, u"main_text"_s), text(*sf, u"secondary_text"_s)};
    p.types = texts(json, u"types"_s);
    // Coordinates stay text here: a JSON number under these two keys throws, unlike in
    // PlaceLocation, which reads them through number().
    p.lat = text(json, u"lat"_s);
    p.lng = text(json, u"lng"_s);
    return p;
}

QJsonObject Prediction::toJson() const
{
    QJsonObject json {{u"description"_s, description}, {u"id"_s, id}, {u"place_id"_s, placeId},
        {u"reference"_s, reference}, {u"types"_s, QJsonArray::fromStringList(types)}, {u"lat"_s, lat},
        {u"lng"_s, lng}};
    // Left out when unset, so that reading the result back leaves it unset too; the plain text
    // fields are written even when empty.
    if (structuredFormatting) {
        json.insert(u"structured_formatting"_s,
            QJsonObject {{u"main_text"_s, structuredFormatting->mainText},
                {u"secondary_text"_s, structuredFormatting->secondaryText}});
    }
    return json;
}

PlacesAutocompleteResponse PlacesAutocompleteResponse::fromJson(const QJsonObject &json)
{
    PlacesAutocompleteResponse r;
    r.status = text(json, u"status"_s);
    // An absent or null list leaves predictions unset, while an empty array gives a list that is
    // set and has no items.
    const QJsonValue list = json.value(u"predictions"_s);
    if (list.isArray()) {
        QList<Prediction> predictions;
        for (const QJsonValue &item : list.toArray()) {
            if (!item.isObject())
                throw PlaceFormatError();
            predictions.append(Prediction::fromJson(item.toObject()));
        }
        r.predictions = predictions;
    } else if (!list.isUndefined() && !list.isNull()) {
        throw PlaceFormatError();
    }
    return r;
}

PlaceLocation PlaceLocation::fromDetails(const QJsonObject &json)
{
    // Each step is looked up only if the one before it was found, so a single test covers all
    // three. Within a found location, lat or lng may still be absent.
    const auto result = object(json, u"result"_s);
    const auto geometry = result ? object(*result, u"geometry"_s) : std::nullopt;
    const auto location = geometry ? object(*geometry, u"location"_s) : std::nullopt;
    if (!location)
        throw PlaceFormatError();
    return {number(*location, u"lat"_s), number(*location, u"lng"_s)};
}

QString coordinateText(std::optional<double> value)
{
    if (!value)
        return u"null"_s;
    // A whole number comes out without a fraction: 52 gives "52", then "52.0". Text with an
    // exponent, such as "1e-05", stays as it is, and the isfinite test keeps ".0" off infinity and
    // NaN.
    QString s = QString::number(*value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(*value) && !s.contains(u'.') && !s.contains(u'e'))
        s += u".0"_s;
    return s;
}

} // namespace quelby
