#include "gallery.h"
#include "l10n/app_localizations.h"
#include "widget/navigator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

QList<Sheet> allSheets()
{
    QList<Sheet> sheets;
    sheets << buttonSheets() << itemSheets() << formSheets() << dialogSheets() << shellSheets()
           << startSheets() << barSheets() << loginSheets() << pinSheets() << shiftSheets() << settingsSheets();
    sheets << ordersSheets();
    sheets << menuSheets();
    sheets << tablesSheets();
    sheets << queueSheets() << courierSheets();
    sheets << orderActionsSheets();
    sheets << kitchenSheets();
    sheets << cashDeskSheets();
    sheets << orderSheets();
    sheets << paymentSheets();
    sheets << reservationsSheets();
    sheets << historySheets();
    sheets << onlineSheets();
    sheets << splitSheets();
    sheets << channelSheets();
    sheets << promotionSheets();
    sheets << customerSheets();
    sheets << popupSheets();
    return sheets;
}

namespace {
void settle()
{
    // Let layouts, pending resizes, language changes and zero-delay timers run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
} // namespace

void present(const Sheet &sheet, Navigator *navigator)
{
    QWidget *page = sheet.page();
    navigator->pushPage(page);
    settle();
    if (sheet.ready) {
        QDeadlineTimer deadline(10000);
        while (!sheet.ready(page) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (sheet.over) {
        sheet.over(navigator);
        settle();
    }
}

QStringList languages()
{
    return {u"en"_s, u"es"_s, u"it"_s};
}

void setLanguage(const QString &code)
{
    AppLocalizations::setCurrent(QLocale(code));
}

} // namespace quelby::gallery
