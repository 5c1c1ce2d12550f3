/*
 * Builds the functions menu with all its tiles at once and then only shows, hides, enables or
 * marks them. refresh decides this from the acting role, the online mode, the receipt printers and
 * the running print action, and is called again whenever one of its inputs may have changed. Tiles
 * that open another page go through leave, which first closes the dialog around the menu on a wide
 * screen. The print tiles keep the menu open: they set _running, queue their tasks, and the
 * callback of the last task clears it.
 */
#include "screens/functions/functions_list.h"

#include "helpers/async.h"
#include "models/helpers/print_task.h"
#include "models/helpers/print_task_report.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/about/about_info.h"
#include "screens/cash_shift/cash_shift_close_form.h"
#include "screens/functions/function_item.h"
#include "screens/functions/functions_online.h"
#include "screens/functions/functions_sync.h"
#include "screens/login/step_failure.h"
#include "screens/reservations/reservation_open.h"
#include "screens/transaction/transaction_form.h"
#include "screens/user_shift/user_shift_close_form.h"
#include "stores/printer_routing.h"
#include "stores/report_store.h"
#include "stores/shift_store.h"
#include "sync/sync_provider.h"
#include "widget/dialogs.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/login_screen_arg.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kDialogWidth = 650;
constexpr int kUserShiftHeight = 200;
constexpr int kAboutHeight = 350;

// Titles are created empty; retranslate gives them their text.
QLabel *sectionTitle()
{
    return Theme::label(QString(), 18, Theme::text, QFont::Bold);
}

} // namespace

FunctionsList::FunctionsList(AppContext &context, ProviderTree &providers, bool onlineMode, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _onlineMode(onlineMode)
    , _scroll(new QScrollArea)
    , _cashTitle(sectionTitle())
    , _userTitle(sectionTitle())
    , _reservationTitle(sectionTitle())
    , _otherTitle(sectionTitle())
    , _signOutSlot(new QWidget)
    , _onlineSlot(new QWidget)
    , _sync(new FunctionsSync(providers))
{
    // The actions handed to leave capture these pointers and not this, because the menu may be on
    // its way out when they run. The context and the provider tree have to outlive the menu.
    AppContext *ctx = &_context;
    ProviderTree *tree = &_providers;
    // Makes an action for leave that opens a route the same way on wide and narrow screens. The
    // route is captured by value, as the action runs long after this call.
    const auto push = [](const QString &route) {
        return [route](QWidget *navigator, bool) {
            if (auto *n = qobject_cast<Navigator *>(navigator))
                n->push(route);
        };
    };

    addTile(Tile::finishCashShift, u"key"_s, [this, ctx, tree] {
        leave([ctx, tree](QWidget *navigator, bool wide) {
            // A narrow screen gets the form as a page of its own, a wide one as a dialog. The cast
            // needs no check here, because leave passes on only a Navigator it has found.
            if (!wide) {
                qobject_cast<Navigator *>(navigator)->push(routes::shiftClose);
                return;
            }
            auto *form = new CashShiftCloseForm(*ctx, *tree, true);
            // The dialog asks mayClose while the form may already be gone. The guarded pointer
            // then reads as null and closing is allowed; a living form forbids it while its shift
            // is being closed.
            QPointer<CashShiftCloseForm> closing(form);
            fireAndForget(showFormDialog(navigator, CashShiftCloseForm::title(*tree), form,
                              {.titleText = [tree] { return CashShiftCloseForm::title(*tree); },
                                  .width = CashShiftCloseForm::kDialogWidth,
                                  .mayClose = [closing] { return !closing || !closing->isClosing(); }}),
                u"FunctionsList _finishCashShift"_s);
        });
    });
    addTile(Tile::addTransaction, u"add_circle"_s, [this, tree] {
        leave([tree](QWidget *navigator, bool wide) {
            if (!wide) {
                qobject_cast<Navigator *>(navigator)->push(routes::transaction);
                return;
            }
            fireAndForget(showFormDialog(navigator, tr("Add transaction"), new TransactionForm(*tree, true),
                              {.titleText = [] { return tr("Add transaction"); }, .width = kDialogWidth}),
                u"FunctionsList _addTransaction"_s);
        });
    });
    addTile(Tile::finishUserShift, u"close"_s, [this, ctx, tree] {
        leave([ctx, tree](QWidget *navigator, bool wide) {
            if (!wide) {
                qobject_cast<Navigator *>(navigator)->push(routes::shiftUserClose);
                return;
            }
            fireAndForget(
                showFormDialog(navigator, tr("Finish shift"), new UserShiftCloseForm(*ctx, *tree, true),
                    {.titleText = [] { return tr("Finish shift"); },
                        .height = kUserShiftHeight,
                        .width = UserShiftCloseForm::kDialogWidth}),
                u"FunctionsList _finishUserShift"_s);
        });
    });
    addTile(Tile::signOut, u"exit"_s, [this, tree] {
        leave([tree](QWidget *navigator, bool) {
            // The page may disappear while the sign-out is awaited, so it is held by a guarded
            // pointer and tested before each use.
            QPointer<QWidget> where(navigator);
            // The lambda captures nothing and takes its values as parameters. Parameters are kept
            // in the coroutine's frame, while captures would be lost with the lambda object at the
            // first suspension.
            auto signingOut = [](ProviderTree *tree, QPointer<QWidget> where) -> QCoro::Task<> {
                std::exception_ptr failure;
                try {
                    co_await tree->session().signOut();
                } catch (...) {
                    failure = std::current_exception();
                }
                // A failed sign-out is reported and leaves the user on the present page; the login
                // screen is opened only after a success.
                if (failure) {
                    const QString text = reportStepFailure(u"FunctionsList _signOut"_s, failure);
                    if (where)
                        SnackBar::open(where, text);
                    co_return;
                }
                if (where)
                    co_await NavigatorHelper::clearStackAndGo(where, routes::login, LoginScreenArg {});
            };
            fireAndForget(signingOut(tree, where), u"FunctionsList _signOut"_s);
        });
    });
    addTile(Tile::reservation, u"calendar"_s, [this, push] { leave(push(routes::reservations)); });
    addTile(Tile::reservationAdd, u"calendar_edit"_s, [this, tree] {
        leave([tree](QWidget *navigator, bool) { ReservationOpen::add(navigator, *tree, QString()); });
    });
    // The drawer and the two reports do not go through leave, so the menu stays open and their
    // tiles can show the busy mark.
    addTile(Tile::openDrawer, u"cash"_s, [this] { openDrawer(); });
    addTile(Tile::statsCouriers, u"summary"_s,
        [this] { fireAndForget(statsCouriers(), u"FunctionsList _statsCouriers"_s); });
    addTile(Tile::history, u"archive"_s, [this] {
        leave([](QWidget *navigator, bool) {
            fireAndForget(
                NavigatorHelper::clearStackAndGo(navigator, routes::history), u"FunctionsList _history"_s);
        });
    });
    addTile(Tile::stats, u"summary"_s, [this] { fireAndForget(stats(), u"FunctionsList _stats"_s); });
    addTile(Tile::settings, u"gear"_s, [this, push] { leave(push(routes::settings)); });
    addTile(Tile::about, u"info"_s, [this] {
        leave([](QWidget *navigator, bool wide) {
            if (!wide) {
                qobject_cast<Navigator *>(navigator)->push(routes::about);
                return;
            }
            fireAndForget(
                showFormDialog(navigator, tr("About"), new AboutInfo(true),
                    {.titleText = [] { return tr("About"); }, .height = kAboutHeight, .width = kDialogWidth}),
                u"FunctionsList _about"_s);
        });
    });

    // Puts tiles side by side with equal size policies and remembers the row in _rows, where
    // refresh looks for rows with nothing left to show. The tiles must have been added before,
    // since the rows below take them from _tiles.
    const auto row = [this](const QList<QWidget *> &parts) {
        auto *flex = new FlexRow(parts);
        flex->layout()->setSpacing(8);
        for (QWidget *part : parts)
            part->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
        _rows.append(flex);
        return flex;
    };
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addWidget(_cashTitle);
    column->addWidget(row({_tiles[Tile::finishCashShift], _tiles[Tile::addTransaction]}));
    auto *onlineColumn = new QVBoxLayout(_onlineSlot);
    onlineColumn->setContentsMargins(0, 6, 0, 0);
    column->addWidget(_onlineSlot);
    column->addWidget(_sync);
    column->addWidget(_userTitle);
    column->addWidget(row({_tiles[Tile::finishUserShift], _tiles[Tile::signOut], _signOutSlot}));
    column->addWidget(_reservationTitle);
    column->addWidget(row({_tiles[Tile::reservation], _tiles[Tile::reservationAdd]}));
    column->addWidget(_otherTitle);
    column->addWidget(row({_tiles[Tile::openDrawer], _tiles[Tile::statsCouriers]}));
    column->addWidget(row({_tiles[Tile::history], _tiles[Tile::stats]}));
    column->addWidget(row({_tiles[Tile::settings], _tiles[Tile::about]}));
    column->addStretch();
    _signOutSlot->setFixedHeight(FunctionItem::kHeight);
    _signOutSlot->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));

    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scroll);
    // The list itself paints the white background; the viewport and the content are left unfilled
    // so that it shows through.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    _scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // The list's height follows its rows (see heightForWidth), but they lie
    // inside the scroll area: their changes are passed on as the list's own,
    // so that a dialog sized to the list follows them.
    content->installEventFilter(this);

    // Tiles follow the printers as they change while the menu is open.
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &FunctionsList::refresh);
    followLanguage(this, [this] { retranslate(); });
    refresh();
}

// Asks the layout inside the scroll area, because a scroll area's own size hint does not follow
// the full height of its rows. Without a content layout, -1 says that there is no preferred
// height.
int FunctionsList::heightForWidth(int width) const
{
    const QLayout *rows = _scroll->widget() ? _scroll->widget()->layout() : nullptr;
    if (!rows)
        return -1;
    return rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->totalSizeHint().height();
}

bool FunctionsList::eventFilter(QObject *watched, QEvent *event)
{
    // The request is posted, not handled here, and the base class lets the original go on, so the
    // content still lays itself out. The event queue takes ownership of the new event.
    if (watched == _scroll->widget() && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return QWidget::eventFilter(watched, event);
}

void FunctionsList::addTile(Tile tile, const QString &icon, std::function<void()> action)
{
    _tiles.insert(tile, new FunctionItem({.icon = icon, .action = std::move(action)}));
}

FunctionItem *FunctionsList::tile(Tile tile) const
{
    return _tiles.value(tile);
}

// A waiter goes before the session's user, so the menu follows the person at work and not the
// account that is signed in. With neither of them the role is the plain user.
Role FunctionsList::actingRole()
{
    if (const auto &waiter = SessionProvider::waiter())
        return waiter->roleId;
    if (const auto &session = SessionProvider::session())
        return session->roleId;
    return Role::user;
}

bool FunctionsList::isTillRole(Role role)
{
    // Tests for the roles left out, so every other role counts as a till role, including the plain
    // user that actingRole falls back to.
    return role != Role::kitchen && role != Role::reservation && role != Role::courier;
}

QList<PrinterSettings> FunctionsList::receiptPrinters() const
{
    return PrinterRouting::receiptPrinters(_providers.restaurant().printers());
}

void FunctionsList::refresh()
{
    const Role role = actingRole();
    const bool till = isTillRole(role);
    const bool printer = !receiptPrinters().isEmpty();
    const bool local = !_onlineMode;
    const std::optional<PosSession> &session = SessionProvider::session();
    const std::optional<PosUser> &waiter = SessionProvider::waiter();
    // Signing out is offered only to the account that owns the session. With session user 1 and
    // waiter 5 the tile is hidden; with waiter 1, or with no waiter, it is shown.
    const bool ownUser = !waiter || (session && waiter->id == session->id);
    const bool signOut = ownUser;

    // Every tile has its entry here. A kitchen user working locally under their own session sees
    // "Finish shift", "Sign out" and "About"; a manager without a receipt printer loses the drawer
    // and both reports.
    const QMap<Tile, bool> shown {
        {Tile::finishCashShift, local && till},
        {Tile::addTransaction, local && till},
        {Tile::finishUserShift, local},
        {Tile::signOut, signOut},
        {Tile::reservation, till},
        {Tile::reservationAdd, till},
        {Tile::openDrawer, printer && (role == Role::owner || role == Role::manager)},
        {Tile::statsCouriers, printer && local && till},
        {Tile::history, local && till},
        {Tile::stats, printer && local && till},
        {Tile::settings, till},
        {Tile::about, true},
    };
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        _tiles[it.key()]->setVisible(it.value());
    _signOutSlot->setVisible(!signOut && role != Role::kitchen && role != Role::reservation);
    _cashTitle->setVisible(local && till);
    _reservationTitle->setVisible(till);
    for (FlexRow *flex : std::as_const(_rows)) {
        const auto parts = flex->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        bool any = false;
        for (QWidget *part : parts)
            any = any || !part->isHidden();
        flex->setVisible(any);
    }

    // The online section is created the first time a till role needs it and then kept. For other
    // roles only its slot is hidden, so a later change of role finds it again.
    if (till && !_online) {
        _online = new FunctionsOnline(_providers);
        _onlineSlot->layout()->addWidget(_online);
    }
    _onlineSlot->setVisible(till);
    _sync->setVisible(FunctionsSync::showsFor(role == Role::courier, WideWatcher::isWide(this)));

    // The print actions take no taps while one of them runs.
    const QList<std::pair<Tile, Running>> prints {{Tile::openDrawer, Running::openDrawer},
        {Tile::statsCouriers, Running::statsCouriers}, {Tile::stats, Running::stats}};
    for (const auto &[tile, mark] : prints) {
        FunctionItem *item = _tiles[tile];
        // All three are disabled together, but only the one that was started shows the busy mark.
        // During a couriers report the statistics tile is disabled without a mark.
        item->setEnabled(_running == Running::none);
        item->setEndMark(_running == mark ? FunctionItem::EndMark::busy : FunctionItem::EndMark::none);
    }
}

// Sets the text of hidden tiles and titles too, so that they are right when refresh shows them
// later.
void FunctionsList::retranslate()
{
    _cashTitle->setText(tr("Cash shift"));
    _userTitle->setText(tr("User"));
    _reservationTitle->setText(tr("Reservation"));
    _otherTitle->setText(tr("Other"));
    _tiles[Tile::finishCashShift]->setLabel(tr("Finish cash shift"));
    _tiles[Tile::addTransaction]->setLabel(tr("Add transaction"));
    _tiles[Tile::finishUserShift]->setLabel(tr("Finish shift"));
    _tiles[Tile::signOut]->setLabel(tr("Sign out"));
    _tiles[Tile::reservation]->setLabel(tr("Reservation"));
    _tiles[Tile::reservationAdd]->setLabel(tr("Add new reservation"));
    _tiles[Tile::openDrawer]->setLabel(tr("Open cash drawer"));
    _tiles[Tile::statsCouriers]->setLabel(tr("Couriers report"));
    _tiles[Tile::history]->setLabel(tr("Order history"));
    _tiles[Tile::stats]->setLabel(tr("Print statistics"));
    _tiles[Tile::settings]->setLabel(tr("Settings"));
    _tiles[Tile::about]->setLabel(tr("About"));
}

// Whether the sync section is shown depends on the wide layout, which a new size can change.
void FunctionsList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

QList<FunctionsList::Tile> FunctionsList::shownTiles() const
{
    QList<Tile> shown;
    for (auto it = _tiles.cbegin(); it != _tiles.cend(); ++it) {
        // Uses isHidden for the same reason as refresh: the answer holds even before the menu is
        // on screen.
        if (!it.value()->isHidden())
            shown.append(it.key());
    }
    return shown;
}

QStringList FunctionsList::shownTitles() const
{
    QStringList titles;
    for (QLabel *title : {_cashTitle, _userTitle, _reservationTitle, _otherTitle}) {
        if (!title->isHidden())
            titles.append(title->text());
    }
    return titles;
}

// Changes the mark and redraws the print tiles in one step; setting _running alone would leave
// them enabled or busy as they were.
void FunctionsList::setRunning(Running running)
{
    _running = running;
    refresh();
}

// Takes the navigator and the width first, while the menu is surely still in its window, then
// closes the dialog, then runs the action. Without a navigator nothing happens and the dialog
// stays open. The action is owned by this call, but it must not use the menu.
void FunctionsList::leave(std::function<void(QWidget *navigator, bool wide)> action)
{
    Navigator *navigator = Navigator::of(this);
    const bool wide = WideWatcher::isWide(this);
    if (!navigator)
        return;
    if (wide)
        dismissFormDialog(this);
    // The menu may be going with its dialog; the action needs only the
    // navigator.
    action(navigator, wide);
}

// Opens the drawer of each receipt printer that has one, by queueing a task for each. Nothing is
// awaited here: the busy mark stays until the last task calls back.
void FunctionsList::openDrawer()
{
    if (_running != Running::none)
        return;
    QList<PrinterSettings> drawers;
    for (const PrinterSettings &printer : receiptPrinters()) {
        if (printer.openCashBox)
            drawers.append(printer);
    }
    // Has to come before the mark is set: without a task no callback would ever clear it.
    if (drawers.isEmpty())
        return;
    setRunning(Running::openDrawer);
    QPointer<FunctionsList> self(this);
    for (qsizetype i = 0; i < drawers.size(); ++i) {
        PrintTaskCallback done;
        // Only the last task carries the callback. With three drawers, tasks 0 and 1 have an empty
        // one and task 2 frees the tiles.
        if (i == drawers.size() - 1) {
            // The print may end after the menu has been closed, so the callback holds a guarded
            // pointer and does nothing once the menu is gone.
            done = [self] {
                if (self)
                    self->setRunning(Running::none);
            };
        }
        // The task has no order, hence the empty first argument. A printer without an id is passed
        // on as number 0.
        _providers.sync().addOrderToPrint(std::make_shared<PrintTask>(QString(), PrintTaskType::cashDrawer,
            PrintTaskOptions {.callback = done, .printerNum = drawers.at(i).id.value_or(0)}));
    }
}

QCoro::Task<> FunctionsList::stats()
{
    return printReport(Running::stats, u"FunctionsList _stats"_s);
}

QCoro::Task<> FunctionsList::statsCouriers()
{
    return printReport(Running::statsCouriers, u"FunctionsList _statsCouriers"_s);
}

// Loads one report for the open cash shift and queues it for each receipt printer. The text for
// error reports is taken by value, because it is used after suspensions. Each way out has to clear
// the mark, either directly or through the callback of the last task.
QCoro::Task<> FunctionsList::printReport(Running mark, QString where)
{
    // This test and the setting of the mark run before the first suspension, so a second tap
    // cannot slip in between them.
    if (_running != Running::none)
        co_return;
    setRunning(mark);
    QPointer<FunctionsList> self(this);
    // The menu can be destroyed during an await. What is needed later is therefore taken now: the
    // provider tree by reference, the printers as a list of their own, and the menu as a guarded
    // pointer.
    ProviderTree &providers = _providers;
    const QList<PrinterSettings> printers = receiptPrinters();
    std::vector<std::shared_ptr<PrintTaskReport>> tasks;
    std::exception_ptr failure;
    try {
        const std::optional<PosCashShift> shift = co_await providers.restaurant().shifts().getOpenCashShift();
        // Without an open shift no task is made, and the empty list is dealt with below.
        if (shift) {
            ReportStore &reports = providers.restaurant().reports();
            if (mark == Running::statsCouriers) {
                const std::optional<CouriersReport> report = co_await reports.getCouriersReport(*shift);
                for (const PrinterSettings &printer : printers) {
                    if (report)
                        tasks.push_back(std::make_shared<PrintTaskReport>(*report, printer.id.value_or(0)));
                }
            } else {
                const std::optional<CashShiftReport> report = co_await reports.getCashShiftReport(*shift);
                for (const PrinterSettings &printer : printers) {
                    // The store may return no report, in which case no printer gets a task.
                    // Otherwise two printers give two tasks with the same report and different
                    // printer numbers.
                    if (report)
                        tasks.push_back(std::make_shared<PrintTaskReport>(*report, printer.id.value_or(0)));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = reportStepFailure(where, failure);
        // The failure is reported even when the menu is gone; only the message on screen and the
        // mark need it.
        if (self) {
            SnackBar::open(self, text);
            self->setRunning(Running::none);
        }
        co_return;
    }
    // No open shift, no report or no printer: no task will call back, so the mark is cleared here.
    if (tasks.empty()) {
        if (self)
            self->setRunning(Running::none);
        co_return;
    }
    // Set before any task is queued, so that the last one cannot be taken up without its callback.
    // With two printers the tiles are freed by the second task.
    tasks.back()->callback = [self] {
        if (self)
            self->setRunning(Running::none);
    };
    // The tasks are queued even if the menu has been closed in the meantime, so a report that was
    // asked for still goes to the printers.
    for (const auto &task : tasks)
        providers.sync().addOrderToPrint(task);
}

} // namespace quelby
