#include "printer/print_service_printer.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace quelby {

namespace {

// The service answers a status and a short text; anything longer is cut off.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
constexpr qint64 kLoggedAnswerBytes = 1024;

} // namespace

QByteArray PrintServicePrinter::body(const PrinterSettings &printer, const QByteArray &document)
{
    return QByteArray("{\"data\": \"") + document.toBase64() + QByteArray("\", \"is_kitchen\": ")
        + (printer.isKitchen ? "1" : "0") + QByteArray(", \"open_cash_box\": ")
        + (printer.openCashBox ? "1" : "0") + '}';
}

QCoro::Task<> PrintServicePrinter::send(
    PrinterSettings printer, QByteArray document, std::chrono::milliseconds)
{
    // The service runs on this machine: always the loopback address, never
    // a name that could resolve elsewhere.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(int(printer.printerWifiPort));
    url.setPath(QStringLiteral("/print-data"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(_timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body(printer, document)));
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [raw = reply.get()](qint64 received, qint64) {
            if (received > kMaxAnswerBytes)
                raw->abort();
        });
    co_await qCoro(reply.get()).waitForFinished();

    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        loge(QStringLiteral("printReceiptUtility failed"), reply->errorString());
        throw PrintException(QStringLiteral("connection_failed"));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        loge(QStringLiteral("printReceiptUtility request failed: ") + QString::number(status));
        loge(QStringLiteral("printReceiptUtility failed"),
            QStringLiteral("status ") + QString::number(status));
        throw PrintException(QStringLiteral("connection_failed"));
    }
    logd(QStringLiteral("Request successful: ") + QString::fromUtf8(reply->read(kLoggedAnswerBytes)));
}

} // namespace quelby
