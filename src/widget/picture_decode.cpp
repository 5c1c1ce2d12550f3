#include "widget/picture_decode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace quelby {

namespace {

// One picture at a time: the bound then holds for the whole program, not
// for each of the pictures of a menu decoded at once.
QThreadPool &decoder()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

} // namespace

QImage PictureDecode::decode(QIODevice &device, QSize shown)
{
    QImageReader reader(&device);
    // The size comes from the header, before any pixel is decoded; a format
    // that cannot tell it is not decoded at all.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    if (qint64(size.width()) * size.height() > kMaxSourcePixels)
        return {};
    if (!shown.isEmpty() && (size.width() > shown.width() || size.height() > shown.height()))
        reader.setScaledSize(size.scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QCoro::Task<QImage> PictureDecode::fromData(QByteArray bytes, QSize shown)
{
    // Named, never a temporary of the co_await: GCC 12 can destroy those twice.
    QFuture<QImage> decoding = QtConcurrent::run(&decoder(), [bytes = std::move(bytes), shown] {
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return QImage();
        return decode(buffer, shown);
    });
    co_return co_await decoding;
}

QCoro::Task<QImage> PictureDecode::fromFile(QString path, QSize shown)
{
    QFuture<QImage> decoding = QtConcurrent::run(&decoder(), [path = std::move(path), shown] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        return decode(file, shown);
    });
    co_return co_await decoding;
}

} // namespace quelby
