#pragma once

#include "network/http_transport.h"
#include "places/place_records.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace quelby {

// A failed request of the place-search client, with the diagnostic message
// its error handler gives.
class PlaceRequestError : public std::exception
{
public:
    explicit PlaceRequestError(QString message)
        : _message(std::move(message))
        , _utf8(_message.toUtf8())
    { }
    const QString &message() const { return _message; }
    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

// The place search of the address inputs: autocomplete and place details
// through the server's maps proxy, over an HTTP client of its own (plain GET
// requests, no session token, no headers of the application) to the fixed
// address of the load-balanced host. One search runs at a time: a new search
// cancels the one under way. Answers are bounded in size and in total time,
// read as sent (never inflated), and redirects are not followed. Deleting the
// client ends its requests under way: their callers learn they were
// cancelled, and nothing of them is left behind.
class PlaceSearchClient : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    // The whole exchange, as for the server's other requests.
    static constexpr std::chrono::milliseconds kDefaultTimeout {15000};

    // Without a base address, the load-balanced host's.
    explicit PlaceSearchClient(QString baseUrl = {}, QObject *parent = nullptr);
    ~PlaceSearchClient() override;

    // Throws PlaceRequestError (cancelled, failed, or an answer holding
    // "error_message" or unreadable).
    QCoro::Task<PlacesAutocompleteResponse> autocomplete(
        QString input, QString rid, QStringList countries, QString language = QStringLiteral("en"));
    QCoro::Task<PlaceLocation> details(QString placeId);
    // How long one request may take in all (tests shorten it).
    void setTimeout(std::chrono::milliseconds timeout);
    // Cancels the search under way, if any.
    void cancelSearch();

    // The message of a failure, as the diagnostic output receives it.
    static QString errorMessage(const std::exception &failure);

private:
    QCoro::Task<QJsonObject> get(QString path, QList<std::pair<QString, QString>> query, bool isSearch);

    QString _baseUrl;
    TransferSet _requests; // every request under way, ended with the client
    std::weak_ptr<HttpTransfer> _search;
    std::chrono::milliseconds _timeout = kDefaultTimeout;
};

} // namespace quelby
