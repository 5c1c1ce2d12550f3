#pragma once

#include "helpers/exceptions.h"
#include "run_task.h"

#include <QByteArray>

#include <httplib.h>

#include <optional>
#include <string>

namespace quelby::test {

// Runs a call that must fail with NetworkException and returns it (none when
// it did not fail so).
template <class T> std::optional<NetworkException> failure(QCoro::Task<T> &&task)
{
    try {
        runTask(std::move(task));
    } catch (const NetworkException &e) {
        return e;
    }
    return std::nullopt;
}

// The bytes of a gzip stream, decoded by another implementation than ours.
inline QByteArray gunzip(const QByteArray &data)
{
    std::string out;
    httplib::detail::gzip_decompressor decompressor;
    decompressor.decompress(
        data.constData(), static_cast<size_t>(data.size()), [&out](const char *chunk, size_t n) {
            out.append(chunk, n);
            return true;
        });
    return QByteArray::fromStdString(out);
}

} // namespace quelby::test
