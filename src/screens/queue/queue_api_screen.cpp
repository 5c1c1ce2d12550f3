/*
 * Shows the wait list that the shared order polling holds and keeps its rows in step with it. A
 * change signal of the sync provider or of the polling runs refresh(), which matches the entries
 * to the existing rows by id and picks one of three pages: loader, list or empty note. The
 * constructor connects these signals, calls refresh() once for the state already there and only
 * then starts a poll. Errors arrive through apiError and offer a retry that starts the same poll.
 * Adding a guest opens QueueForm, in a dialog when wide and as a pushed route otherwise.
 */
#include "screens/queue/queue_api_screen.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "screens/network_failure.h"
#include "screens/online/online_navigation.h"
#include "screens/online/order_app_bar.h"
#include "screens/queue/queue_form.h"
#include "screens/queue/queue_list_item.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/no_data.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/theme.h"
#include "widget/touch_target.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

// ---- QueueListHeader

QueueListHeader::QueueListHeader(QWidget *parent)
    : QWidget(parent)
{
    // A QWidget subclass paints the border of its style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"queueHeader"_s);
    setStyleSheet(u"#queueHeader { border-bottom: 1px solid #D0D0D0; }"_s);
    setFixedHeight(30);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    const QList<int> &widths = QueueListItem::columnWidths();
    for (int i = 0; i < widths.size(); ++i) {
        QLabel *caption = Theme::label(QString(), 14, Theme::darkGrey);
        // The caption's own text width is ignored, so the columns share the row by their stretch
        // factors alone and a long translation can't shift them.
        caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(caption, widths.at(i));
        // Six columns have a caption; a further one keeps an empty label that only holds its
        // width. The limit also keeps texts.at(i) below in range, as that list has six entries.
        if (i < 6)
            _captions.append(caption);
    }
    followLanguage(this, [this] {
        const QStringList texts {QueueApiScreen::tr("Time"), QueueApiScreen::tr("Customer"),
            QueueApiScreen::tr("Guests"), QueueApiScreen::tr("Waiting"), QueueApiScreen::tr("Status"),
            QueueApiScreen::tr("Comment")};
        for (int i = 0; i < _captions.size(); ++i)
            _captions[i]->setText(texts.at(i));
    });
}

QStringList QueueListHeader::captions() const
{
    QStringList texts;
    for (const QLabel *caption : _captions)
        texts << caption->text();
    return texts;
}

// ---- QueueApiScreen

QueueApiScreen::QueueApiScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _clock(context.clock())
    , _wide(new WideWatcher(this))
    , _title(Theme::label(QString(), 22, Theme::navy))
    , _header(new QueueListHeader)
    , _cut(new ListCutNote)
    , _content(new QStackedWidget)
    , _scroll(new QScrollArea)
    , _list(nullptr)
    , _empty(new NoData({.text = tr("The queue is empty"), .icon = u"receipt"_s}))
{
    logd(u"QueueApiScreen initState"_s);
    // The callbacks below hold this guarded pointer, which turns null when the screen is
    // destroyed, so that a late call does nothing.
    QPointer<QueueApiScreen> self(this);
    // The wait list's bar leads back to the orders screen on "Orders" and
    // "Tables".
    _bar = new QueueAppBar(
        providers,
        [self](ApiTabs tab) {
            if (!self)
                return;
            // The tab is written to the polling before the route is replaced: the polling is not
            // part of this screen and keeps the choice when the screen goes.
            self->_providers.sync().polling()->setApiTab(tab);
            if (Navigator *navigator = Navigator::of(self))
                navigator->replace(routes::ordersApi);
        },
        [self] {
            if (self)
                UserDrawer::open(self, self->_providers);
        });
    _add = new SmallButton({.action =
                                [self] {
                                    if (self)
                                        self->addQueue();
                                },
        .style = BtnStyle::red,
        .fontSize = 19,
        // A finger's size rather than a slimmer 38: the strip has room for it.
        .height = kTouchTarget,
        .radius = 5,
        .noShadow = true});
    _add->setObjectName(u"queueAdd"_s);
    _title->setFont(Theme::font(22, QFont::Bold));

    auto *strip = new QWidget;
    strip->setFixedHeight(50);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(16, 0, 16, 0);
    stripRow->addWidget(_title);
    stripRow->addStretch();
    stripRow->addWidget(_add);

    auto *listHolder = new QWidget;
    _list = new QVBoxLayout(listHolder);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(0);
    // The stretch stays the last item and holds the rows at the top; refresh() inserts each row in
    // front of it.
    _list->addStretch();
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setWidget(listHolder);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new Loader, 0, Qt::AlignCenter);
    // The order of the pages matters: refresh() and isLoading() know the loader as index 0.
    _content->addWidget(loading);
    _content->addWidget(_scroll);
    _content->addWidget(_empty);

    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"queueScreen"_s);
    setStyleSheet(u"#queueScreen { background: %1; }"_s.arg(Theme::background.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(strip);
    column->addWidget(_cut);
    column->addWidget(_header);
    column->addWidget(_content, 1);

    connect(_wide, &WideWatcher::wideChanged, _header, &QWidget::setVisible);
    // The signal tells only of later changes, so the first state is set by hand.
    _header->setVisible(_wide->wide());
    connect(&providers.sync(), &SyncProvider::changed, this, &QueueApiScreen::refresh);
    connect(providers.sync().polling(), &OrderPolling::changed, this, &QueueApiScreen::refresh);
    connect(&providers.sync(), &SyncProvider::apiError, this, &QueueApiScreen::handleError);
    followLanguage(this, [this] {
        _title->setText(tr("Wait list"));
        _add->setText(tr("Add to queue"));
        _empty->setText(tr("The queue is empty"));
    });
    refresh();
    fireAndForget(providers.sync().polling()->loadOrdersApi(true), u"QueueApiScreen loadOrdersApi"_s);
}

QueueApiScreen::~QueueApiScreen() = default;

// Walks the layout rather than _rows, so the result is the order on the screen. The stretch at the
// end has no widget and drops out at the cast.
QList<QueueListItem *> QueueApiScreen::rows() const
{
    QList<QueueListItem *> ordered;
    for (int i = 0; i < _list->count(); ++i) {
        if (auto *row = qobject_cast<QueueListItem *>(_list->itemAt(i)->widget()))
            ordered.append(row);
    }
    return ordered;
}

bool QueueApiScreen::isLoading() const
{
    return _content->currentIndex() == 0;
}

bool QueueApiScreen::isEmptyShown() const
{
    return _content->currentWidget() == _empty;
}

void QueueApiScreen::refresh()
{
    const OrderPolling &polls = *_providers.sync().polling();
    const QList<UsersQueue> &entries = polls.usersQueue();
    // Rows are reused by entry id, in list order; a list that repeats an id
    // gets a row for each of its entries, and every row no entry took goes.
    QHash<qint64, QList<QueueListItem *>> previous;
    // Example: with rows for ids 7 and 8 and a new list 7, 7, 9, the first 7 takes the old row,
    // the second 7 and the 9 get new rows, and the row of 8 is deleted.
    for (QueueListItem *row : std::as_const(_rows))
        previous[row->entry().id].append(row);
    QList<QueueListItem *> kept;
    kept.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const UsersQueue &entry = entries.at(i);
        QList<QueueListItem *> &same = previous[entry.id];
        QueueListItem *row = same.isEmpty() ? nullptr : same.takeFirst();
        // An entry equal to the one its row holds leaves that row untouched.
        if (!row)
            row = new QueueListItem(entry, _providers, _clock);
        else if (!(row->entry() == entry))
            row->setEntry(entry);
        kept.append(row);
        // The places before i are final by now, so a row only ever moves forward to i. From A, B,
        // C to C, A, B one move is enough: C goes to 0, and A and B then stand at 1 and 2. A new
        // row has index -1 and is inserted the same way.
        if (_list->indexOf(row) != i) {
            _list->removeWidget(row);
            _list->insertWidget(i, row);
        }
    }
    // What is left here was taken by no entry. None of these rows is in `kept`, so _rows holds no
    // pointer to a deleted row.
    for (const QList<QueueListItem *> &gone : std::as_const(previous))
        qDeleteAll(gone);
    _rows = kept;
    _cut->setCut(entries.size(), polls.apiLoading() ? 0 : polls.queueLeftOut());
    if (polls.apiLoading())
        _content->setCurrentIndex(0);
    else
        _content->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(_empty) : _scroll);
}

// Null when no row has the id.
QueueListItem *QueueApiScreen::row(qint64 entryId) const
{
    for (QueueListItem *row : _rows) {
        if (row->entry().id == entryId)
            return row;
    }
    return nullptr;
}

void QueueApiScreen::addQueue()
{
    if (!_wide->wide()) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(routes::queueAddApi);
        return;
    }
    FormDialogOptions options;
    options.width = 850;
    options.height = 400;
    options.titleText = [] { return QueueForm::tr("New in queue"); };
    // The form is told that it stands in a dialog (true), so that its back() dismisses the dialog
    // instead of popping the route.
    fireAndForget(
        showFormDialog(this, QueueForm::tr("New in queue"), new QueueForm(_providers, _clock, true), options),
        u"QueueApiScreen addQueue"_s);
}

void QueueApiScreen::handleError(const std::optional<NetworkException> &error)
{
    if (!error)
        return;
    // The retry captures the tree and not the screen, so it does not depend on the screen still
    // being there when it is pressed.
    ProviderTree *tree = &_providers;
    showOnlineFailure(this, *error,
        [tree] { fireAndForget(tree->sync().polling()->loadOrdersApi(true), u"QueueApiScreen retry"_s); });
}

} // namespace quelby
