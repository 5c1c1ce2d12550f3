#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelby {

// The maps proxy's answers. Every key is optional; a value of another kind
// than the expected one makes the whole answer unreadable
// (PlaceFormatError).
class PlaceFormatError : public std::exception
{
public:
    const char *what() const noexcept override { return "unreadable maps answer"; }
};

struct StructuredFormatting
{
    QString mainText;
    QString secondaryText;
};

struct Prediction
{
    QString description;
    QString id;
    QString placeId;
    QString reference;
    std::optional<StructuredFormatting> structuredFormatting;
    QStringList types;
    // Read when present; filled from the place details once chosen.
    QString lat;
    QString lng;

    static Prediction fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct PlacesAutocompleteResponse
{
    std::optional<QList<Prediction>> predictions;
    QString status;

    static PlacesAutocompleteResponse fromJson(const QJsonObject &json);
};

// The coordinates of a place's details answer ("result", "geometry",
// "location"); a missing step leaves them absent.
struct PlaceLocation
{
    std::optional<double> lat;
    std::optional<double> lng;

    // Throws PlaceFormatError when "result", "geometry" or "location" is missing.
    static PlaceLocation fromDetails(const QJsonObject &json);
};

// The shortest decimal text that reads back as the same number; a whole
// number keeps ".0"; "null" when absent.
QString coordinateText(std::optional<double> value);

} // namespace quelby
