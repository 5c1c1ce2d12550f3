#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <QCoroTask>

class QIODevice;

namespace quelby {

// Pictures from outside (the server's menu pictures, maps and logos, and the
// copies of them kept on disk) are decoded off the GUI thread, one at a
// time, and only once their size, read from the file's header first, is
// within the bound: a picture of a few kilobytes may decode to hundreds of
// megabytes. One larger than it is shown is decoded down to that size.
class PictureDecode
{
public:
    // The most pixels a picture may have at its own size; a 4096 x 4096
    // one takes 64 MB while it is decoded. Larger ones are refused unread.
    static constexpr qint64 kMaxSourcePixels = 4096LL * 4096;

    // The picture in `bytes`, at most `shown` in size (in proportion; an
    // empty size keeps the picture's own); a null image when it cannot be
    // read or is too large.
    static QCoro::Task<QImage> fromData(QByteArray bytes, QSize shown);
    // The same from a file.
    static QCoro::Task<QImage> fromFile(QString path, QSize shown);

    // The decoding itself, on the calling thread.
    static QImage decode(QIODevice &device, QSize shown);
};

} // namespace quelby
