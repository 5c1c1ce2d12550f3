/*
 * Gathers the sheets of all groups and turns one sheet at a time into a stable picture. present()
 * resets the state, pushes the page and waits, in turn, for the layout, the sheet's data, anything
 * laid over the page, and the spinners. faults() then inspects the same navigator, so it has to
 * run after present(). Both read sheet.expect, which lets a sheet show a spinner or a message on
 * purpose.
 */
#include "gallery.h"
#include "l10n/app_localizations.h"
#include "widget/dialog_guard.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/overlay_route.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

// The groups are appended one after another, so this order is the order of the returned list.
QList<Sheet> allSheets()
{
    QList<Sheet> sheets;
    sheets << buttonSheets() << itemSheets() << formSheets() << dialogSheets() << shellSheets()
           << startSheets() << barSheets() << loginSheets() << pinSheets() << shiftSheets()
           << settingsSheets();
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
    sheets << hostileTextSheets();
    return sheets;
}

namespace {
// isVisible() is false for a loader inside a hidden parent, so spinners on covered, hidden pages
// do not count.
bool spinnerShows(const QWidget *root)
{
    const auto loaders = root->findChildren<Loader *>();
    return std::any_of(loaders.cbegin(), loaders.cend(), [](const Loader *l) { return l->isVisible(); });
}

// Where every shown widget stands and how far each scroll bar is moved.
QByteArray layoutSignature(const QWidget *root)
{
    // geometry() is relative to the parent, so the scroll values are added as well. The bytes
    // serve only for comparison with another signature.
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        stream << w->geometry();
        if (const auto *bar = qobject_cast<const QAbstractSlider *>(w))
            stream << bar->value() << bar->maximum();
    }
    return out;
}

void settle(const QWidget *root)
{
    // Let layouts, pending resizes, language changes and zero-delay timers run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Then until the layouts rest: a scroll bar that comes or goes lays its
    // content out again, which a busy machine may leave half done.
    QByteArray before = layoutSignature(root);
    // Ends at the first round that changes nothing. The limit of 20 keeps a widget that never
    // stops moving from blocking the gallery.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QByteArray after = layoutSignature(root);
        if (after == before)
            break;
        before = after;
    }
}
} // namespace

// The page is pushed before ready is polled, because a page may start loading only once it is
// shown.
void present(const Sheet &sheet, Navigator *navigator)
{
    freshState();
    QWidget *page = sheet.page();
    navigator->pushPage(page);
    settle(navigator);
    if (sheet.ready) {
        // After ten seconds the sheet goes on regardless, so a load that never ends cannot hang
        // the run; faults() still reports a spinner left on screen.
        QDeadlineTimer deadline(10000);
        while (!sheet.ready(page) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Runs after the wait for ready, so a dialog opens over a page that already has its data.
    if (sheet.over) {
        sheet.over(navigator);
        settle(navigator);
    }
    // The picture is of what the data shows, not of the wait for it, unless
    // the wait is what the sheet shows.
    if (!sheet.expect.spinner) {
        QDeadlineTimer deadline(10000);
        while (spinnerShows(navigator) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        settle(navigator);
    }
}

QStringList faults(const Sheet &sheet, Navigator *navigator)
{
    QStringList found;
    const QImage picture = navigator->grab().toImage();
    // Starts false for a null picture, which skips both the pixel read and the loops. Otherwise
    // the scan stops at the first pixel that differs from the top left one; a 2 by 1 picture of
    // white and black is settled at x = 1.
    bool uniform = !picture.isNull();
    const QRgb first = uniform ? picture.pixel(0, 0) : 0;
    for (int y = 0; uniform && y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first) {
                uniform = false;
                break;
            }
        }
    }
    if (picture.isNull() || uniform)
        found << u"the picture is blank"_s;

    // The label texts go into the report, so the unexpected message can be read there without
    // opening the picture.
    if (OverlayRoute *dialog = DialogGuard::message().route(); dialog && !sheet.expect.message) {
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                texts << label->text();
        }
        found << u"a message it did not ask for: "_s + texts.join(u" / "_s);
    }
    // The same test that present() waits on, so it is true here mainly when that wait ran out.
    if (!sheet.expect.spinner && spinnerShows(navigator))
        found << u"a spinner: data still on its way"_s;
    return found;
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
