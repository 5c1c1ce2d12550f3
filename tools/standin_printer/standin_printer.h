#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

namespace quelby::standin {

// One document as a stand-in printer received it.
struct ReceivedDocument
{
    QByteArray bytes; // exactly as received, the transport's own bytes included
    bool isKitchen = false; // print service only
    bool openCashBox = false; // print service only
};

// Keeps what arrives and, when given a folder, writes each document there as
// "<prefix><n>.bin" (the bytes) and "<prefix><n>.txt" (its rendering), and
// hands the rendering to `onDocument`.
class DocumentLog
{
public:
    QString folder;
    QString prefix;
    int charsPerLine = 48;
    std::function<void(int number, const QString &rendering)> onDocument;

    void add(const ReceivedDocument &document);
    QList<ReceivedDocument> documents() const;
    int count() const;
    void clear();

private:
    mutable std::mutex _mutex;
    QList<ReceivedDocument> _documents;
    int _written = 0;
};

// A network receipt printer on 127.0.0.1: each connection is one document,
// read until the terminal closes its side; then the printer closes its own.
// It can misbehave on purpose: read slowly (a small receive buffer, a little
// at a time), never read at all (paper out, cover open), reset the
// connection after some bytes (switched off while printing), close its side
// of the connection after some bytes, or stop reading for good after some
// bytes (jammed while printing), keeping what it read as the document.
class StandinPrinter
{
public:
    struct Options
    {
        int receiveBuffer = 0; // bytes; 0 keeps the system's
        int bytesPerRead = 0; // 0 reads what is there
        int readPauseMs = 0; // between two reads
        bool neverRead = false; // takes the connection, never reads from it
        qint64 resetAfter = 0; // bytes read before resetting; 0 never resets
        // Bytes read before it closes its sending side (and reads on); 0 never.
        qint64 closeAfter = 0;
        // Bytes read before it stops reading until it is stopped or
        // released (paper back in); 0 never.
        qint64 holdAfter = 0;
    };

    StandinPrinter();
    explicit StandinPrinter(Options options);
    ~StandinPrinter();
    StandinPrinter(const StandinPrinter &) = delete;
    StandinPrinter &operator=(const StandinPrinter &) = delete;

    // Listens on 127.0.0.1, or another loopback address such as 127.0.0.7
    // (anything outside 127.0.0.0/8 is refused), at the port (0: any free
    // one) in a thread of its own.
    bool start(int port = 0, const QString &host = QStringLiteral("127.0.0.1"));
    void stop();
    int port() const { return _port; }
    // Ends a hold: the document being read is read on, and the printer
    // holds no more.
    void release();
    // Whether it holds now, after `holdAfter` bytes of a document.
    bool holding() const { return _holding.load(); }

    DocumentLog &log() { return _log; }
    QList<QByteArray> documents() const;
    int documentCount() const { return _log.count(); }
    // Every byte read so far, over all connections, the document being read
    // included.
    qint64 bytesRead() const { return _bytesRead.load(); }

    // A port on 127.0.0.1 where nothing listens (connections are refused).
    static int closedPort();

private:
    void serve();
    void receive(int connection);
    void waitUntilStopped();
    // False when it was stopped instead.
    bool waitUntilReleased();
    bool stopping() const { return _stopping.load(); }

    Options _options;
    DocumentLog _log;
    int _listener = -1;
    int _wake[2] = {-1, -1};
    int _release[2] = {-1, -1};
    std::atomic<bool> _released {false};
    std::atomic<bool> _holding {false};
    int _port = 0;
    std::atomic<bool> _stopping {false};
    std::atomic<qint64> _bytesRead {0};
    std::thread _thread;
};

// The local print service on 127.0.0.1: POST "/print-data" with the JSON body
// {"data": base64, "is_kitchen": 0|1, "open_cash_box": 0|1}. It answers the
// status it is given (200 by default), after `answerDelay` milliseconds when
// set (it prints first, then answers late), or with `hang` never answers until
// it stops.
class StandinPrintService
{
public:
    StandinPrintService();
    ~StandinPrintService();
    StandinPrintService(const StandinPrintService &) = delete;
    StandinPrintService &operator=(const StandinPrintService &) = delete;

    bool start(int port = 0);
    void stop();
    int port() const { return _port; }

    void setStatus(int status) { _status = status; }
    void setHang(bool hang) { _hang = hang; }
    void setAnswerDelay(int milliseconds) { _answerDelayMs = milliseconds; }

    DocumentLog &log() { return _log; }
    // The request bodies as received.
    QList<QByteArray> bodies() const;
    QList<QByteArray> contentTypes() const;

private:
    DocumentLog _log;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    std::atomic<int> _status {200};
    std::atomic<bool> _hang {false};
    std::atomic<int> _answerDelayMs {0};
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _stopping = false;
    QList<QByteArray> _bodies;
    QList<QByteArray> _contentTypes;
};

} // namespace quelby::standin
