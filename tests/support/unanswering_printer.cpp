/*
 * Listens on a free loopback port without ever accepting, and fills the queue with a connection of
 * its own. start() must return true before port() is of use.
 */
#include "unanswering_printer.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelby::test {

UnansweringPrinter::~UnansweringPrinter()
{
    _filler.abort();
    if (_listener >= 0)
        ::close(_listener);
}

bool UnansweringPrinter::start()
{
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The port stays zero, so the system picks a free one, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_listener < 0 || ::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(_listener, 0) != 0
        || ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    _port = ntohs(address.sin_port);
    _filler.connectToHost(QHostAddress::LocalHost, quint16(_port));
    return QTest::qWaitFor([this] { return _filler.state() == QAbstractSocket::ConnectedState; });
}

} // namespace quelby::test
