#include "network/gzip.h"

#include <zlib.h>

namespace quelby::gzip {

namespace {
constexpr int kGzipWindowBits = 15 + 16; // zlib's way of asking for a gzip wrapper
constexpr int kChunk = 64 * 1024;
} // namespace

QByteArray compress(const QByteArray &data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return {};
    QByteArray out;
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

Inflated decompress(const QByteArray &data, qsizetype maxSize)
{
    Inflated result;
    z_stream stream {};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        return result;
    QByteArray out;
    // Room for the whole bound at once: only what is written becomes
    // resident, and the content is never copied on its way to the bound.
    if (maxSize >= 0)
        out.reserve(maxSize);
    char buffer[kChunk];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = kChunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qsizetype produced = kChunk - static_cast<qsizetype>(stream.avail_out);
        if (maxSize >= 0 && out.size() + produced > maxSize) {
            inflateEnd(&stream);
            result.status = Inflated::Status::tooLarge;
            return result;
        }
        out.append(buffer, produced);
        if (status == Z_STREAM_END) {
            // Several members follow one another: go on with the next one.
            if (stream.avail_in == 0)
                break;
            if (inflateReset(&stream) != Z_OK) {
                status = Z_DATA_ERROR;
                break;
            }
        }
    }
    inflateEnd(&stream);
    if (status == Z_STREAM_END) {
        result.status = Inflated::Status::ok;
        result.data = std::move(out);
    }
    return result;
}

} // namespace quelby::gzip
