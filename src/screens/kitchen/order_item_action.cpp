/*
 * Moves one kitchen line to its next status from a single button. A tap on a new line opens a
 * dialog, while processing goes straight to ready and ready to delivered. Both paths end in
 * changeLine(), which blocks the button, asks the store for the change and reports a failure. That
 * coroutine is handed copies and guarded pointers, so it can finish after the button is gone. The
 * button does not alter its own copy of the line.
 */
#include "screens/kitchen/order_item_action.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/kitchen/order_item_action_confirm.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

OrderItemAction::OrderItemAction(KitchenContext context, const PosOrderItem &line,
    std::optional<OrderStatus> orderStatus, qint64 orderType, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _line(line)
    , _orderStatus(orderStatus)
    , _orderType(orderType)
{
    const bool isNew = line.statusKitchen == OrderItemStatusKitchen::isNew;
    // Stays null except for a ready line, whose button carries a tick in place of text; that is
    // why the language handler sets a text for the other two statuses only.
    QLabel *check = nullptr;
    if (line.statusKitchen == OrderItemStatusKitchen::ready) {
        check = Theme::plainLabel();
        check->setAlignment(Qt::AlignCenter);
        check->setPixmap(Assets::pixmap(u"tick"_s, QSize(22, 22), devicePixelRatioF(), Qt::white));
    }
    _button = new SmallButton({.action = [this] { tapped(); },
                                  .style = isNew ? BtnStyle::main : BtnStyle::red,
                                  .fontSize = 18,
                                  .child = check,
                                  .height = 40,
                                  .radius = 5,
                                  .noSideSpace = true,
                                  .noShadow = true},
        this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_button);
    followLanguage(this, [this] {
        if (_line.statusKitchen == OrderItemStatusKitchen::isNew)
            _button->setText(tr("Start"));
        else if (_line.statusKitchen == OrderItemStatusKitchen::processing)
            _button->setText(tr("Done"));
        _button->updateGeometry();
    });
}

void OrderItemAction::tapped()
{
    if (_busy)
        return;
    // Statuses outside these three have no next step, so a tap does nothing.
    switch (_line.statusKitchen) {
    case OrderItemStatusKitchen::isNew:
        openStart();
        break;
    case OrderItemStatusKitchen::processing:
        fireAndForget(changeStatus(OrderItemStatusKitchen::ready), u"OrderItemAction _changeStatus"_s);
        break;
    case OrderItemStatusKitchen::ready:
        fireAndForget(changeStatus(OrderItemStatusKitchen::delivered), u"OrderItemAction _changeStatus"_s);
        break;
    default:
        break;
    }
}

void OrderItemAction::openStart()
{
    // The dialog's outcome runs on the line's copy and the store, never
    // through this button: a poll of the board may rebuild it while the
    // dialog is up.
    QPointer<OrderItemAction> self(this);
    // Found now, while the button still exists; it later serves to close the dialog and to show
    // messages if the button has been deleted.
    const QPointer<QWidget> host = Navigator::of(this);
    const KitchenContext context = _context;
    const PosOrderItem line = _line;
    const qint64 orderType = _orderType;
    // Captures by value so that both dialog outcomes can run later without touching this object.
    const auto change = [self, context, host, line, orderType](OrderItemStatusKitchen status) {
        fireAndForget(
            changeLine(self, context, host, line, status, orderType), u"OrderItemAction _changeStatus"_s);
    };
    const auto confirm = [host, change] {
        // Starting needs no further dialog, so the change goes ahead even when the host has gone.
        if (host)
            dismissFormDialog(host);
        change(OrderItemStatusKitchen::processing);
    };
    std::function<void()> cancelDish;
    // A paid order leaves the function empty, so the form receives no cancel action. An absent
    // order status compares unequal to paid and therefore does get one.
    if (_orderStatus != OrderStatus::paid) {
        cancelDish = [host, change] {
            // Cancelling asks a second question and needs the host to show it; without a host
            // nothing is changed.
            if (!host)
                return;
            dismissFormDialog(host);
            confirmDialog(host, tr("Do you want to cancel this dish?"),
                [change] { change(OrderItemStatusKitchen::cancelled); });
        };
    }
    auto *form = new OrderItemActionConfirm(
        _context, _line, [] { return tr("Start"); }, confirm, cancelDish);
    fireAndForget(showFormDialog(this, tr("Start cooking"), form,
                      {.titleText = [] { return tr("Start cooking"); }, .width = 450}),
        u"OrderItemAction start"_s);
}

void OrderItemAction::setBusy(bool busy)
{
    // Both parts matter: the flag is what tapped() and changeLine() test, the disabled state is
    // what the user sees.
    _busy = busy;
    _button->setDisabledFlag(busy);
}

QCoro::Task<> OrderItemAction::changeStatus(OrderItemStatusKitchen status)
{
    return changeLine(this, _context, Navigator::of(this), _line, status, _orderType);
}

// Static, with its parameters taken by value: they live in the coroutine frame and stay valid
// across the wait whatever happens to the caller. A null button is allowed and just means there is
// nothing to block.
QCoro::Task<> OrderItemAction::changeLine(QPointer<OrderItemAction> button, KitchenContext context,
    QPointer<QWidget> host, PosOrderItem line, OrderItemStatusKitchen status, qint64 orderType)
{
    if (button) {
        // Checked again here because the dialog's outcomes arrive without passing through
        // tapped().
        if (button->_busy)
            co_return;
        button->setBusy(true);
    }
    const std::optional<PosDeliveryConfig> &config = context.providers->restaurant().deliveryConfig();
    // Reduced to a bool before the wait, so the reference to the configuration is not used after
    // resuming. No configuration counts as false.
    const bool statusReady = config && config->statusReady;
    QPointer<KitchenProvider> store(context.store);
    QString failure;
    try {
        // A refused change is not shown: the line stays as the store holds it.
        auto changing = store->changeStatus(line, status, orderType, statusReady);
        co_await std::move(changing);
    } catch (const DatabaseException &e) {
        // A database error is logged in detail but shown as a general text; other exceptions show
        // their own message.
        loge(u"OrderItemAction _changeStatus DatabaseException"_s, e);
        failure = tr("An error occured while recieving data");
    } catch (const std::exception &e) {
        loge(u"OrderItemAction _changeStatus error"_s, e);
        failure = QString::fromUtf8(e.what());
    }
    // Tested anew, since the button may have been deleted during the wait. Placed after the
    // handlers, it frees the button on success and failure alike.
    if (button)
        button->setBusy(false);
    // Prefers the button and falls back to the host; with neither left, the failure is only in the
    // log.
    if (QWidget *where = button ? static_cast<QWidget *>(button) : host.data(); where && !failure.isEmpty())
        SnackBar::open(where, failure);
}

} // namespace quelby
