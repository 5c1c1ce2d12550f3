/*
 * Gathers the keys of a keyboard-like scanner from the whole application while the widget is
 * shown, and turns each burst into a customer or a product for the open order. eventFilter() fills
 * _buffer; Enter or _timer calls finishScan(), which hands the text to onScan(). That starts
 * clientSearch() for a card number or menuSearch() for a product code, and a product found goes on
 * through menuAdd() to MenuPick. _busy spans a lookup and what follows it, so scans made meanwhile
 * are dropped. The lookups are coroutines that may outlive the widget, hence the QPointer checks
 * after their waits.
 */
#include "barcode_scanner.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/engine_refusals.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_pick.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Anchored at the start only: "123-456-789X" still yields the card "123-456-789".
const QRegularExpression kCard(u"^([\\d]{3}\\D[\\d]{3}\\D[\\d]{3})"_s);
// Takes the leading run of word characters and hyphens, at least seven. A hyphenated card number
// fits this too, so onScan() tries kCard first.
const QRegularExpression kProduct(u"^[\\w-]{7,}"_s);

// Keys typed into a field belong to the field.
bool isTextInput(const QWidget *w)
{
    if (!w)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // An editable combo box holds the focus in place of its inner line edit, so it needs a case of
    // its own.
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return false;
}

} // namespace

BarcodeScanner::BarcodeScanner(ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls,
    std::function<void()> onClient, std::function<void()> onMenu, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _calls(calls)
    , _onClient(std::move(onClient))
    , _onMenu(std::move(onMenu))
    , _loader(new Loader(this))
{
    setObjectName(u"barcodeScanner"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_loader);
    _loader->hide();
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &BarcodeScanner::finishScan);
    // setInterval() on a running timer restarts it with the new length.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this,
        [this] { _timer.setInterval(settings().bufferDuration); });
    fireAndForget(loadParams(), u"BarcodeScanner _loadParams"_s);
}

BarcodeScanner::~BarcodeScanner()
{
    // A widget destroyed while shown no longer reaches this class's hideEvent(), so the filter is
    // taken off here.
    if (_listening)
        qApp->removeEventFilter(this);
}

bool BarcodeScanner::enabled() const
{
    // Only the exact text "true" switches the scanner on; a missing parameter leaves it off.
    const auto &params = _providers.restaurant().params();
    const auto it = params.constFind(u"scanner_enabled"_s);
    return it != params.cend() && it->value == u"true"_s;
}

BarcodeScanner::Settings BarcodeScanner::settings() const
{
    // Read anew for every event, so changed parameters apply from the next key on.
    const auto &params = _providers.restaurant().params();
    const auto it = params.constFind(u"scanner"_s);
    const JsonObject details
        = it != params.cend() && it->details ? *it->details : PosParams::scannerDefaultDetails();
    Settings s;
    s.useKeyDownEvent = details.value(u"useKeyDownEvent"_s).toBool(false);
    s.useTimer = details.value(u"useTimer"_s).toBool(true);
    // Clamped as 64 bits before the cast, so a huge value cannot overflow int: 0 becomes 1, 100000
    // becomes 60000, and a missing value gives 700.
    s.bufferDuration
        = static_cast<int>(std::clamp<qint64>(details.value(u"bufferDuration"_s).toInteger(700), 1, 60000));
    return s;
}

void BarcodeScanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_listening) {
        qApp->installEventFilter(this);
        _listening = true;
    }
}

void BarcodeScanner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (_listening) {
        qApp->removeEventFilter(this);
        _listening = false;
    }
    // A half-read scan must not join the keys typed after the next show.
    _buffer.clear();
    _timer.stop();
}

// Returns false on every path: keys are only listened to and still reach their widget.
bool BarcodeScanner::eventFilter(QObject *watched, QEvent *event)
{
    const Settings s = settings();
    // One of the two event types is used, or each key would be counted twice.
    const QEvent::Type wanted = s.useKeyDownEvent ? QEvent::KeyPress : QEvent::KeyRelease;
    if (event->type() != wanted || !enabled())
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    // A key reaches the filter again for each parent it climbs to; only its
    // first delivery (to the focused widget, or the window without one) counts.
    QWidget *focus = QApplication::focusWidget();
    if (!target || target->window() != window() || target != (focus ? focus : target->window()))
        return false;
    if (isTextInput(focus))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    // Enter ends the scan at once, without waiting for the timer.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        finishScan();
        return false;
    }
    if (key->key() == Qt::Key_Shift)
        return false;
    const QString text = key->text();
    // Accepts a single character from space (32) to "z" (122); control characters and keys without
    // text are left out.
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() > 122)
        return false;
    // A longer pause starts a new scan. With 700 ms, a key 701 ms after the last one drops what
    // was gathered. This comes before the empty test below, so that the new scan starts its own
    // timer.
    if (_lastKey.isValid() && _lastKey.msecsTo(now) > s.bufferDuration)
        _buffer.clear();
    _lastKey = now;
    // Started by the first character and not renewed by later ones: the whole scan must fit into
    // bufferDuration. Without the timer, only Enter ends a scan.
    if (_buffer.isEmpty() && s.useTimer)
        _timer.start(s.bufferDuration);
    // Overlong input is thrown away together with this character; the next key begins afresh.
    if (_buffer.size() >= kMaxScanLength) {
        _buffer.clear();
        return false;
    }
    _buffer += text;
    return false;
}

void BarcodeScanner::finishScan()
{
    _timer.stop();
    // The buffer is emptied before the text is acted on, so an Enter arriving after the timer
    // finds nothing and does not scan twice.
    const QString text = _buffer;
    _buffer.clear();
    _lastKey = QDateTime();
    if (!text.isEmpty())
        onScan(text);
}

// Walks from the end, keeping the last three digits and all separators: "123-456-789" becomes
// "***-***-789".
QString BarcodeScanner::masked(const QString &card)
{
    QString out = card;
    int keep = 3;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (out.at(i).isDigit()) {
            if (keep > 0)
                --keep;
            else
                out[i] = u'*';
        }
    }
    return out;
}

void BarcodeScanner::onScan(const QString &text)
{
    const auto &order = _engine.order();
    if (!order)
        return;
    const bool blocked = order->splitPerson >= 2 || _engine.locked();
    if (blocked || _busy)
        return;
    const QRegularExpressionMatch card = kCard.match(text);
    // Eleven is the shortest card: three groups of three digits and two separators.
    if (text.size() >= 11 && card.hasMatch()) {
        logi(u"Barcode Scanned: "_s + masked(card.captured(1)));
        fireAndForget(clientSearch(card.captured(1)), u"BarcodeScanner _clientSearch"_s);
        return;
    }
    // An order paid in full takes no more products, while a customer card, handled above, is still
    // accepted.
    const bool paidInFull = order->status == OrderStatus::paid && _engine.totalDue() <= 0;
    if (paidInFull || text.size() <= 6)
        return;
    const QRegularExpressionMatch product = kProduct.match(text);
    if (!product.hasMatch())
        return;
    logi(u"Barcode Scanned: "_s + product.captured(0));
    fireAndForget(
        menuSearch(product.captured(0), WideWatcher::isWide(this)), u"BarcodeScanner _menuSearch"_s);
}

void BarcodeScanner::setBusy(bool busy)
{
    _busy = busy;
    _loader->setVisible(busy);
    // While busy the indicator covers the order's body and takes its taps.
    setAttribute(Qt::WA_TransparentForMouseEvents, !busy);
}

void BarcodeScanner::failed(const QString &operation, const std::exception &e)
{
    setBusy(false);
    SnackBar::open(this, failureText(operation, e));
}

// Needs no scanner instance, so MenuPick can still call it once the widget is gone.
QString BarcodeScanner::failureText(const QString &operation, const std::exception &e)
{
    if (dynamic_cast<const DatabaseException *>(&e)) {
        loge(u"BarcodeScanner "_s + operation + u" DatabaseException"_s, e);
        return tr("An error occured while recieving data");
    }
    loge(u"BarcodeScanner "_s + operation + u" error"_s, e);
    return refusalTextOr(e);
}

QCoro::Task<> BarcodeScanner::loadParams()
{
    // The widget may be destroyed during the wait; `this` is used afterwards only if `self` still
    // holds.
    QPointer<BarcodeScanner> self(this);
    try {
        QCoro::Task<QMap<QString, PosParams>> loading = _providers.restaurant().getParams();
        co_await loading;
    } catch (const DatabaseException &e) {
        loge(u"BarcodeScanner _loadParams DatabaseException"_s, e);
        if (self)
            SnackBar::open(this, tr("An error occured while recieving data"));
    } catch (const std::exception &e) {
        loge(u"BarcodeScanner _loadParams error"_s, e);
        if (self)
            SnackBar::open(this, QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> BarcodeScanner::clientSearch(QString card)
{
    if (_busy)
        co_return;
    QPointer<BarcodeScanner> self(this);
    setBusy(true);
    try {
        const QString restaurantId = _engine.order() ? _engine.order()->restaurantId : QString();
        QCoro::Task<std::optional<PosClient>> finding
            = _providers.restaurant().customers().getClientByNumber(card, restaurantId);
        const std::optional<PosClient> client = co_await finding;
        if (!self)
            co_return;
        // Ends quietly when no customer is found, the order was closed during the search, the
        // customer is already on it, or no call to set one was given.
        if (!client || !_engine.order() || client->id == _engine.order()->clientId
            || !_calls.updateOrderClientId) {
            if (client && !_calls.updateOrderClientId)
                logi(u"BarcodeScanner _clientSearch: setting the customer is not available"_s);
            setBusy(false);
            co_return;
        }
        QCoro::Task<QString> setting = _calls.updateOrderClientId(client->id);
        const QString set = co_await setting;
        if (!self)
            co_return;
        setBusy(false);
        // An empty answer means no switch to the customer. The callback comes last, after busy has
        // been cleared.
        if (!set.isEmpty() && _onClient)
            _onClient();
    } catch (const std::exception &e) {
        if (self)
            failed(u"_clientSearch"_s, e);
    }
}

QCoro::Task<> BarcodeScanner::menuSearch(QString code, bool wide)
{
    if (_busy)
        co_return;
    QPointer<BarcodeScanner> self(this);
    setBusy(true);
    // The order scanned for: nothing goes on another one opened meanwhile.
    const QString orderId = _engine.order() ? _engine.order()->id : QString();
    std::optional<PosMenu> menu;
    try {
        const auto &order = _engine.order();
        QCoro::Task<std::optional<PosMenu>> finding = RestaurantProvider::searchMenuByPlu(
            code, order ? order->restaurantId : QString(), order && order->orderType == 2);
        menu = co_await finding;
    } catch (const std::exception &e) {
        if (self)
            failed(u"_menuSearch"_s, e);
        co_return;
    }
    if (!self)
        co_return;
    if (!menu) {
        setBusy(false);
        co_return;
    }
    // Still busy here: menuAdd() clears it, either on its early exit or when the pick ends.
    menuAdd(*menu, wide, orderId);
}

void BarcodeScanner::menuAdd(const PosMenu &menu, bool wide, const QString &orderId)
{
    QPointer<BarcodeScanner> self(this);
    std::optional<PosMenu> parent;
    // A scanned option is sold through its parent product, so it is dropped if the parent is not
    // in the menu map or takes no options.
    if (menu.isOption) {
        const auto &all = RestaurantProvider::menuMap();
        const auto it = all.constFind(menu.parentId);
        if (it == all.cend() || !it->withOption) {
            setBusy(false);
            return;
        }
        parent = *it;
    }
    if (_onMenu)
        _onMenu();
    // The callback may have deleted this widget, and the pick below needs it as opener and to find
    // the host.
    if (!self)
        return;
    // The switch to the receipt may rebuild the order's body, this scanner
    // with it: the prompts' values go on without it (see MenuPick), busy
    // until the pick is over.
    MenuPick pick;
    pick.providers = &_providers;
    pick.engine = &_engine;
    pick.orderId = orderId;
    pick.opener = this;
    pick.host = Navigator::of(this);
    // For an option, the parent is the product and the scanned entry its chosen option, in a 750
    // wide full-height form; a plain product gets 650.
    pick.product = parent ? *parent : menu;
    if (parent)
        pick.option = menu;
    pick.formDialog = wide;
    pick.formWidth = parent ? 750 : 650;
    pick.formFullHeight = parent.has_value();
    pick.failureText = [](const std::exception &e) { return failureText(u"_menuSearch"_s, e); };
    // Holds the QPointer rather than `this`, as the pick may end after the scanner is gone.
    pick.ended = [self] {
        if (self)
            self->setBusy(false);
    };
    MenuPick::go(std::move(pick));
}

} // namespace quelby
