/*
 * Shows a searchable customer list that can fold down to a single search button. Typed text waits
 * in the search form's timer, then goes to loadClients(), which reads the entries and puts them
 * into the model; refresh() then picks the list or the "no data" page. refresh() brings the
 * widgets in line with _options, so the setters store a value there and call it. Changes in the
 * order or the restaurant data reach the rows through refreshMarks() and the model's roles, which
 * the delegate paints. Clicks change nothing here: they go out through callbacks, and the owner
 * answers with the setters.
 */
#include "screens/customers/customer_list.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/order/order_failure.h"
#include "stores/customer_store.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/no_data.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The button starts without a parent; the layout it is added to gives it one.
QToolButton *iconButton(const QString &icon, int size)
{
    auto *button = new QToolButton;
    button->setIcon(Assets::icon(icon, QSize(24, 24), Theme::main));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(size, size);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// --- search form -------------------------------------------------------------

CustomerSearchForm::CustomerSearchForm(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
    , _field(new QLineEdit)
    , _clear(iconButton(u"close"_s, 40))
    , _back(iconButton(u"arrow"_s, 48))
    , _wide(new WideWatcher(this))
{
    _debounce.setSingleShot(true);
    _debounce.setInterval(kDebounceMs);
    // The handler reads _searchText when the timer fires, so one search goes out with the latest
    // text, whatever was typed during the wait.
    connect(&_debounce, &QTimer::timeout, this, [this] {
        if (_options.onSearch)
            _options.onSearch(_searchText);
    });
    _field->setMaxLength(100);
    _field->setProperty("formField", true);
    _field->addAction(Assets::icon(u"search"_s, QSize(20, 20), Theme::grey), QLineEdit::LeadingPosition);
    // textEdited reports only edits by the user. The _field->clear() in clear() therefore does not
    // come back through setValue() and start the timer again.
    connect(_field, &QLineEdit::textEdited, this, &CustomerSearchForm::setValue);
    connect(_clear, &QToolButton::clicked, this, &CustomerSearchForm::clear);
    // This only asks the owner to fold the list; the fold itself happens when setCollapsed(true)
    // is called.
    connect(_back, &QToolButton::clicked, this, [this] {
        if (_options.onListToggle)
            _options.onListToggle(true);
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_back);
    row->addWidget(_field, 1);
    row->addWidget(_clear);
    _clear->hide();
    const auto place = [this](bool wide) {
        _back->setVisible(wide);
        Theme::setStyleProperty(_field, "wide", wide);
    };
    // The signal reports later changes only, so the starting state is set by hand.
    place(_wide->wide());
    connect(_wide, &WideWatcher::wideChanged, this, place);
    followLanguage(this, [this] { _field->setPlaceholderText(tr("Search")); });
}

void CustomerSearchForm::setValue(const QString &text)
{
    _searchText = text;
    _clear->setVisible(!text.isEmpty());
    // Each change restarts the wait: a search runs once typing pauses.
    _debounce.start();
}

void CustomerSearchForm::clear()
{
    // A wait still running would otherwise fire after the direct call below and run a second
    // search with the emptied text.
    _debounce.stop();
    _field->clear();
    _searchText.clear();
    _clear->hide();
    if (_options.onSearch)
        _options.onSearch(QString());
}

// --- rows --------------------------------------------------------------------

void CustomerListModel::setClients(QList<CustomerListEntry> clients)
{
    beginResetModel();
    _clients = std::move(clients);
    endResetModel();
}

void CustomerListModel::setGroupNames(QMap<qint64, QString> names)
{
    // refreshMarks() runs on every change of the order or the restaurant data, so equal names
    // return early and cause no repaint.
    if (names == _groupNames)
        return;
    _groupNames = std::move(names);
    // An empty model has no last row: its index would be -1, hence the test before the signal.
    if (!_clients.isEmpty())
        emit dataChanged(index(0), index(int(_clients.size()) - 1), {GroupRole});
}

void CustomerListModel::setMarks(const QString &selectedId, const QString &boundId)
{
    if (selectedId == _selected && boundId == _bound)
        return;
    _selected = selectedId;
    _bound = boundId;
    if (!_clients.isEmpty())
        emit dataChanged(index(0), index(int(_clients.size()) - 1), {SelectedRole, BoundRole});
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is a row, has no children.
    return parent.isValid() ? 0 : int(_clients.size());
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _clients.size())
        return {};
    const CustomerListEntry &client = _clients.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString(client.firstName + u' ' + client.lastName);
    case GroupRole:
        // A group id that is not in the map gives an empty name.
        return _groupNames.value(client.groupId);
    case SelectedRole:
        // An empty selected id means that no row is selected, so it must not match an entry whose
        // id is empty too. BoundRole follows the same rule.
        return !_selected.isEmpty() && client.id == _selected;
    case BoundRole:
        return !_bound.isEmpty() && client.id == _bound;
    case IdRole:
        return client.id;
    default:
        return {};
    }
}

QSize CustomerItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is the same for each row, which setUniformItemSizes(true) on the view relies on.
    return QSize(option.rect.width(), kHeight);
}

void CustomerItem::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for all its rows, so pen, brush, font and render hint are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (index.data(CustomerListModel::SelectedRole).toBool())
        painter->fillRect(r, Theme::lightGreen);
    const QFont nameFont = Theme::font(16);
    const QFontMetrics nameMetrics(nameFont);
    const bool bound = index.data(CustomerListModel::BoundRole).toBool();
    const QString group = index.data(CustomerListModel::GroupRole).toString();
    const QFont tagFont = Theme::font(12);
    const QFontMetrics tagMetrics(tagFont);
    const int tagWidth = tagMetrics.horizontalAdvance(group) + 12;
    const int badge = bound ? 22 : 0;
    // Space is given out from the right: badge, then group tag, then the name with what is left.
    // In a bound row from x 0, 300 wide, r.right() is 299 and right becomes 299 - 10 - 30 = 259.
    // With a 52 wide tag the name gets 259 - 15 - 52 - 8 = 184.
    const int right = r.right() - 10 - (bound ? badge + 8 : 0);
    int x = r.left() + 15;
    const int nameRoom = std::max(0, right - x - tagWidth - 8);
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->setFont(nameFont);
    painter->setPen(Theme::text);
    // A short name takes only its own width, so the tag follows it directly. A name cut at 184
    // puts the tag at 15 + 184 + 8 = 207, and it ends at 259, 8 pixels before the badge.
    const int nameWidth = std::min(nameMetrics.horizontalAdvance(name), nameRoom);
    painter->drawText(QRect(x, r.top(), nameWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
        nameMetrics.elidedText(name, Qt::ElideRight, nameRoom));
    x += nameWidth + 8;
    const QRect tag(x, r.center().y() - 10, tagWidth, 20);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(tag, 4, 4);
    painter->setFont(tagFont);
    painter->setPen(Theme::darkGrey);
    painter->drawText(tag, Qt::AlignCenter, group);
    if (bound) {
        const QRect circle(r.right() - 10 - badge, r.center().y() - badge / 2, badge, badge);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::main);
        painter->drawEllipse(circle);
        // The pixmap is requested at the pixel ratio of the device painted on, to stay sharp on
        // dense screens. The 7 below is half its size, which centres it in the circle.
        const QPixmap ok
            = Assets::pixmap(u"ok"_s, QSize(14, 14), painter->device()->devicePixelRatioF(), Qt::white);
        painter->drawPixmap(circle.center().x() - 7, circle.center().y() - 7, ok);
    }
    painter->restore();
}

// --- list --------------------------------------------------------------------

CustomerList::CustomerList(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _options(std::move(options))
    , _model(new CustomerListModel(this))
    , _modes(new QStackedLayout)
    , _searchButton(iconButton(u"search"_s, 56))
    , _expanded(new QWidget)
    , _results(new QStackedLayout)
    , _view(new QListView)
    , _fold(new QPropertyAnimation(this, "maximumWidth", this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _fold->setDuration(kFoldMs);
    _fold->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_fold, &QPropertyAnimation::finished, this, [this] {
        // Unfolded, the surrounding layout decides the width again.
        if (!_options.collapsed)
            setMaximumWidth(QWIDGETSIZE_MAX);
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_modes);

    auto *folded = new QWidget;
    auto *foldedColumn = new QVBoxLayout(folded);
    foldedColumn->setContentsMargins(10, 10, 10, 10);
    _searchButton->setObjectName(u"customerSearchButton"_s);
    _searchButton->setStyleSheet(
        u"#customerSearchButton { background: white; border: 1px solid %1; "
        "border-radius: 10px; } #customerSearchButton:disabled { background: %2; }"_s.arg(
            Theme::greenBorder.name(), Theme::background.name()));
    // As with the form's back button, only the owner is asked; it unfolds the list with
    // setCollapsed(false).
    connect(_searchButton, &QToolButton::clicked, this, [this] {
        if (_options.onListToggle)
            _options.onListToggle(false);
    });
    foldedColumn->addWidget(_searchButton);
    foldedColumn->addStretch();
    _modes->addWidget(folded);

    auto *column = new QVBoxLayout(_expanded);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    _newButton
        = new SmallButton({.action = [this] { newCustomer(); }, .style = BtnStyle::main, .height = 48});
    column->addWidget(_newButton);
    _view->setModel(_model);
    _view->setItemDelegate(new CustomerItem(_view));
    _view->setUniformItemSizes(true);
    _view->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own. The highlight comes from SelectedRole, so a clicked
    // row is marked only once the owner calls setSelectedClientId().
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setStyleSheet(u"QListView { background: transparent; }"_s);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (_options.onSelected)
            _options.onSelected(index.data(CustomerListModel::IdRole).toString());
    });
    _addNew = new SmallButton({.action = [this] { newCustomer(); }, .style = BtnStyle::main, .height = 48});
    _noData = new NoData({.title = QString(u' '),
        .text = QString(u' '),
        .control = _addNew,
        .icon = u"search"_s,
        .iconSize = 64});
    // Placed before its pages: the layout shows the page it makes current,
    // which without a parent would open as a window of its own.
    column->addLayout(_results, 1);
    _results->addWidget(_view);
    _results->addWidget(_noData);
    _modes->addWidget(_expanded);

    followLanguage(this, [this] {
        _newButton->setText(tr("New customer"));
        _noData->setTitle(tr("No data found"));
        _noData->setText(tr("Try again"));
        _addNew->setText(tr("Add a new one"));
    });

    connect(&_engine, &OrderProvider::changed, this, &CustomerList::refreshMarks);
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &CustomerList::refreshMarks);
    // The model is still empty here, so an unfolded list starts on the "no data" page until the
    // first load ends and refresh() runs again.
    refresh();
    refreshMarks();
    fireAndForget(loadClients(QString()), u"CustomerList _loadClients"_s);
}

void CustomerList::setSelectedClientId(const QString &clientId)
{
    _options.selectedClientId = clientId;
    refreshMarks();
}

void CustomerList::setCollapsed(bool collapsed)
{
    if (collapsed == _options.collapsed)
        return;
    // The width has to be read before refresh(), which changes the maximum width and with it the
    // point the animation should start from.
    const int from = width();
    _options.collapsed = collapsed;
    // refresh() leaves the width limit alone while a fold is running, so the old animation must
    // stop first for the new end state to be set.
    _fold->stop();
    refresh();
    animateFold(from);
}

int CustomerList::foldedWidth() const
{
    // The button is 56 wide and the page has margins of 10 on both sides, so the folded list is 56
    // + 10 + 10 = 76 wide.
    const QMargins margins = _searchButton->parentWidget()->layout()->contentsMargins();
    return _searchButton->width() + margins.left() + margins.right();
}

void CustomerList::animateFold(int fromWidth)
{
    // Nothing to animate before the list is on screen: refresh() has set
    // the end state.
    if (!isVisible())
        return;
    int to = foldedWidth();
    if (!_options.collapsed) {
        // The width the surrounding layout gives the unfolded list.
        setMaximumWidth(QWIDGETSIZE_MAX);
        // Activating the parent's layout works out the geometry at once, so width() below is
        // already the unfolded width and not the old one.
        if (QWidget *parent = parentWidget(); parent && parent->layout())
            parent->layout()->activate();
        to = width();
    }
    if (to == fromWidth) {
        // With no distance to cover the animation never starts, so its finished handler cannot
        // lift the limit and it is set here.
        setMaximumWidth(_options.collapsed ? to : QWIDGETSIZE_MAX);
        return;
    }
    // The limit goes back to the old width before the start, so the end state set by refresh() is
    // not seen first. Folding from 400 then moves the maximum from 400 to 76; unfolding runs the
    // other way, and the finished handler removes the limit.
    setMaximumWidth(fromWidth);
    _fold->setStartValue(fromWidth);
    _fold->setEndValue(to);
    _fold->start();
}

void CustomerList::setNewMode(bool newMode)
{
    _options.newMode = newMode;
    refresh();
}

void CustomerList::setCustomerFixed(bool fixed)
{
    _options.customerFixed = fixed;
    refresh();
}

void CustomerList::refresh()
{
    // The folded list cannot ask to be opened while the customer is fixed or a new one is being
    // entered.
    _searchButton->setEnabled(!_options.customerFixed && !_options.newMode);
    if (_options.collapsed) {
        // A search form shown again starts empty.
        delete _search;
        // The null pointer makes the next unfold build a new form, and lets refresh() run again
        // while folded, since deleting null does nothing. The old form takes its timer along, so a
        // search still waiting is dropped.
        _search = nullptr;
        _modes->setCurrentIndex(0);
        // Folded, the list is as wide as its button (the hidden page would
        // otherwise lend it its width); a running fold gets there itself.
        if (_fold->state() != QAbstractAnimation::Running)
            setMaximumWidth(foldedWidth());
        return;
    }
    if (!_search) {
        // The callback holds a guarded pointer and does nothing once the list is gone.
        QPointer<CustomerList> self(this);
        _search = new CustomerSearchForm(
            {.onSearch =
                    [self](const QString &search) {
                        if (self)
                            fireAndForget(self->loadClients(search), u"CustomerList _loadClients"_s);
                    },
                .onListToggle = _options.onListToggle});
        // Index 0 puts the form above the "New customer" button, and the layout makes it a child
        // of the expanded page.
        static_cast<QVBoxLayout *>(_expanded->layout())->insertWidget(0, _search);
    }
    _modes->setCurrentIndex(1);
    if (_fold->state() != QAbstractAnimation::Running)
        setMaximumWidth(QWIDGETSIZE_MAX);
    // Page 0 is the list and page 1 the "no data" notice, in the order the constructor added them.
    _results->setCurrentIndex(_model->clients().isEmpty() ? 1 : 0);
}

void CustomerList::refreshMarks()
{
    QMap<qint64, QString> names;
    const auto &groups = _providers.restaurant().clientGroups();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        names.insert(it.key(), it.value().name);
    _model->setGroupNames(std::move(names));
    // Without an open order the bound id is empty, and no row gets the badge.
    const QString bound = _engine.order() ? _engine.order()->clientId : QString();
    _model->setMarks(_options.selectedClientId, bound);
}

void CustomerList::newCustomer()
{
    // The second argument is the last search text if that search found nobody, otherwise empty, so
    // the owner can carry it over to the new customer.
    if (_options.onNewMode)
        _options.onNewMode(true, _unmatchedSearch);
}

// The text is taken by value because the coroutine still needs it after the wait, when a caller's
// string may be gone.
QCoro::Task<> CustomerList::loadClients(QString search)
{
    QPointer<CustomerList> self(this);
    // Cleared before the read, so that "New customer" pressed meanwhile does not pass on the text
    // of an earlier search.
    _unmatchedSearch.clear();
    // A counter and not a flag, because a new search can start while an earlier one is still being
    // read.
    ++_loading;
    emit loadStarted(search);
    const QString orderId = _engine.order() ? _engine.order()->id : QString();
    const auto &session = SessionProvider::session();
    const QString restaurantId = session ? session->restaurantId : QString();
    try {
        // Queries run in the order they are issued on the one database
        // worker, so the latest search is the one whose result stays.
        QCoro::Task<QList<CustomerListEntry>> reading = customerEntries(restaurantId, search, orderId);
        QList<CustomerListEntry> found = co_await std::move(reading);
        // The widget may be destroyed during the wait. From here on members may be touched only
        // after this test.
        if (!self)
            co_return;
        _unmatchedSearch = found.isEmpty() ? search : QString();
        _model->setClients(std::move(found));
        // A selected customer that the new result lacks is deselected through the owner. With "c7"
        // selected and only "c1" and "c2" found, onSelected gets an empty id.
        if (!_options.selectedClientId.isEmpty()) {
            const bool present = std::any_of(_model->clients().cbegin(), _model->clients().cend(),
                [this](const CustomerListEntry &c) { return c.id == _options.selectedClientId; });
            if (!present && _options.onSelected)
                _options.onSelected(QString());
        }
    } catch (const std::exception &e) {
        // The report comes before the test of self, so a failure is passed on even if the list is
        // gone. The rows of the previous search stay as they were.
        const QString text = OrderFailure::report(u"CustomerList"_s, u"_loadClients"_s, e);
        if (!self)
            co_return;
        SnackBar::open(this, text);
    }
    // Success and failure both end here, so the counter is lowered and loadFinished follows either
    // way.
    --_loading;
    refresh();
    emit loadFinished();
}

} // namespace quelby
