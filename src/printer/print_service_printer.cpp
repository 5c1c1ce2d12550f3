#include "printer/print_service_printer.h"

#include "helpers/exceptions.h"
#include "helpers/log_helper.h"

#include "network/http_transport.h"

#include <QUrl>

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
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = *url;
    request.addHeader("Content-Type", "application/json");
    request.body = body(printer, document);
    // A document may print twice if sent twice: it is given out once.
    request.bodyRepeatable = false;
    request.maxBytes = kMaxAnswerBytes;
    request.timeout = _timeout;
    const qsizetype size = request.body.size();
    QCoro::Task<HttpAnswer> exchanging = HttpTransfer::exchange(std::move(request));
    const HttpAnswer answer = co_await std::move(exchanging);
    // Once the whole document is handed over, the service may print it even
    // when its answer never comes: that is no failure to retry blindly.
    const bool handedOver = answer.bodyBytesGiven >= size;

    if (!answer.answered()) {
        loge(QStringLiteral("printReceiptUtility failed"),
            answer.error + (handedOver ? QStringLiteral(" (after the whole document)") : QString()));
        throw PrintException(
            handedOver ? QStringLiteral("print_unconfirmed") : QStringLiteral("connection_failed"));
    }
    const int status = answer.status;
    if (status != 200) {
        loge(QStringLiteral("printReceiptUtility request failed: ") + QString::number(status));
        loge(QStringLiteral("printReceiptUtility failed"),
            QStringLiteral("status ") + QString::number(status));
        // A server error after the whole document arrived may come after
        // the service printed it.
        throw PrintException(handedOver && status >= 500 ? QStringLiteral("print_unconfirmed")
                                                         : QStringLiteral("connection_failed"));
    }
    logd(QStringLiteral("Request successful: ") + QString::fromUtf8(answer.body.left(kLoggedAnswerBytes)));
}

} // namespace quelby
