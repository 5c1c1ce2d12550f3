/*
 * Shows a customer's account figures as one block: a loader while the totals are being read, then
 * the sum with the personal discount, or a placeholder when there are no totals. The constructor
 * starts the read, and rebuild() swaps the content according to _loading, _totals and the window's
 * width, so a change of width or language redraws without reading again. Visibility is kept apart
 * from drawing: rebuild() sets _shown, and applyShown() carries it out once the block has a
 * parent.
 */
#include "screens/customers/customer_history.h"

#include "helpers/async.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/customers/customer_info_parts.h"
#include "screens/order/order_failure.h"
#include "stores/customer_store.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/no_data.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

CustomerHistory::CustomerHistory(
    ProviderTree &providers, QString clientId, std::optional<double> personalDiscount, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _clientId(std::move(clientId))
    , _personalDiscount(personalDiscount)
    , _wide(new WideWatcher(this))
{
    // The layout must exist before the load below starts: the coroutine runs inside this
    // constructor up to its first suspension, and rebuild() already fetches layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(_wide, &WideWatcher::wideChanged, this, &CustomerHistory::rebuild);
    followLanguage(this, [this] { rebuild(); });
    fireAndForget(loadClientHistory(), u"CustomerHistory _loadClientHistory"_s);
}

QCoro::Task<> CustomerHistory::loadClientHistory()
{
    // The block can be deleted while the read is pending; self turns null then, and no member may
    // be touched after that.
    QPointer<CustomerHistory> self(this);
    _loading = true;
    rebuild();
    try {
        auto reading = _providers.restaurant().customers().getClientAccountHistory(_clientId);
        const std::optional<QVariantMap> totals = co_await std::move(reading);
        if (!self)
            co_return;
        _totals = totals;
    } catch (const std::exception &e) {
        // Reported before self is tested, so a failure is not lost when the block is already gone;
        // only the snack bar needs a live widget.
        const QString text = OrderFailure::report(u"CustomerHistory"_s, u"_loadClientHistory"_s, e);
        if (!self)
            co_return;
        SnackBar::open(this, text);
    }
    _loading = false;
    rebuild();
    emit loaded();
}

void CustomerHistory::rebuild()
{
    delete _content;
    _content = nullptr;
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (_loading) {
        _content = new Loader;
    } else if (!_totals) {
        // _content stays null here and the whole block hides instead of showing the placeholder; a
        // later rebuild at the wide size shows it again.
        if (!_wide->wide()) {
            _shown = false;
            applyShown();
            return;
        }
        auto *block = new QFrame;
        block->setObjectName(u"historyEmpty"_s);
        block->setStyleSheet(
            u"#historyEmpty { background: %1; border-radius: 10px; }"_s.arg(Theme::paleGreen.name()));
        auto *inner = new QVBoxLayout(block);
        inner->addWidget(new NoData({.title = tr("Customer’s purchase reports will appear here"),
            .icon = u"cash"_s,
            .iconSize = 48,
            .iconColor = Theme::mainLight}));
        _content = block;
    } else {
        const QString currency = _providers.restaurant().restaurant()
            ? _providers.restaurant().restaurant()->currency
            : QString();
        // A total of 1234.5 with the currency EUR gives "1234.50 EUR"; totals without that key
        // read as 0.00.
        QList<QWidget *> items {new CustomerInfoCol({.label = tr("Overall sum"),
            .value = QString::number(_totals->value(u"total"_s).toDouble(), 'f', 2) + u' ' + currency,
            .emphasized = true})};
        if (_personalDiscount && *_personalDiscount > 0) {
            items.append(new CustomerInfoCol({.label = tr("Personal discount"),
                .value = QString::number(*_personalDiscount, 'f', 2) + u" %"_s,
                .emphasized = true}));
        }
        _content = new CustomerInfoRow(items);
    }
    _shown = true;
    applyShown();
    column->addWidget(_content);
}

void CustomerHistory::applyShown()
{
    // The card builds the block before placing it: shown then, it would open
    // as a window of its own for a moment, and hidden then it would stay
    // hidden once placed. It takes its state when placed.
    if (!isWindow())
        setVisible(_shown);
}

bool CustomerHistory::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // After the move: shown or hidden while its parent changes, a widget
    // ends up hidden to its layout all the same.
    if (event->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, &CustomerHistory::applyShown, Qt::QueuedConnection);
    return handled;
}

QStringList CustomerHistory::shownTexts() const
{
    QStringList texts;
    // isVisibleTo() asks whether the block would show along with its parent, so the texts are
    // given even while the window is not on screen.
    if (!_content || !isVisibleTo(parentWidget()))
        return texts;
    for (const QLabel *label : _content->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

} // namespace quelby
