#pragma once

#include <QByteArray>

#include <optional>

namespace quelby::gzip {

// The bytes as one gzip member, default compression level.
QByteArray compress(const QByteArray &data);
// The content of gzip data (all members); none when the data is not valid gzip.
std::optional<QByteArray> decompress(const QByteArray &data);

} // namespace quelby::gzip
