// The sign-in steps that pick the user and take the PIN, and the approval
// form, on a terminal of their own: a temporary database with a signed-in
// owner and some staff. The terminal is offline (name look-ups find nothing
// and the server address is a closed port on 127.0.0.1), so no sheet
// reaches a server.
#include "db/db.h"
#include "gallery.h"
#include "network/network.h"
#include "network/server_url.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/login/sync_process.h"
#include "screens/login/user_form.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pass_form.h"
#include "screens/pin/pass_gate.h"
#include "screens/pin/pin_check_form.h"
#include "screens/pin/pin_form.h"
#include "screens/pin/pin_set_form.h"
#include "screens/start_frame.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include "screens/login/user_dropdown.h"
#include "widget/dropdown_box.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The staff rows, the saved session and so the signed-in owner share this id. A user added under
// another id would not belong to the restaurant that is signed in.
const QString kRestaurant = u"gallery-restaurant"_s;
const QString kOwner = u"gallery-owner"_s;

// Builds the user in memory; the caller has to insert the row. The restaurant list holds just
// kRestaurant.
PosUser staff(const QString &id, const QString &name, Role role, const QString &pin)
{
    PosUser user(id, name, role, 1);
    user.pin = pin;
    user.restaurantIds = {kRestaurant};
    user.syncDate = 1;
    return user;
}

// The terminal a sheet runs on, made for each sheet.
class Terminal : public QObject
{
public:
    // Everything here runs to its end before the constructor returns, so a sheet can build its
    // widgets on a filled database at once. The resolver goes in before the tree exists, because
    // the tree could otherwise start with real name look-ups. The resolver is static and the
    // destructor does not put the earlier one back.
    Terminal()
    {
        Network::setHostResolver(
            [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return QList<QHostAddress> {}; });
        ProviderTree::Options options;
        // One hour in milliseconds, far longer than a sheet takes, so the sync timer does not fire
        // while a picture is made. The stored session is not loaded either, as one is saved by
        // hand below.
        options.syncIntervalMs = 3'600'000;
        options.loadSession = false;
        tree = new ProviderTree(options, this);

        // waitFor blocks on each insert in turn, so the four users are in the table before the
        // session names one of them. The ids w-1 and m-1 are used again by the sheets below.
        for (const PosUser &user : {staff(kOwner, u"Olga Owner"_s, Role::owner, u"1111"_s),
                 staff(u"w-1"_s, u"Walter Waiter"_s, Role::waiter, u"2222"_s),
                 staff(u"w-2"_s, u"Pablo Waiter"_s, Role::waiter, u"3333"_s),
                 staff(u"m-1"_s, u"Maria Manager"_s, Role::manager, u"4444"_s)})
            QCoro::waitFor(DB::insert(u"pos_user"_s, user.toJsonDB()));
        // The id, name, role and PIN repeat the owner's row from the loop above; change both
        // together. The expiry lies 86400 seconds, one day, after the present moment, so the
        // session is valid on whatever day the sheets are made.
        PosSession session;
        session.id = kOwner;
        session.name = u"Olga Owner"_s;
        session.roleId = Role::owner;
        session.token = u"gallery"_s;
        session.expires = QDateTime::currentSecsSinceEpoch() + 86400;
        session.restaurantId = kRestaurant;
        session.deviceId = u"gallery-device"_s;
        session.pin = u"1111"_s;
        // saveSession has to finish first: the next line reads the session back through the static
        // SessionProvider::session() and hands it to the restaurant provider.
        QCoro::waitFor(tree->session().saveSession(session));
        tree->restaurant().setSession(SessionProvider::session());
    }

    ~Terminal() override
    {
        // The tree is a child of this object, so without this line ~QObject would delete it, after
        // the database was closed and after context was destroyed. Deleting it here keeps both
        // alive until the tree is gone.
        delete tree;
        DB::close();
    }

    AppContext context;
    ProviderTree *tree = nullptr;
};

// The page builders and the steps run over a page both come here for their Terminal. backdrop does
// not, so for the two pass_form sheets the first call is made by the step that opens the form.
Terminal &terminal()
{
    return perSheet<Terminal>();
}

// The parts go into the column in list order, and the page is returned without a parent for the
// caller to take over.
StartFrame *signInPage(const QList<QWidget *> &parts)
{
    auto *page = new StartFrame;
    for (QWidget *part : parts)
        page->column()->addWidget(part);
    return page;
}

// The callback for a finished sync is empty, so the page stays where it is whatever the attempt
// brings.
QWidget *syncErrorPage()
{
    Terminal &t = terminal();
    // Each sheet starts its own attempt, which fails offline.
    t.tree->sync().setFirstSync(false);
    return signInPage({new SyncProcess(t.context, *t.tree, [] {})});
}

// An empty id gives the user form alone. With an id such as w-1 the same form is built for that
// user and the PIN check is added after it. The callbacks are empty, so a choice leads nowhere.
QWidget *userChoicePage(const QString &userId)
{
    Terminal &t = terminal();
    QList<QWidget *> parts {new UserForm(t.context, *t.tree, userId, [](const QString &, bool) {})};
    if (!userId.isEmpty())
        parts.append(new PinCheckForm(t.context, *t.tree, userId, [] {}));
    return signInPage(parts);
}

// Digits are entered by clicking the pad's own keys: "1234" clicks 1, 2, 3 and 4 and takes the
// form to its next step, while an empty string leaves it at the first. The key is used without a
// null check, so typed may hold just characters that the pad has.
QWidget *pinSetPage(const QString &typed)
{
    Terminal &t = terminal();
    auto *form = new PinSetForm(t.context, *t.tree, [] {});
    for (const QChar digit : typed)
        form->pad()->numPad()->key(QString(digit))->click();
    return signInPage({form});
}

QWidget *backdrop()
{
    return column(u"The page under the dialog"_s,
        {Theme::label(u"A waiter's action waits for approval."_s, 16, Theme::text)});
}

} // namespace

// The builders run later, when a sheet is drawn; listing the sheets creates no terminal. Those
// that take an argument are wrapped in lambdas to fit the same signature.
QList<Sheet> pinSheets()
{
    return {
        {u"sign_in_sync_error"_s, syncErrorPage, {}},
        {u"sign_in_user_choice"_s, [] { return userChoicePage({}); }, {}},
        alsoSmall({u"sign_in_pin_check"_s, [] { return userChoicePage(u"w-1"_s); }, {}}),
        {u"sign_in_pin_set"_s, [] { return pinSetPage({}); }, {}},
        {u"sign_in_pin_set_confirm"_s, [] { return pinSetPage(u"1234"_s); }, {}},
        {u"pass_form"_s, backdrop,
            [](Navigator *n) {
                Terminal &t = terminal();
                PassGate::ask(n, t.context, *t.tree, [] {});
            }},
        {u"pass_form_pad"_s, backdrop,
            [](Navigator *n) {
                Terminal &t = terminal();
                PassGate::ask(n, t.context, *t.tree, [] {});
                // The manager picks themself; the pad follows.
                auto *form = n->findChild<PassForm *>();
                // The form fills its list asynchronously, so events are processed in slices of up
                // to 50 ms until it has loaded or ten seconds have passed. After a timeout the
                // code goes on with the entries there are; if m-1 is not among them, nothing is
                // picked.
                QDeadlineTimer deadline(10000);
                while (form && form->loading() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                if (!form)
                    return;
                const QList<DropdownEntry> &entries = form->dropdown()->box()->entries();
                for (int i = 0; i < entries.size(); ++i) {
                    if (entries.at(i).value.toString() == u"m-1"_s) {
                        // Setting the id is followed by activated, emitted by hand with the
                        // entry's index, so that the listeners of that signal run as they do after
                        // a pick.
                        form->dropdown()->setUserId(u"m-1"_s);
                        emit form->dropdown()->box()->activated(i);
                    }
                }
            }},
    };
}

} // namespace quelby::gallery
