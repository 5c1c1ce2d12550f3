#pragma once

#include "models/helpers/record.h"

namespace quelby {

// A staff member's PIN as carried from a downloaded staff list to the stored
// sessions of that user. Only ever written.
struct PosUserPin : PosModel
{
    QString id;
    QString pin;
    qint64 syncDate = 0;

    JsonObject toJson() const override { return writeJson(*this); }
    Row toJsonDB() const override { return writeRow(*this); }

    static const Fields<PosUserPin> &fields();
    bool operator==(const PosUserPin &) const = default;
};

} // namespace quelby
