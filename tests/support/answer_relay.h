#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace quelby::test {

// A relay on 127.0.0.1 between the terminal and the stand-in server. It passes
// each request on and the server acts on it as usual; for a path told to
// misbehave, the relay then spoils the answer on its way back, the way a
// gateway or a weak connection does, or refuses the request itself without
// passing it on. Every connection carries one exchange and is closed after
// it. It runs on the thread that makes it: a test waits on the event loop.
class AnswerRelay : public QObject
{
    Q_OBJECT

public:
    enum class Misbehaviour {
        pass, // the server's answer as it came
        drop, // the connection closed without an answer
        hold, // no answer, the connection held open until the relay goes
        badGateway, // 502 with a gateway's page
        gatewayTimeout, // 504 with a gateway's page
        unreadable, // 200 with a body that is no JSON
        cut, // the server's answer with half its body, the connection then closed
        refused, // 400 with the server's readable refusal; nothing passed on
    };
    Q_ENUM(Misbehaviour)

    // Relays to the server at `upstreamBaseUrl` ("http://127.0.0.1:port").
    explicit AnswerRelay(const QString &upstreamBaseUrl, QObject *parent = nullptr);
    ~AnswerRelay() override;

    QString baseUrl() const;
    // The next `times` requests to `path` (without the query) misbehave so.
    void misbehave(const QString &path, Misbehaviour how, int times = 1);
    // How many requests to `path` were passed on to the server.
    int passedOn(const QString &path) const { return _passedOn.value(path); }
    // How many requests to `path` were spoiled or refused as told.
    int spoiled(const QString &path) const { return _spoiled.value(path); }

    static QString name(Misbehaviour how);

private:
    struct Exchange
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray request;
        QByteArray answer;
        Misbehaviour how = Misbehaviour::pass;
        QString path;
        bool sent = false;
    };

    void accept();
    void readRequest(Exchange *exchange);
    void passOn(Exchange *exchange, qsizetype headEnd, qsizetype bodySize);
    void answer(Exchange *exchange);
    Misbehaviour take(const QString &path);

    QTcpServer *_server = nullptr;
    QString _upstreamHost;
    quint16 _upstreamPort = 0;
    struct Told
    {
        Misbehaviour how;
        int times;
    };
    QHash<QString, QList<Told>> _told;
    QHash<QString, int> _passedOn;
    QHash<QString, int> _spoiled;
    QList<Exchange *> _exchanges;
};

} // namespace quelby::test
