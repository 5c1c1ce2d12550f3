/*
 * Listens on a loopback port and relays HTTP requests to one upstream server, changing what comes
 * back where a path was told to misbehave. A connection gets an Exchange record in accept();
 * readRequest() fills it until the request is whole and take() fixes its fate; passOn() forwards
 * it over a second socket, and answer() decides what the client receives once that socket closes
 * or fails. The socket handlers hold plain pointers to the Exchange, so the records stay in
 * _exchanges until the destructor. Since the fate is taken when a request is complete, misbehave()
 * has to be called before that.
 */
#include "answer_relay.h"

#include <QHostAddress>
#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace quelby::test {

namespace {

QByteArray statusAnswer(int status, const QByteArray &reason, const QByteArray &contentType,
    const QByteArray &body, bool withLength = true)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

// The head's header lines without those named (lower case).
QByteArray withoutHeaders(const QByteArray &head, const QList<QByteArray> &names)
{
    QList<QByteArray> lines = head.split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Splitting at the line feed leaves the carriage return on each line; it comes off here so
        // that the one ending added below is the same for every line.
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (i > 0 && colon > 0 && names.contains(line.left(colon).trimmed().toLower()))
            continue;
        out += line + "\r\n";
    }
    return out;
}

// Gives 0 when the header is missing or its value is no number; the request then counts as
// complete at the end of its head.
qsizetype contentLength(const QByteArray &head)
{
    for (const QByteArray &raw : head.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

AnswerRelay::AnswerRelay(const QString &upstreamBaseUrl, QObject *parent)
    : QObject(parent)
    , _server(new QTcpServer(this))
{
    const QUrl upstream(upstreamBaseUrl);
    _upstreamHost = upstream.host();
    _upstreamPort = quint16(upstream.port());
    // No port is named, so the system picks a free one, which baseUrl() reads back from the
    // server.
    _server->listen(QHostAddress::LocalHost);
    connect(_server, &QTcpServer::newConnection, this, &AnswerRelay::accept);
}

AnswerRelay::~AnswerRelay()
{
    // Aborting a socket can emit disconnected at once and run answer() on this exchange, so the
    // record is deleted only after both aborts.
    for (Exchange *exchange : std::as_const(_exchanges)) {
        if (exchange->client)
            exchange->client->abort();
        if (exchange->upstream)
            exchange->upstream->abort();
        delete exchange;
    }
}

QString AnswerRelay::baseUrl() const
{
    return u"http://127.0.0.1:%1"_s.arg(_server->serverPort());
}

void AnswerRelay::misbehave(const QString &path, Misbehaviour how, int times)
{
    // Orders for one path queue up in the sequence given: drop twice and then hold once means two
    // drops, one hold, and plain passing from the fourth request on.
    _told[path].append({how, times});
}

QString AnswerRelay::name(Misbehaviour how)
{
    return QString::fromLatin1(QMetaEnum::fromType<Misbehaviour>().valueToKey(int(how)));
}

AnswerRelay::Misbehaviour AnswerRelay::take(const QString &path)
{
    QList<Told> &told = _told[path];
    if (told.isEmpty())
        return Misbehaviour::pass;
    // Copied before the count goes down, because an entry that reaches 0 is removed. A count of 0
    // or less still applies to one request.
    const Misbehaviour how = told.first().how;
    if (--told.first().times <= 0)
        told.removeFirst();
    return how;
}

void AnswerRelay::accept()
{
    while (QTcpSocket *client = _server->nextPendingConnection()) {
        client->setParent(this);
        auto *exchange = new Exchange;
        exchange->client = client;
        _exchanges.append(exchange);
        connect(client, &QTcpSocket::readyRead, this, [this, exchange] { readRequest(exchange); });
    }
}

void AnswerRelay::readRequest(Exchange *exchange)
{
    // Bytes that arrive after the request was taken as complete are ignored; this keeps a
    // connection to one exchange.
    if (!exchange->client || exchange->sent)
        return;
    exchange->request += exchange->client->readAll();
    const qsizetype headEnd = exchange->request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const qsizetype bodySize = contentLength(exchange->request.left(headEnd));
    // The 4 is the blank line's CRLF CRLF. With the head ending at 60 and a body of 10, the
    // request is whole at 74 bytes; until then the next readyRead tries again.
    if (exchange->request.size() < headEnd + 4 + bodySize)
        return;
    exchange->sent = true;
    const QByteArray requestLine = exchange->request.left(exchange->request.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const QString target = parts.size() > 1 ? QString::fromLatin1(parts.at(1)) : QString();
    // The key for orders and counters is the decoded path without its query: "/a%20b?x=1" is
    // looked up as "/a b".
    exchange->path = QUrl::fromPercentEncoding(target.section(u'?', 0, 0).toLatin1());
    exchange->how = take(exchange->path);
    if (exchange->how == Misbehaviour::refused) {
        ++_spoiled[exchange->path];
        exchange->client->write(statusAnswer(400, "Bad Request", "application/json",
            R"({"status":"error","message":"the request was refused"})"));
        exchange->client->disconnectFromHost();
        return;
    }
    passOn(exchange, headEnd, bodySize);
}

void AnswerRelay::passOn(Exchange *exchange, qsizetype headEnd, qsizetype bodySize)
{
    ++_passedOn[exchange->path];
    auto *upstream = new QTcpSocket(this);
    exchange->upstream = upstream;
    // One exchange per connection, and a plain body the relay can cut.
    const QByteArray head = withoutHeaders(exchange->request.left(headEnd), {"connection", "accept-encoding"})
        + "Connection: close\r\n\r\n";
    // Bytes beyond the declared body length are left behind.
    const QByteArray forwarded = head + exchange->request.mid(headEnd + 4, bodySize);
    connect(upstream, &QTcpSocket::connected, this, [upstream, forwarded] { upstream->write(forwarded); });
    connect(upstream, &QTcpSocket::readyRead, this,
        [upstream, exchange] { exchange->answer += upstream->readAll(); });
    // The upstream was asked to close after its answer, so the disconnection marks the answer as
    // complete and no length has to be parsed.
    connect(upstream, &QTcpSocket::disconnected, this, [this, upstream, exchange] {
        exchange->answer += upstream->readAll();
        answer(exchange);
    });
    // A connection that could not be made brings no disconnection, so the exchange is finished
    // here with whatever has arrived, possibly nothing.
    connect(upstream, &QTcpSocket::errorOccurred, this,
        [this, upstream, exchange](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError)
                return; // the disconnection follows
            exchange->answer += upstream->readAll();
            answer(exchange);
        });
    upstream->connectToHost(_upstreamHost, _upstreamPort);
}

void AnswerRelay::answer(Exchange *exchange)
{
    // A second call for the same exchange stops here, since the first one clears upstream. If the
    // client has gone, nothing is counted as spoiled.
    if (!exchange->client || !exchange->upstream)
        return;
    // This runs inside a signal of that very socket, so it must not be deleted on the spot.
    exchange->upstream->deleteLater();
    exchange->upstream = nullptr;
    QTcpSocket *client = exchange->client;
    if (exchange->how != Misbehaviour::pass)
        ++_spoiled[exchange->path];
    switch (exchange->how) {
    case Misbehaviour::pass:
    // A refused request is answered in readRequest() and does not come this way.
    case Misbehaviour::refused:
        client->write(exchange->answer);
        break;
    case Misbehaviour::drop:
        client->abort();
        return;
    case Misbehaviour::hold:
        return;
    case Misbehaviour::badGateway:
        client->write(statusAnswer(502, "Bad Gateway", "text/html",
            "<html><head><title>502 Bad Gateway</title></head><body>Bad Gateway</body></html>"));
        break;
    case Misbehaviour::gatewayTimeout:
        client->write(statusAnswer(504, "Gateway Timeout", "text/html",
            "<html><head><title>504 Gateway Time-out</title></head><body>Gateway Time-out</body></html>"));
        break;
    case Misbehaviour::unreadable:
        client->write(statusAnswer(200, "OK", "text/html", "<html><body>Service</body></html>"));
        break;
    case Misbehaviour::cut: {
        // Sent without its length: the end of the connection ends the body,
        // and only half of the server's body arrives.
        const qsizetype headEnd = exchange->answer.indexOf("\r\n\r\n");
        // An answer without a blank line is treated as having neither head nor body. Otherwise a
        // body of 101 bytes is cut to 50.
        const QByteArray head = exchange->answer.left(qMax<qsizetype>(headEnd, 0));
        const QByteArray body = headEnd < 0 ? QByteArray() : exchange->answer.mid(headEnd + 4);
        client->write(withoutHeaders(head, {"content-length", "transfer-encoding", "connection"})
            + "Connection: close\r\n\r\n" + body.left(body.size() / 2));
        break;
    }
    }
    // Unlike abort(), this sends what is still waiting to be written before it closes.
    client->disconnectFromHost();
}

} // namespace quelby::test
