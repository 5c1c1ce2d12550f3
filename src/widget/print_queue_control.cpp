/*
 * Hosts the print queue in a widget of no size and serves as the queue's view. Progress and
 * messages are shown at once, while notes line up in `_notes` until showNextNote can open a dialog
 * for the first. `_noteShown` marks that first note as on show. An answer clears the mark and
 * removes the note; a dialog destroyed without one clears only the mark, so the note comes up
 * again. A new note, a change of page and an "OK" each try the next.
 */
#include "print_queue_control.h"

#include "dialog_guard.h"
#include "dialogs.h"
#include "helpers/async.h"
#include "navigator.h"
#include "navigator_helper.h"
#include "order_screen_arg.h"
#include "orders/order_provider.h"
#include "overlay_route.h"
#include "printer/print_receipt_helper.h"
#include "providers/provider_tree.h"
#include "route_names.h"
#include "snack_bar.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace quelby {

PrintQueueControl::PrintQueueControl(Navigator *navigator, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _navigator(navigator)
{
    setObjectName(u"printQueue"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(0, 0);
    // The order provider is looked up through the tree on each call, so the tree must stay alive
    // as long as the queue may ask for it.
    ProviderTree *tree = &providers;
    _queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
        .sync = providers.sync(),
        .restaurant = providers.restaurant(),
        .helper = PrintReceiptHelper::instance(),
        .clock = providers.clock(),
        .orders = [tree] { return tree->dependent<OrderProvider>(); },
        .view = this,
    });
    if (_navigator)
        connect(_navigator, &Navigator::pagesChanged, this, &PrintQueueControl::showNextNote);
}

PrintQueueControl::~PrintQueueControl() = default;

QWidget *PrintQueueControl::context() const
{
    // The QPointer is also null once the navigator is destroyed; the window then stands in.
    if (_navigator)
        return _navigator;
    return window();
}

void PrintQueueControl::showProgress(const QString &text, std::function<void()> onCancel)
{
    loadingDialog(context(), text, std::move(onCancel));
}

void PrintQueueControl::dismissProgress()
{
    dismissLoadingDialog(context());
}

void PrintQueueControl::showMessage(const QString &text)
{
    SnackBar::open(context(), text);
}

void PrintQueueControl::showNote(const PrintNote &note)
{
    // A newer word on an order replaces the one not on show yet.
    const qsizetype from = _noteShown ? 1 : 0;
    // Runs backwards so that a removal does not shift the entries still to be visited. The note on
    // show at index 0 is spared, because its answer removes the first entry. With orders 7 (on
    // show), 8 and 7 waiting, a new note for 7 leaves 7, 8, 7.
    for (qsizetype i = _notes.size() - 1; i >= from; --i) {
        if (_notes.at(i).orderId == note.orderId)
            _notes.removeAt(i);
    }
    _notes.append(note);
    showNextNote();
}

// False without a page and on the five routes named here; the other routes, closing a shift among
// them, count as work.
bool PrintQueueControl::personAtWork() const
{
    if (!_navigator || _navigator->pageCount() == 0)
        return false;
    const QString route = Navigator::routeName(_navigator->currentPage());
    return route != routes::start && route != routes::login && route != routes::restore
        && route != routes::shiftAdd && route != routes::shiftUserAdd;
}

void PrintQueueControl::showNextNote()
{
    // Another confirmation on show holds the kind's one place: the note
    // waits for the next change of page.
    if (_noteShown || _notes.isEmpty() || !personAtWork() || DialogGuard::confirm().isSet())
        return;
    const PrintNote note = _notes.first();
    QPointer<PrintQueueControl> self(this);
    // Answered: the note was seen, the next one follows.
    const auto answered = [self] {
        if (!self)
            return false;
        // With the mark cleared, the destroyed handler below takes the note as answered and does
        // not show it again.
        self->_noteShown = false;
        if (!self->_notes.isEmpty())
            self->_notes.removeFirst();
        return true;
    };
    confirmDialog(context(), note.text,
        [self, answered, note] {
            if (!answered())
                return;
            // The order's kitchen form offers the lines again, marked.
            fireAndForget(NavigatorHelper::clearStackAndGo(self->context(), routes::order,
                              OrderScreenArg {.id = note.orderId, .tableId = note.tableId, .tab = {}}),
                u"PrintQueueControl open order"_s);
        },
        {.cancelButtonText = tr("OK"),
            .cancelCallback =
                [self, answered] {
                    if (answered())
                        self->showNextNote();
                },
            .confirmButtonText = tr("Send again")});
    OverlayRoute *route = DialogGuard::confirm().route();
    // No dialog came up: the mark stays unset and the note stays first for the next try.
    if (!route)
        return;
    _noteShown = true;
    // Closed without an answer (the pages were replaced): it shows again.
    connect(route, &QObject::destroyed, this, [self] {
        if (!self || !self->_noteShown)
            return;
        self->_noteShown = false;
        // Put off to the event loop, so that no new dialog opens from within the old route's
        // destruction.
        QTimer::singleShot(0, self, &PrintQueueControl::showNextNote);
    });
}

} // namespace quelby
