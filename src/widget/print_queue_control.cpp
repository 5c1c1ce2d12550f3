#include "print_queue_control.h"

#include "dialogs.h"
#include "navigator.h"
#include "orders/order_provider.h"
#include "printer/print_receipt_helper.h"
#include "providers/provider_tree.h"
#include "snack_bar.h"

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
    ProviderTree *tree = &providers;
    _queue = std::make_unique<PrintQueue>(PrintQueue::Wiring {
        .sync = providers.sync(),
        .restaurant = providers.restaurant(),
        .helper = PrintReceiptHelper::instance(),
        .clock = providers.clock(),
        .orders = [tree] { return tree->dependent<OrderProvider>(); },
        .view = this,
    });
}

PrintQueueControl::~PrintQueueControl() = default;

QWidget *PrintQueueControl::context() const
{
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

} // namespace quelby
