/*
 * Takes documents in over raw TCP or HTTP and puts them in a DocumentLog, which numbers them,
 * keeps them in memory and, if asked, renders them to files and a callback. The printer runs one
 * thread that accepts a connection, reads it to its end and logs it before accepting the next. Two
 * pipes let other threads wake that thread out of poll(): one to stop it, one to end a hold. The
 * print service logs from the HTTP server's threads instead, and uses a mutex and a condition
 * variable to end delayed or hanging answers when it stops.
 */
#include "standin_printer.h"

#include "escpos_render.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace quelby::standin {

// --- DocumentLog ---------------------------------------------------------

void DocumentLog::add(const ReceivedDocument &document)
{
    // The number is taken under the same lock as the append, so two threads never get the same
    // one. Rendering, writing and the callback run after the lock is released, so the callback may
    // itself call documents() or count().
    int number = 0;
    {
        std::lock_guard lock(_mutex);
        _documents.append(document);
        number = ++_written;
    }
    if (folder.isEmpty() && !onDocument)
        return;
    const QString rendering = renderEscPos(document.bytes, charsPerLine);
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        // Padded to four digits so that names sort in order: number 7 with prefix "printer-" gives
        // "printer-0007". Larger numbers are not cut.
        const QString base
            = QDir(folder).filePath(prefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
        QFile bin(base + QStringLiteral(".bin"));
        // A file that cannot be opened is skipped; the document stays in memory and the callback
        // still gets its rendering.
        if (bin.open(QIODevice::WriteOnly))
            bin.write(document.bytes);
        QFile text(base + QStringLiteral(".txt"));
        if (text.open(QIODevice::WriteOnly))
            text.write(rendering.toUtf8());
    }
    if (onDocument)
        onDocument(number, rendering);
}

QList<ReceivedDocument> DocumentLog::documents() const
{
    std::lock_guard lock(_mutex);
    return _documents;
}

int DocumentLog::count() const
{
    std::lock_guard lock(_mutex);
    return int(_documents.size());
}

void DocumentLog::clear()
{
    std::lock_guard lock(_mutex);
    // The running number is left alone, so documents after a clear() do not overwrite files
    // written before it.
    _documents.clear();
}

// --- StandinPrinter ------------------------------------------------------

StandinPrinter::StandinPrinter()
    : StandinPrinter(Options {})
{ }

StandinPrinter::StandinPrinter(Options options)
    : _options(options)
{ }

StandinPrinter::~StandinPrinter()
{
    // A std::thread destroyed while still joinable ends the program, so it is joined first.
    stop();
}

bool StandinPrinter::start(int port, const QString &host)
{
    in_addr bound {};
    // Only loopback addresses: the stand-in never listens on a network.
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &bound) != 1 || (ntohl(bound.s_addr) >> 24) != 127)
        return false;
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_listener < 0)
        return false;
    // Lets a restarted printer take the same port while old connections to it still linger in the
    // system.
    const int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Set on the listener before listen(), so that accepted connections inherit it from their
    // first byte.
    if (_options.receiveBuffer > 0)
        ::setsockopt(
            _listener, SOL_SOCKET, SO_RCVBUF, &_options.receiveBuffer, sizeof _options.receiveBuffer);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr = bound;
    address.sin_port = htons(quint16(port));
    if (::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(_listener, 4) != 0) {
        ::close(_listener);
        _listener = -1;
        return false;
    }
    // With port 0 the system has picked one; this reads back which, for port().
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
    _port = ntohs(address.sin_port);
    if (::pipe(_wake) != 0) {
        ::close(_listener);
        _listener = -1;
        return false;
    }
    if (::pipe(_release) != 0) {
        ::close(_listener);
        ::close(_wake[0]);
        ::close(_wake[1]);
        _listener = -1;
        return false;
    }
    // Cleared before the thread exists, or a start() after a stop() would end at once.
    _stopping = false;
    _thread = std::thread([this] { serve(); });
    return true;
}

void StandinPrinter::stop()
{
    // Makes a second stop(), or one without a successful start(), do nothing.
    if (!_thread.joinable())
        return;
    // The flag goes first, so a thread woken by the byte finds it set. Nobody reads the byte, so
    // the pipe stays readable and wakes receive() and then serve() alike.
    _stopping = true;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(_wake[1], &byte, 1);
    // The thread still polls these descriptors, so they are closed only after it has ended.
    _thread.join();
    ::close(_listener);
    ::close(_wake[0]);
    ::close(_wake[1]);
    ::close(_release[0]);
    ::close(_release[1]);
    _listener = -1;
}

void StandinPrinter::release()
{
    // Only the first call writes to the pipe. Called before start(), it just sets the flag, and
    // `holdAfter` then has no effect.
    if (_released.exchange(true) || !_thread.joinable())
        return;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(_release[1], &byte, 1);
}

void StandinPrinter::serve()
{
    while (!stopping()) {
        pollfd fds[2] = {{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept(_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // Connections are served one at a time; others wait in the listen queue until this one is
        // closed.
        receive(connection);
        ::close(connection);
    }
}

void StandinPrinter::receive(int connection)
{
    ReceivedDocument document;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    bool closed = false;
    // Returning here skips the log, so this mode records no document.
    if (_options.neverRead) {
        // The bytes stay in the system's buffers until the terminal gives up.
        waitUntilStopped();
        return;
    }
    while (!stopping()) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            break;
        int want = _options.bytesPerRead > 0 ? std::min(_options.bytesPerRead, int(buffer.size()))
                                             : int(buffer.size());
        // Cuts the read to stop exactly at the limit: with 64 bytes per read and a reset after
        // 100, it reads 64 and then 36. It cannot reach 0, because the loop ends at the limit.
        if (_options.resetAfter > 0)
            want = int(std::min<qint64>(want, _options.resetAfter - document.bytes.size()));
        // Read once per round, so the cut here and the check after recv() agree even if release()
        // comes in between.
        const bool holds = _options.holdAfter > 0 && !_released.load();
        if (holds && document.bytes.size() < _options.holdAfter)
            want = int(std::min<qint64>(want, _options.holdAfter - document.bytes.size()));
        const ssize_t got = ::recv(connection, buffer.data(), size_t(want), 0);
        if (got <= 0)
            break; // the terminal closed its side (or reset)
        document.bytes.append(buffer.constData(), got);
        _bytesRead += got;
        if (holds && document.bytes.size() >= _options.holdAfter) {
            // Jammed: the rest stays in the system's buffers until it stops,
            // or until it is released and reads on.
            if (!waitUntilReleased())
                break;
        }
        if (_options.resetAfter > 0 && document.bytes.size() >= _options.resetAfter) {
            // A close with zero linger time sends a reset, not an orderly end.
            const linger reset {1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            break;
        }
        // Only the sending side is closed: the terminal sees the end of the stream while its bytes
        // are still read. `closed` keeps this to once per connection.
        if (_options.closeAfter > 0 && !closed && document.bytes.size() >= _options.closeAfter) {
            ::shutdown(connection, SHUT_WR);
            closed = true;
        }
        if (_options.readPauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(_options.readPauseMs));
    }
    // A connection that sent nothing is no document. One cut short by a reset, a hold or a stop is
    // logged with the bytes read so far.
    if (!document.bytes.isEmpty())
        _log.add(document);
}

void StandinPrinter::waitUntilStopped()
{
    pollfd wake {_wake[0], POLLIN, 0};
    // poll() also returns when a signal interrupts it, so the wait is repeated until the pipe is
    // readable.
    while (!stopping() && ::poll(&wake, 1, -1) <= 0) { }
}

bool StandinPrinter::waitUntilReleased()
{
    _holding = true;
    pollfd fds[2] = {{_wake[0], POLLIN, 0}, {_release[0], POLLIN, 0}};
    // The flags decide, not the pipes: release() and stop() set theirs before writing, so a
    // wake-up finds the reason already there.
    while (!stopping() && !_released.load())
        ::poll(fds, 2, -1);
    _holding = false;
    return !stopping();
}

QList<QByteArray> StandinPrinter::documents() const
{
    QList<QByteArray> out;
    for (const ReceivedDocument &document : _log.documents())
        out.append(document.bytes);
    return out;
}

int StandinPrinter::closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; the socket is bound but never listens, and its
    // number is read before it is closed.
    address.sin_port = 0;
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// --- StandinPrintService -------------------------------------------------

StandinPrintService::StandinPrintService()
    : _server(std::make_unique<httplib::Server>())
{
    // One request per connection: nothing idle holds the service up when it stops.
    _server->set_keep_alive_max_count(1);
    _server->Post("/print-data", [this](const httplib::Request &request, httplib::Response &response) {
        const QByteArray body = QByteArray::fromStdString(request.body);
        {
            std::lock_guard lock(_mutex);
            _bodies.append(body);
            _contentTypes.append(QByteArray::fromStdString(request.get_header_value("Content-Type")));
        }
        // A body that is not a JSON object gives an empty one here, so it is still logged, as a
        // document without bytes.
        const QJsonObject json = QJsonDocument::fromJson(body).object();
        ReceivedDocument document;
        document.bytes = QByteArray::fromBase64(json.value(QStringLiteral("data")).toString().toLatin1());
        // The number 1 is needed: a JSON `true` is no number, so toInt() gives 0 and the flag
        // stays false.
        document.isKitchen = json.value(QStringLiteral("is_kitchen")).toInt() == 1;
        document.openCashBox = json.value(QStringLiteral("open_cash_box")).toInt() == 1;
        _log.add(document);
        if (_answerDelayMs > 0) {
            std::unique_lock lock(_mutex);
            // Waits out the delay unless stop() comes first, so a long delay does not hold up
            // shutdown.
            _released.wait_for(
                lock, std::chrono::milliseconds(_answerDelayMs.load()), [this] { return _stopping; });
        }
        if (_hang) {
            std::unique_lock lock(_mutex);
            _released.wait(lock, [this] { return _stopping; });
            return;
        }
        response.status = _status;
        if (_status == 200)
            response.set_content("printed", "text/plain");
    });
}

StandinPrintService::~StandinPrintService()
{
    stop();
}

bool StandinPrintService::start(int port)
{
    if (port == 0) {
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port <= 0)
            return false;
    } else {
        if (!_server->bind_to_port("127.0.0.1", port))
            return false;
        _port = port;
    }
    {
        std::lock_guard lock(_mutex);
        // Needed for the waits in the handler: left true from an earlier stop(), it would end them
        // at once.
        _stopping = false;
    }
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Bound already, so connections queue; wait until the loop accepts them.
    while (!_server->is_running())
        std::this_thread::yield();
    return true;
}

void StandinPrintService::stop()
{
    {
        // Set under the lock so that a handler cannot check it, miss the notification and then
        // sleep on.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Handlers are woken before the join, which would otherwise wait forever for one that hangs.
    _released.notify_all();
    _server->stop();
    if (_thread.joinable())
        _thread.join();
}

QList<QByteArray> StandinPrintService::bodies() const
{
    std::lock_guard lock(_mutex);
    return _bodies;
}

QList<QByteArray> StandinPrintService::contentTypes() const
{
    std::lock_guard lock(_mutex);
    return _contentTypes;
}

} // namespace quelby::standin
