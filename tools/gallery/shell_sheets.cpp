/*
 * Lists the error screen and the PIN pad, each idle and busy, plus an error screen that names rows
 * not carried over. The pages are built from fixed values and need no database. The busy ones
 * expect a spinner, so present() does not wait for it to vanish and faults() does not report it.
 */
#include "gallery.h"
#include "screens/error/error_screen.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pin_form.h"
#include "screens/start_frame.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The PIN pad as the sign-in shows it, with some digits typed.
QWidget *pinPage(const QString &typed, bool busy)
{
    auto *page = new StartFrame;
    auto *form = new PinForm(QString(), [](QString) -> QCoro::Task<QString> { co_return QString(); });
    followLanguage(form,
        [form] { form->setTitle(QCoreApplication::translate("quelby::PinCheckForm", "Enter your PIN")); });
    page->column()->addWidget(form);
    // Clicks the real keys, so the digits take the same path as a user's. This happens before
    // setBusy(), in case a busy form takes no input.
    for (const QChar digit : typed)
        form->numPad()->key(QString(digit))->click();
    form->setBusy(busy);
    return page;
}

} // namespace

QList<Sheet> shellSheets()
{
    return {
        {u"error_screen"_s, [] { return new ErrorScreen(false, [] {}); }, {}},
        {u"error_screen_busy"_s, [] { return new ErrorScreen(true, [] {}); }, {}, {}, {.spinner = true}},
        {u"error_screen_not_carried"_s,
            [] {
                auto *screen = new ErrorScreen(false, [] {});
                screen->setNotCarried({{.table = u"pos_order"_s, .fromRowid = 120, .toRowid = 184},
                    {.table = u"pos_order_item"_s, .fromRowid = 4001},
                    {.table = u"pos_invoice"_s, .notWritten = 2}});
                return screen;
            },
            {}},
        {u"pin_pad"_s, [] { return pinPage(u"12"_s, false); }, {}},
        {u"pin_pad_busy"_s, [] { return pinPage(u"1234"_s, true); }, {}, {}, {.spinner = true}},
    };
}

} // namespace quelby::gallery
