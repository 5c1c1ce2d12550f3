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

    // The scanner's details when none are stored.
    static const JsonObject &scannerDefaultDetails();

    static const Fields<PosParams> &fields();
    bool operator==(const PosParams &) const = default;
};

} // namespace quelby
