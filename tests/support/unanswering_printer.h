#pragma once

#include <QTcpSocket>

namespace quelby::test {

// A printer on 127.0.0.1 that never answers a connection: its queue of
// connections waiting to be taken (one place) is held by a first one, so a
// job's connection stays unanswered until the job gives up or is cancelled.
class UnansweringPrinter
{
public:
    UnansweringPrinter() = default;
    ~UnansweringPrinter();
    UnansweringPrinter(const UnansweringPrinter &) = delete;
    UnansweringPrinter &operator=(const UnansweringPrinter &) = delete;

    bool start();
    int port() const { return _port; }

private:
    int _listener = -1;
    int _port = 0;
    QTcpSocket _filler;
};

} // namespace quelby::test
