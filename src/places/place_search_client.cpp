/*
 * Asks the server's maps proxy for address suggestions and place coordinates, and turns each way a
 * request can end into a result or an exception. Both public requests go through get(), which
 * builds the address, starts the transfer, waits for it and sorts the outcome; the callers then
 * hand the JSON object to the record readers. The client remembers the latest search so that a new
 * one can cancel it. Since the client may be gone when a wait ends, code after a wait must not use
 * members before checking for that.
 */
#include "place_search_client.h"

#include "network/server_url.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Picks the text for a status outside 200 to 299, first match first: "message" in a JSON body, the
// reason phrase, the fixed text for status 1000, "msg" in the body, then a general text. A body
// that is not JSON simply skips the two body steps.
QString statusFailure(int status, const QString &reason, const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject() && doc.object().contains(u"message"_s))
        return doc.object().value(u"message"_s).toVariant().toString();
    if (!reason.isEmpty())
        return reason;
    if (status == 1000)
        return u"Internal server error"_s;
    if (doc.isObject()) {
        if (doc.object().contains(u"msg"_s))
            return doc.object().value(u"msg"_s).toVariant().toString();
    }
    return u"Something went wrong"_s;
}

} // namespace

PlaceSearchClient::PlaceSearchClient(QString baseUrl, QObject *parent)
    : QObject(parent)
    , _baseUrl(baseUrl.isEmpty() ? ServerUrl::balancerUrl() : std::move(baseUrl))
{ }

// Counts for requests started afterwards; get() copies the value when it starts a transfer.
void PlaceSearchClient::setTimeout(std::chrono::milliseconds timeout)
{
    _timeout = timeout;
}

PlaceSearchClient::~PlaceSearchClient() = default;

// The member is emptied before the cancel, so code run by the cancel no longer finds the old
// search here. If the transfer is already gone, lock() gives null and nothing happens.
void PlaceSearchClient::cancelSearch()
{
    if (const std::shared_ptr<HttpTransfer> old = std::exchange(_search, {}).lock())
        old->cancel();
}

// Only PlaceRequestError carries its own message; every other exception, PlaceFormatError
// included, gets the fixed text.
QString PlaceSearchClient::errorMessage(const std::exception &failure)
{
    if (const auto *request = dynamic_cast<const PlaceRequestError *>(&failure))
        return request->message();
    return u"The Provided API key is invalid"_s;
}

QCoro::Task<QJsonObject> PlaceSearchClient::get(
    QString path, QList<std::pair<QString, QString>> query, bool isSearch)
{
    QUrlQuery q;
    // Values are encoded before they join the query, so an "&" in a typed address becomes "%26"
    // and cannot start another parameter. ":" and "|" are exempt because the components filter
    // uses them as separators.
    for (const auto &[key, value] : query)
        q.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value, ":|")));
    QUrl url(_baseUrl + path);
    url.setQuery(q.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    HttpRequest request;
    request.url = url;
    // A redirect is never followed (it would carry the typed address to
    // whatever host and port the answer names: it fails as any other
    // status), nor is an answer inflated behind the bound.
    request.addHeader("Accept-Encoding", "identity");
    request.maxBytes = kMaxAnswerBytes;
    request.timeout = _timeout;
    const std::shared_ptr<HttpTransfer> transfer = HttpTransfer::start(std::move(request));
    _requests.add(transfer);
    if (isSearch) {
        // Must come before the assignment, or the new search would cancel itself.
        cancelSearch();
        _search = transfer;
    }
    // This client may be deleted during the wait, which ends its requests:
    // after it, the client is not touched unless it is still there.
    QPointer<PlaceSearchClient> self(this);
    QCoro::Task<HttpAnswer> finishing = HttpTransfer::finish(transfer);
    const HttpAnswer answer = co_await std::move(finishing);
    if (!self || answer.end == HttpAnswer::End::cancelled)
        throw PlaceRequestError(u"Request to API server was cancelled"_s);
    // A later search may have taken this place during the wait, and a details request never held
    // it; only the transfer's own entry is cleared.
    if (_search.lock() == transfer)
        _search.reset();
    const QByteArray &body = answer.body;
    const int status = answer.status;
    // The size and time limits are tested ahead of the status, so a status that came with such an
    // answer does not decide the message.
    if (answer.end == HttpAnswer::End::tooLarge)
        throw PlaceRequestError(u"The answer of the API server is too large"_s);
    if (answer.end == HttpAnswer::End::timedOut)
        throw PlaceRequestError(u"Receive timeout in connection with API server"_s);
    // Status 0 passes on to the connection tests below.
    if (status != 0 && (status < 200 || status > 299))
        throw PlaceRequestError(statusFailure(status, QString::fromUtf8(answer.reason), body));
    // Refused, not found, closed early or a failed handshake.
    if (answer.isSocketError())
        throw PlaceRequestError(u"Something went wrong"_s);
    if (!answer.answered())
        throw PlaceRequestError(u"Please check the internet connection"_s);
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        throw PlaceFormatError();
    co_return doc.object();
}

QCoro::Task<PlacesAutocompleteResponse> PlaceSearchClient::autocomplete(
    QString input, QString rid, QStringList countries, QString language)
{
    QList<std::pair<QString, QString>> query {
        {u"input"_s, input}, {u"language"_s, language}, {u"rid"_s, rid}};
    // Two countries "de" and "fr" give "country:de|country:fr"; with none the parameter is left
    // out.
    if (!countries.isEmpty()) {
        QStringList parts;
        for (const QString &c : std::as_const(countries))
            parts.append(u"country:"_s + c);
        query.append({u"components"_s, parts.join(u'|')});
    }
    QCoro::Task<QJsonObject> asking = get(u"/pos/proxy/google-maps/autocomplete"_s, query, true);
    const QJsonObject answer = co_await asking;
    // The key's presence is enough, whatever its value, and the failure is a PlaceFormatError, not
    // a PlaceRequestError.
    if (answer.contains(u"error_message"_s))
        throw PlaceFormatError();
    co_return PlacesAutocompleteResponse::fromJson(answer);
}

QCoro::Task<PlaceLocation> PlaceSearchClient::details(QString placeId)
{
    // Not marked as a search, so it neither cancels a running search nor is ended by
    // cancelSearch().
    QCoro::Task<QJsonObject> asking
        = get(u"/pos/proxy/google-maps/details"_s, {{u"placeid"_s, placeId}}, false);
    const QJsonObject answer = co_await asking;
    co_return PlaceLocation::fromDetails(answer);
}

} // namespace quelby
