#include "network/bounded_read.h"

#include <QNetworkReply>
#include <QTimer>

#include <QCoroNetworkReply>

namespace quelby {

QCoro::Task<BoundedRead> readBounded(
    QNetworkReply *reply, qsizetype maxBytes, std::chrono::milliseconds timeout)
{
    // Without a bound the transport's thread reads the socket as fast as it
    // can and queues every piece for this thread: a fast endless answer then
    // piles up in memory and in the event queue before any check runs.
    reply->setReadBufferSize(kReadBufferBytes);
    QObject scope; // connections below end with this frame
    BoundedRead read;
    bool cut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &scope, [&read, &cut, reply] {
        read.end = BoundedRead::End::timedOut;
        cut = true;
        reply->abort();
    });
    const auto readArrived = [&read, &cut, reply, maxBytes] {
        if (cut)
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 available = reply->bytesAvailable();
        if ((announced.isValid() && announced.toLongLong() > maxBytes)
            || read.body.size() + available > maxBytes) {
            read.end = BoundedRead::End::tooLarge;
            cut = true;
            read.body.clear();
            // At once, even from inside the reply's own signal: whatever the
            // transport has queued meanwhile would be taken in first. The
            // abort may finish this frame; nothing captured is touched after it.
            reply->abort();
            return;
        }
        if (read.body.isEmpty() && announced.isValid())
            read.body.reserve(announced.toLongLong());
        read.body += reply->read(available);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &scope, readArrived);
    QObject::connect(reply, &QNetworkReply::readyRead, &scope, readArrived);
    timer.start(timeout);
    co_await reply;
    timer.stop();
    readArrived();
    if (read.end != BoundedRead::End::finished)
        read.body.clear();
    co_return read;
}

} // namespace quelby
