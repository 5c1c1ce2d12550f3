#pragma once

#include "models/helpers/record.h"

#include <optional>

namespace quelby {

// One named device parameter ("scanner_enabled", "scanner", "dojo_terminal").
// A type-1 parameter keeps a structured value in `details`; its row keeps the
// JSON text of the details in "value".
struct PosParams : PosRecord<PosParams>
{
    static constexpr qint64 kPlain = 0;
    static constexpr qint64 kStructured = 1;

    QString name;
    QString restaurantId;
    qint64 type = kPlain;
    QString value;
    std::optional<JsonObject> details; // read, never written to JSON

    Row toJsonDB() const override;
    static PosParams fromJsonDB(const Row &row);

    // The table's key is the name, so a parameter kept for one restaurant (a
    // restaurant's own choice beside the device-wide row of the same name) is
    // stored under "<name>@<restaurant id>" with that restaurant's id.
    static QString restaurantRowName(const QString &name, const QString &restaurantId);
    // The name a row stands for when read in restaurantId: a row of that
    // restaurant stored under restaurantRowName loses its suffix.
    static QString plainName(
        const QString &rowName, const QString &rowRestaurantId, const QString &restaurantId);

    // The scanner's details when none are stored.
    static const JsonObject &scannerDefaultDetails();

    static const Fields<PosParams> &fields();
    bool operator==(const PosParams &) const = default;
};

} // namespace quelby
