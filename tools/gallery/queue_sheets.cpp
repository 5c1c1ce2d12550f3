/*
 * Draws the wait list, its dialogs and the messages told after a lost answer, on a list put
 * straight into the polling object. The page builders take the tree and clock from world(), and a
 * sheet's second function then opens something over the finished page. A fixed clock is shared by
 * the context, the tree and the add page, so times come out the same in each run. The callbacks
 * given to the dialogs are empty, so confirming one changes nothing.
 */
#include "gallery.h"
#include "helpers/clock.h"
#include "models/api/users_queue.h"
#include "providers/provider_tree.h"
#include "screens/network_failure.h"
#include "screens/queue/queue_api_screen.h"
#include "screens/queue/queue_dialogs.h"
#include "screens/queue/queue_form.h"
#include "screens/queue/queue_list_item.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Stands still at 13:04:05 on 1 May 2024, a little after the start times of the entries below. An
// entry from 12:51:00 is thus 13 minutes and 5 seconds old in each picture.
class QueueClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5)); }
};

// The start is text in the form yyyy-MM-dd HH:mm:ss and is stored unchecked. Keep it before the
// time of QueueClock, or the entry would begin in the future.
UsersQueue entry(qint64 id, const QString &name, qint64 guests, UsersQueueStatus status, const QString &start,
    const QString &comment = {})
{
    UsersQueue e;
    e.id = id;
    e.name = name;
    e.guestCount = guests;
    e.status = status;
    e.startDate = start;
    e.comment = comment;
    return e;
}

// A provider tree whose wait list holds one entry of each kind of status;
// nothing is asked of any server.
struct QueueWorld
{
    // Declared ahead of context, which is handed this clock: members are destroyed in reverse
    // order, so the clock outlives it. The tree gets its address as well.
    QueueClock clock;
    AppContext context;
    ProviderTree *tree;

    QueueWorld()
    {
        context.setClock(clock);
        ProviderTree::Options options;
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        // The parent is sheetScope(), not this struct, which has no destructor to delete the tree.
        tree = new ProviderTree(options, sheetScope());
        // The lists are set directly, with no database rows behind them. The two new entries
        // differ in having a comment or none, which shows both kinds of row; the second list stays
        // empty.
        tree->sync().polling()->setListsForTest(
            {entry(31, u"Ane Etxeberria"_s, 4, UsersQueueStatus::isNew, u"2024-05-01 12:51:00"_s,
                 u"Terrace if possible"_s),
                entry(32, u"Jon"_s, 2, UsersQueueStatus::isNew, u"2024-05-01 13:00:00"_s),
                entry(33, u"Giulia Romano"_s, 6, UsersQueueStatus::invitation, u"2024-05-01 12:20:00"_s),
                entry(34, u"Marta"_s, 3, UsersQueueStatus::notification, u"2024-05-01 12:40:00"_s),
                entry(35, u"Pablo"_s, 2, UsersQueueStatus::cancelWaiter, u"2024-05-01 11:58:00"_s),
                entry(36, u"Lucia"_s, 5, UsersQueueStatus::seated, u"2024-05-01 11:30:00"_s)},
            {});
    }
};

QueueWorld &world()
{
    return perSheet<QueueWorld>();
}

// Returns a reference into the world of the sheet being drawn, so it must not be kept for a later
// sheet.
AppContext &context()
{
    return world().context;
}

} // namespace

QList<Sheet> queueSheets()
{
    // Captures nothing and calls world() when it runs, so several sheets can share it and each
    // gets a page on its own data.
    const auto list = [] { return new QueueApiScreen(context(), *world().tree); };
    return {
        {u"queue_list"_s, list, {}},
        {u"queue_form_dialog"_s, list,
            [](Navigator *n) {
                // Opens the form through the screen's own method instead of building the dialog
                // here. If the current page is another one, the sheet shows it without a dialog.
                if (auto *screen = qobject_cast<QueueApiScreen *>(n->currentPage()))
                    screen->addQueue();
            }},
        {u"queue_add_page"_s, [] { return new QueueAddScreen(*world().tree, world().clock); }, {}},
        {u"queue_invitation"_s, list,
            [](Navigator *n) {
                // The title is passed twice, as text for now and as a function that can translate
                // it again.
                showFormDialog(n, QueueInvitation::tr("Invitation"),
                    new QueueInvitation(world().tree->restaurant(), [](const QString &) {}),
                    {.titleText = [] { return QueueInvitation::tr("Invitation"); }, .height = 300});
            }},
        {u"queue_cancel"_s, list,
            [](Navigator *n) {
                showFormDialog(n, QueueCancel::tr("Cancel"), new QueueCancel([](const QString &) {}),
                    {.titleText = [] { return QueueCancel::tr("Cancel"); }, .height = 400});
            }},
        // What the staff are told after a post whose answer was lost: a
        // row's action, and a new entry by what the list read again shows.
        alsoSmall({u"queue_read_again_message"_s, list,
            [](Navigator *n) {
                // The message is opened directly, with a function that supplies its text, so no
                // post has to fail first.
                NetworkFailure::tellMayHaveHappened(n->currentPage(), &NetworkFailure::listReadAgainText);
            },
            {}, {.message = true}}),
        alsoSmall({u"queue_form_listed_message"_s, list,
            [](Navigator *n) {
                NetworkFailure::tellMayHaveHappened(n->currentPage(), &QueueForm::listedText);
            },
            {}, {.message = true}}),
        alsoSmall({u"queue_form_not_listed_message"_s,
            [] { return new QueueAddScreen(*world().tree, world().clock); },
            [](Navigator *n) {
                // Shown over the add page and not over the list, since in this case the new entry
                // was not found there.
                NetworkFailure::tellMayHaveHappened(n->currentPage(), &QueueForm::notListedText);
            },
            {}, {.message = true}}),
        alsoSmall({u"queue_form_unread_message"_s, list,
            [](Navigator *n) {
                NetworkFailure::tellMayHaveHappened(n->currentPage(), &QueueForm::unreadText);
            },
            {}, {.message = true}}),
    };
}

} // namespace quelby::gallery
