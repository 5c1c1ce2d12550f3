#pragma once

#include <QByteArray>

namespace quelby::gzip {

// The bytes as one gzip member, default compression level.
QByteArray compress(const QByteArray &data);

struct Inflated
{
    enum class Status { ok, invalid, tooLarge };
    Status status = Status::invalid;
    QByteArray data; // the content when ok
};

// The content of gzip data (all members). Inflation stops as soon as the
// content would pass `maxSize` bytes (none when negative), so a small
// compressed answer cannot blow up into gigabytes.
Inflated decompress(const QByteArray &data, qsizetype maxSize = -1);

} // namespace quelby::gzip
