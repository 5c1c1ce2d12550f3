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

std::optional<QUrl> PrintServicePrinter::address(const PrinterSettings &printer)
{
    // Outside the TCP range the address would be left without a port and
    // the request would go to the loopback's web port instead.
    if (printer.printerWifiPort < 1 || printer.printerWifiPort > 65535)
        return std::nullopt;
    // The service runs on this machine: always the loopback address, never
    // a name that could resolve elsewhere.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(int(printer.printerWifiPort));
    url.setPath(QStringLiteral("/print-data"));
    return url;
}

QCoro::Task<> PrintServicePrinter::send(
    PrinterSettings printer, QByteArray document, std::chrono::milliseconds, PrintJobPtr)
{
    const std::optional<QUrl> url = address(printer);
    if (!url) {
        loge(QStringLiteral("printReceiptUtility failed"),
            QStringLiteral("port out of range: ") + QString::number(printer.printerWifiPort));
        throw PrintException(QStringLiteral("connection_failed"));
    }
    QNetworkRequest request(*url);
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
    // Once the whole document is handed over, the service may print it even
    // when its answer never comes: that is no failure to retry blindly.
    bool handedOver = false;
    QObject::connect(
        reply.get(), &QNetworkReply::uploadProgress, reply.get(), [&handedOver](qint64 sent, qint64 total) {
            if (total > 0 && sent >= total)
                handedOver = true;
        });
    co_await qCoro(reply.get()).waitForFinished();

    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        loge(QStringLiteral("printReceiptUtility failed"),
            reply->errorString() + (handedOver ? QStringLiteral(" (after the whole document)") : QString()));
        throw PrintException(
            handedOver ? QStringLiteral("print_unconfirmed") : QStringLiteral("connection_failed"));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        loge(QStringLiteral("printReceiptUtility request failed: ") + QString::number(status));
        loge(QStringLiteral("printReceiptUtility failed"),
            QStringLiteral("status ") + QString::number(status));
        // A server error after the whole document arrived may come after
        // the service printed it.
        throw PrintException(handedOver && status >= 500 ? QStringLiteral("print_unconfirmed")
                                                         : QStringLiteral("connection_failed"));
    }
    logd(QStringLiteral("Request successful: ") + QString::fromUtf8(reply->read(kLoggedAnswerBytes)));
}

} // namespace quelby
