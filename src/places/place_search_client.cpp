#include "place_search_client.h"

#include "network/bounded_read.h"
#include "network/server_url.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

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
{
    _http.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void PlaceSearchClient::setTimeout(std::chrono::milliseconds timeout)
{
    _timeout = timeout;
}

PlaceSearchClient::~PlaceSearchClient()
{
    cancelSearch();
}

void PlaceSearchClient::cancelSearch()
{
    if (_search) {
        QNetworkReply *old = _search;
        _search = nullptr;
        old->abort();
    }
}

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
    for (const auto &[key, value] : query)
        q.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value, ":|")));
    QUrl url(_baseUrl + path);
    url.setQuery(q.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    QNetworkRequest request(url);
    // A redirect is never followed: it would carry the typed address to
    // whatever host and port the answer names. It fails as any other status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Nor is an answer inflated behind the bound.
    request.setRawHeader("Accept-Encoding", "identity");
    const ReplyOwner owner(_http.get(request));
    if (isSearch) {
        cancelSearch();
        _search = owner.get();
    }
    // This client may be deleted during the wait, its replies with it: after
    // it, neither is touched unless it is still there.
    QPointer<PlaceSearchClient> self(this);
    QCoro::Task<BoundedRead> reading = readBounded(owner.get(), kMaxAnswerBytes, _timeout);
    const BoundedRead read = co_await std::move(reading);
    QNetworkReply *reply = owner.get();
    if (!self || !reply)
        throw PlaceRequestError(u"Request to API server was cancelled"_s);
    if (_search == reply)
        _search = nullptr;
    const QByteArray &body = read.body;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (read.end == BoundedRead::End::tooLarge)
        throw PlaceRequestError(u"The answer of the API server is too large"_s);
    if (read.end == BoundedRead::End::timedOut)
        throw PlaceRequestError(u"Receive timeout in connection with API server"_s);
    if (error == QNetworkReply::OperationCanceledError)
        throw PlaceRequestError(u"Request to API server was cancelled"_s);
    if (status != 0 && (status < 200 || status > 299))
        throw PlaceRequestError(statusFailure(status, reason, body));
    if (error == QNetworkReply::TimeoutError)
        throw PlaceRequestError(u"Receive timeout in connection with API server"_s);
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw PlaceRequestError(u"Something went wrong"_s);
    if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError
        || error == QNetworkReply::RemoteHostClosedError)
        throw PlaceRequestError(u"Something went wrong"_s);
    if (error != QNetworkReply::NoError)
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
    if (!countries.isEmpty()) {
        QStringList parts;
        for (const QString &c : std::as_const(countries))
            parts.append(u"country:"_s + c);
        query.append({u"components"_s, parts.join(u'|')});
    }
    QCoro::Task<QJsonObject> asking = get(u"/pos/proxy/google-maps/autocomplete"_s, query, true);
    const QJsonObject answer = co_await asking;
    if (answer.contains(u"error_message"_s))
        throw PlaceFormatError();
    co_return PlacesAutocompleteResponse::fromJson(answer);
}

QCoro::Task<PlaceLocation> PlaceSearchClient::details(QString placeId)
{
    QCoro::Task<QJsonObject> asking
        = get(u"/pos/proxy/google-maps/details"_s, {{u"placeid"_s, placeId}}, false);
    const QJsonObject answer = co_await asking;
    co_return PlaceLocation::fromDetails(answer);
}

} // namespace quelby
