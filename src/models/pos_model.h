#pragma once

#include "models/helpers/json.h"

#include <QVariantMap>

namespace quelby {

// A database row: column name to value (qint64, double, QString or null).
using Row = QVariantMap;

// The base of every stored entity. The local store writes any entity through
// these two forms.
class PosModel
{
public:
    virtual ~PosModel() = default;
    // The server's JSON form.
    virtual JsonObject toJson() const = 0;
    // The row of the entity's table.
    virtual Row toJsonDB() const = 0;

    bool operator==(const PosModel &) const = default;

protected:
    PosModel() = default;
    PosModel(const PosModel &) = default;
    PosModel &operator=(const PosModel &) = default;
    PosModel(PosModel &&) = default;
    PosModel &operator=(PosModel &&) = default;
};

} // namespace quelby
