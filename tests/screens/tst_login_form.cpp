/*
 * Drives the sign-in form with simulated typing and clicks against a local test server, then
 * checks what it sends, stores and reports. Before each test function or data row, init() builds a
 * fresh database, server hosts, platform, clock and provider tree and pushes the form into a
 * navigator window; cleanup() takes them down with users going before what they use. The form's
 * two callbacks append to lists, which hold the signed-in account and the language switched to,
 * while SessionProvider shows the session in memory and in storage. Sign-ins run asynchronously,
 * so the helpers wait for operationFinished before a test judges the result.
 */
#include "db/db.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/helpers/uuid_gen.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/login/login_form.h"
#include "standin_hosts.h"
#include "test_db_env.h"
#include "widget/big_button.h"
#include "widget/dropdown_box.h"
#include "widget/lang_dropdown.h"
#include "widget/login_input.h"
#include "widget/restore_button.h"
#include "widget/route_names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

// The two paths serve both to look up recorded requests and to attach faults. A path that differed
// from the one requested would let the "no request was made" check pass without proving anything.
const QString kAuthenticate = u"/auth/authenticate"_s;
const QString kRestaurants = u"/api/restaurants"_s;
const QString kCasa = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s; // language_app "es"
const QString kTrattoria = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a02"_s; // language_app "it"
const QString kOwner = u"a1000000-0000-4000-8000-000000000001"_s; // both restaurants
const QString kWaiterId = u"a1000000-0000-4000-8000-000000000002"_s; // Casa Quelby only

// The fixture restaurant record as the server lists it.
QJsonObject restaurantRecord(const QString &id)
{
    const QJsonArray all
        = standin::StandinServer::fixture(u"restaurants.json"_s).value(u"restaurants"_s).toArray();
    for (const QJsonValue &value : all) {
        if (value.toObject().value(u"id"_s).toString() == id)
            return value.toObject();
    }
    // An unknown id gives an empty object, not a failure, so a caller that edits the result would
    // go on with a record holding nothing but its own edits.
    return {};
}

} // namespace

class TestLoginForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDbEnv> _env;
    std::unique_ptr<test::StandinHosts> _hosts;
    std::unique_ptr<test::FakePlatform> _platform;
    std::unique_ptr<test::FakeClock> _clock;
    std::unique_ptr<ProviderTree> _tree;
    std::unique_ptr<test::NavigatorFixture> _window;
    // The window's page owns the form. The guarded pointer turns null when the form is deleted, so
    // a test can ask whether it still exists.
    QPointer<LoginForm> _form;
    QStringList _logins; // user ids handed to onLogin
    QStringList _locales; // languages the form switched to

    // Builds the page for one test. The callbacks just record their argument: the form's request
    // to switch language changes no text until a test itself calls AppLocalizations::setCurrent().
    void showForm()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        _form = new LoginForm(
            _platform->context, *_tree, [this](const QString &id) { _logins.append(id); },
            [this](const QString &code) { _locales.append(code); });
        // The hint test depends on this width: it computes the room for the text from an input
        // exactly 280 pixels wide.
        _form->setFixedWidth(280);
        layout->addWidget(_form, 0, Qt::AlignHCenter);
        layout->addStretch();
        // The form's page lands on top of the page the navigator already holds, which is why
        // opening one more page later gives a count of 3.
        _window->get()->pushPage(page);
    }

    // keyClicks() adds to what a field already holds, so both fields must be empty on entry.
    // Reading the values back through the form shows that the typing reached its state and not
    // just the widgets.
    void fill(const QString &email, const QString &password)
    {
        QTest::keyClicks(_form->emailInput(), email);
        QTest::keyClicks(_form->passwordInput(), password);
        QCOMPARE(_form->email(), email);
        QCOMPARE(_form->password(), password);
    }

    // Presses the form's big button and waits until its operation ends.
    bool press()
    {
        // The spy has to exist before the click. With wrong fields the operation can end inside
        // the click itself, and a later spy would miss the signal and wait the full ten seconds
        // for another.
        QSignalSpy finished(_form.data(), &LoginForm::operationFinished);
        QTest::mouseClick(_form->actionButton(), Qt::LeftButton);
        // A signal already caught counts as success; otherwise the event loop runs until the
        // signal comes or 10000 ms pass, which gives false.
        return !finished.isEmpty() || finished.wait(10000);
    }

    // A failed check in here returns from this helper alone. The calling test function carries on,
    // so its own checks run as well and may report follow-up failures.
    void signIn(const QString &email, const QString &password)
    {
        fill(email, password);
        QVERIFY(press());
    }

    // The session as the next start of the program finds it.
    std::optional<PosSession> storedSession()
    {
        // Dropping the session in memory and reading with a new provider proves that the values
        // come from storage. Call it after the checks on SessionProvider::session(), because it
        // disturbs that static state.
        SessionProvider::forgetCurrent();
        SessionProvider reader;
        return test::runTask(reader.loadSession());
    }

private slots:
    // The order matters: the database opens inside the environment's directories, the platform
    // takes its paths from the environment, the tree takes the clock, and the form takes both
    // platform and tree.
    void init()
    {
        _env = std::make_unique<test::TestDbEnv>();
        // Opened first, as at start-up: the device identifier file lives
        // beside the database.
        test::runTask(DB::init());
        _hosts = std::make_unique<test::StandinHosts>();
        // Requests carry the token of the session the form stores.
        SessionProvider::installTokenSource();
        _platform = std::make_unique<test::FakePlatform>(_env->documentsPath(), _env->supportPath());
        _clock = std::make_unique<test::FakeClock>(QDateTime::currentDateTime());
        // The tree keeps to the test's clock, so moving that clock can expire a session. With
        // loadSession off, a test decides for itself what is stored before the sign-in.
        _tree = std::make_unique<ProviderTree>(
            ProviderTree::Options {.clock = _clock.get(), .loadSession = false});
        _window = std::make_unique<test::NavigatorFixture>();
        _logins.clear();
        _locales.clear();
        showForm();
    }

    // The window goes first because its form holds references to the tree and the platform
    // context. Settling then lets pending deletions and events finish while both still exist. The
    // clock outlives the tree that was given its address.
    void cleanup()
    {
        _window.reset();
        test::settle();
        _tree.reset();
        SessionProvider::forgetCurrent();
        _platform.reset();
        _hosts.reset();
        _env.reset();
        // The current language is shared by the whole process, so a test that switched to Italian
        // or Spanish would otherwise change the English texts the next test compares.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
    }

    void wrongFieldsAreMarkedWithoutARequest_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailWrong");
        QTest::addColumn<bool>("passwordWrong");
        // A well-formed address with a five-character password marks the password alone, which
        // shows that the two fields are judged separately.
        QTest::newRow("password of 5") << u"waiter@quelby.test"_s << u"12345"_s << false << true;
        QTest::newRow("empty e-mail") << QString() << u"waiter-secret"_s << true << false;
        QTest::newRow("e-mail without domain") << u"waiter@"_s << u"waiter-secret"_s << true << false;
        QTest::newRow("both empty") << QString() << QString() << true << true;
    }
    void wrongFieldsAreMarkedWithoutARequest()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailWrong);
        QFETCH(bool, passwordWrong);
        // press() succeeds here too: the form signals the end of its operation even when the input
        // is refused before any request.
        signIn(email, password);
        QCOMPARE(_form->emailInput()->hasError(), emailWrong);
        QCOMPARE(_form->passwordInput()->hasError(), passwordWrong);
        // The server's record is the proof that the check happened locally, since marks on the
        // fields could also follow a refused request.
        QVERIFY(_hosts->balancer().requests(kAuthenticate).isEmpty());
        QVERIFY(!_form->busy());
        QVERIFY(!test::MessageDialogProbe::isShown());

        // Corrected, the marks go and the request is made.
        _form->emailInput()->clear();
        // Without clearing, the new text would be added to the old, for example
        // "12345waiter-secret" in the first row.
        _form->passwordInput()->clear();
        signIn(u"waiter@quelby.test"_s, u"waiter-secret"_s);
        QVERIFY(_form.isNull() || _form->errors().isEmpty());
        // The count covers both presses. One request in total means the refused press sent none
        // and the corrected press sent exactly one.
        QCOMPARE(_hosts->balancer().requests(kAuthenticate).size(), 1);
    }

    void oneRestaurantIsChosenByItself()
    {
        // The identifier is put in its file beforehand so that the stored session can be checked
        // against a known value at the end.
        SessionProvider::saveDeviceID(u"file-device"_s);
        signIn(u"waiter@quelby.test"_s, u"waiter-secret"_s);
        QCOMPARE(_logins, QStringList {kWaiterId});
        QVERIFY(!_form->choosing());
        QVERIFY(!_form->restaurantChooser());
        // The language comes from the restaurant, not from the account: the single restaurant,
        // Casa Quelby, has "es" as its application language.
        QCOMPARE(_locales, QStringList {u"es"_s});

        // value(0) gives a default request when the list is empty, so a missing request fails the
        // comparison below instead of reading past the end.
        const auto request = _hosts->balancer().requests(kAuthenticate).value(0);
        // Comparing whole JSON objects ignores the order of the keys but fails on an additional
        // one, so the body must hold the e-mail and password and nothing else.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
            (QJsonObject {{u"email"_s, u"waiter@quelby.test"_s}, {u"password"_s, u"waiter-secret"_s}}));
        QVERIFY(!request.hasHeader("Authorization"));
        // The restaurants are asked for with the token the sign-in gave.
        const auto listing = _hosts->balancer().requests(kRestaurants);
        QCOMPARE(listing.size(), 1);
        QCOMPARE(
            listing.first().header("Authorization"), "Bearer " + SessionProvider::session()->token.toUtf8());

        // Read last, after the token comparison above has used the session in memory.
        const std::optional<PosSession> stored = storedSession();
        QVERIFY(stored);
        QCOMPARE(stored->id, kWaiterId);
        QCOMPARE(stored->restaurantId, kCasa);
        QCOMPARE(stored->deviceId, u"file-device"_s);
    }

    void noRestaurantIsRefused()
    {
        // The credentials are accepted, but the account lists no restaurant, so the sign-in stops
        // after authentication and before onLogin.
        signIn(u"nobody@quelby.test"_s, u"nobody-secret"_s);
        QVERIFY(test::MessageDialogProbe::isShown());
        QVERIFY(test::MessageDialogProbe::texts().contains(u"You don't have access to any restaurants"_s));
        QCOMPARE(test::MessageDialogProbe::buttons(), QStringList {u"OK"_s});
        QVERIFY(_logins.isEmpty());
        QVERIFY(!_form->busy());
        QVERIFY(!_form->choosing());
        // The signed-in session stays stored, bound to no restaurant.
        const std::optional<PosSession> stored = storedSession();
        QVERIFY(stored);
        QCOMPARE(stored->email, u"nobody@quelby.test"_s);
        QVERIFY(stored->restaurantId.isEmpty());
        QVERIFY(test::MessageDialogProbe::press(u"OK"_s));
        // The refusal concerns the account and not what was typed, so acknowledging it leaves both
        // fields unmarked, unlike a wrong password.
        QVERIFY(_form->errors().isEmpty());
    }

    // With two restaurants the sign-in takes two presses of the same button: the first
    // authenticates and shows the chooser, the second binds the session to the choice and reports
    // the login.
    void severalShowTheChooser()
    {
        signIn(u"owner@quelby.test"_s, u"owner-secret"_s);
        QVERIFY(_form->choosing());
        QVERIFY(_logins.isEmpty());
        QVERIFY(_locales.isEmpty());
        SelectRestaurantDropdown *chooser = _form->restaurantChooser();
        QVERIFY(chooser);
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->box()->count(), 2);
        QCOMPARE(chooser->box()->itemText(0), u"Casa Quelby"_s);
        QCOMPARE(chooser->box()->itemText(1), u"Trattoria Quelby"_s);
        // The first entry counts as chosen from the start, so "Continue" works without touching
        // the chooser.
        QCOMPARE(chooser->value().toString(), kCasa);
        QCOMPARE(_form->chosenRestaurantId().value_or(QString()), kCasa);
        // The credentials are locked during the choice, because the session already belongs to the
        // account that was typed.
        QVERIFY(!_form->emailInput()->isEnabled());
        QVERIFY(!_form->passwordInput()->isEnabled());
        QVERIFY(!_form->restoreLink()->isVisible());
        QCOMPARE(_form->actionButton()->text(), u"Continue"_s);
        // Until the choice the session is bound to no restaurant.
        QVERIFY(SessionProvider::session()->restaurantId.isEmpty());

        // Emitting the signal by hand plays the part of a user picking the second entry; the form
        // takes its choice from it.
        emit chooser->box()->activated(1);
        QCOMPARE(_form->chosenRestaurantId().value_or(QString()), kTrattoria);
        QVERIFY(press());
        QCOMPARE(_logins, QStringList {kOwner});
        // The list holds "it" alone: showing the chooser with Casa Quelby preselected did not
        // switch to "es" in between.
        QCOMPARE(_locales, QStringList {u"it"_s});
        QCOMPARE(SessionProvider::session()->restaurantId, kTrattoria);
        QCOMPARE(storedSession()->restaurantId, kTrattoria);
    }

    // The identifier is taken from the first source that has one: the stored session, then the
    // file, then a newly generated one. In the first row both exist, and "kept-device" beats
    // "file-device".
    void deviceId_data()
    {
        QTest::addColumn<QString>("storedDevice"); // of a session stored earlier; empty: none
        QTest::addColumn<QString>("fileDevice"); // in the identifier file; empty: no file
        QTest::addColumn<QString>("expected"); // empty: a new one
        QTest::newRow("a stored session's id is kept")
            << u"kept-device"_s << u"file-device"_s << u"kept-device"_s;
        QTest::newRow("else the file's") << QString() << u"file-device"_s << u"file-device"_s;
        QTest::newRow("else a new one") << QString() << QString() << QString();
    }
    void deviceId()
    {
        QFETCH(QString, storedDevice);
        QFETCH(QString, fileDevice);
        QFETCH(QString, expected);
        if (!storedDevice.isEmpty()) {
            PosSession earlier = test::sessionFor(kCasa);
            earlier.deviceId = storedDevice;
            // The earlier session must be saved before the sign-in, because the sign-in replaces
            // it and carries over its device id.
            test::runTask(_tree->session().saveSession(earlier));
        }
        if (!fileDevice.isEmpty())
            SessionProvider::saveDeviceID(fileDevice);

        signIn(u"waiter@quelby.test"_s, u"waiter-secret"_s);
        QCOMPARE(_logins, QStringList {kWaiterId});
        const QString device = SessionProvider::session()->deviceId;
        // A new identifier can't be known in advance, so this row checks its form instead of its
        // value.
        if (expected.isEmpty()) {
            QVERIFY(isUsableUuid(device));
            QVERIFY(device != fileDevice);
        } else {
            QCOMPARE(device, expected);
        }
        // The identifier file holds the id the session carries.
        QCOMPARE(SessionProvider::getDeviceID(), device);
    }

    // Checks that one sign-in at a time runs, both through the button and through a direct call of
    // signIn().
    void aSecondTapWhileSigningInDoesNothing()
    {
        // The half-second delay keeps the first request open while the second attempts are made.
        // It applies to one request.
        standin::Fault slow = standin::Fault::delay(500);
        slow.times = 1;
        _hosts->balancer().setFault(kAuthenticate, slow);
        fill(u"waiter@quelby.test"_s, u"waiter-secret"_s);
        // press() is no use here, since it returns after the operation has ended, when a second
        // tap would be an ordinary new sign-in.
        QSignalSpy finished(_form.data(), &LoginForm::operationFinished);
        QTest::mouseClick(_form->actionButton(), Qt::LeftButton);
        QVERIFY(_form->busy());
        QVERIFY(!_form->actionButton()->isEnabled());
        // The direct call goes around the disabled button, so the form's own busy check must stop
        // it. The click after it tests the button.
        _form->signIn();
        QTest::mouseClick(_form->actionButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        QCOMPARE(_hosts->balancer().requests(kAuthenticate).size(), 1);
        QCOMPARE(_logins, QStringList {kWaiterId});
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status"); // a fault of the sign-in; 0: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("marked");
        // With status 0 the server answers by its own account data. The wrong password and the
        // unknown account give the same message, so the form doesn't reveal which of the two was
        // at fault.
        QTest::newRow("wrong password")
            << u"waiter@quelby.test"_s << u"not-the-secret"_s << 0 << u"Wrong e-mail or password"_s << true;
        QTest::newRow("unknown account")
            << u"stranger@quelby.test"_s << u"whatever"_s << 0 << u"Wrong e-mail or password"_s << true;
        QTest::newRow("blocked") << u"blocked@quelby.test"_s << u"blocked-secret"_s << 0
                                 << u"The user is blocked, access denied"_s << false;
        // The credentials in this row are right, so the failure comes entirely from the 500
        // answer.
        QTest::newRow("server trouble")
            << u"waiter@quelby.test"_s << u"waiter-secret"_s << 500
            << u"Sorry, we have a technical problems right now. Please come back a bit later."_s << false;
    }
    void refusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, marked);
        if (status)
            _hosts->balancer().setFault(kAuthenticate, standin::Fault::answer(status, "down"));
        signIn(email, password);
        QVERIFY(test::MessageDialogProbe::texts().contains(message));
        QCOMPARE(test::MessageDialogProbe::buttons(), QStringList {u"OK"_s});
        // The operation ends while the message is still open, so the form is already free before
        // OK is pressed.
        QVERIFY(!_form->busy());
        QVERIFY(_logins.isEmpty());
        // The fields are marked once the message is acknowledged.
        QVERIFY(_form->errors().isEmpty());
        QVERIFY(test::MessageDialogProbe::press(u"OK"_s));
        // Either both fields are marked or neither is, because the refusal doesn't say which one
        // was wrong.
        QCOMPARE(_form->emailInput()->hasError(), marked);
        QCOMPARE(_form->passwordInput()->hasError(), marked);
        // Nothing was stored.
        QVERIFY(!storedSession());
    }

    // The session from the first press expires while the chooser is open. Pressing "Continue" must
    // then return to an empty sign-in form instead of binding a restaurant to a dead session.
    void anExpiredSessionDuringTheChoiceClearsTheForm()
    {
        signIn(u"owner@quelby.test"_s, u"owner-secret"_s);
        // Picking the second restaurant makes the last checks meaningful: if the choice survived
        // the reset, Trattoria would still be chosen where Casa is expected.
        emit _form->restaurantChooser()->box()->activated(1);
        // Three days, or 259200 seconds, pass on the test's clock at once; no real time is spent.
        _clock->advanceSecs(3 * 24 * 60 * 60);
        QVERIFY(press());
        QVERIFY(_logins.isEmpty());
        QVERIFY(!_form->choosing());
        QVERIFY(!_form->restaurantChooser());
        QVERIFY(_form->email().isEmpty());
        QVERIFY(_form->emailInput()->text().isEmpty());
        QVERIFY(_form->passwordInput()->text().isEmpty());
        QVERIFY(_form->emailInput()->isEnabled());
        QCOMPARE(_form->actionButton()->text(), u"Sign in"_s);

        // Signed in again, the first restaurant is the chosen one again.
        _clock->set(QDateTime::currentDateTime());
        signIn(u"owner@quelby.test"_s, u"owner-secret"_s);
        QVERIFY(_form->choosing());
        QCOMPARE(_form->chosenRestaurantId().value_or(QString()), kCasa);
        QCOMPARE(_form->restaurantChooser()->value().toString(), kCasa);
    }

    void anEmptyApplicationLanguageKeepsTheCurrentOne()
    {
        QJsonObject casa = restaurantRecord(kCasa);
        casa[u"language_app"_s] = QString();
        // The real record goes back with a single field changed, so the blank language is the one
        // difference from an ordinary listing.
        _hosts->balancer().setFault(kRestaurants,
            standin::Fault::jsonAnswer(
                QJsonObject {{u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray {casa}}}));
        signIn(u"waiter@quelby.test"_s, u"waiter-secret"_s);
        // A blank language must not block the sign-in; it just leaves out the language callback.
        QCOMPARE(_logins, QStringList {kWaiterId});
        QVERIFY(_locales.isEmpty());
    }

    void theRestoreLinkOpensTheRestorePage()
    {
        // The route's builder stores the page it makes here. A null pointer after the click means
        // the route was not opened.
        QWidget *opened = nullptr;
        _window->get()->addRoute(routes::restore, [&opened]() { return opened = new QLabel(u"restore"_s); });
        auto *link = qobject_cast<QAbstractButton *>(_form->restoreLink()->link());
        QVERIFY(link);
        QVERIFY2(link->height() >= 44, "the link is a finger's height");
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(_window->get()->currentPage(), opened);
        // The restore page is put on top of the form's page and doesn't replace it: the
        // navigator's first page, the form and the restore page make 3.
        QCOMPARE(_window->get()->pageCount(), 3);
    }

    void theLanguageChooserSwitchesAndTheTextsFollow()
    {
        _form->langDropdown()->pick(u"it"_s);
        QCOMPARE(_locales, QStringList {u"it"_s});
        // The application's switch, as the root's does it.
        AppLocalizations::setCurrent(QLocale(u"it"_s));
        // The texts follow the switch through the event loop, so the first comparison retries;
        // once the button has changed, the others are compared directly.
        QTRY_COMPARE(_form->actionButton()->text(), u"Accedi"_s);
        QCOMPARE(_form->intro()->text(), u"Inserisci i tuoi dati per accedere al tuo account"_s);
        QCOMPARE(_form->emailInput()->placeholderText(), u"Inserisci la tua email"_s);
        QCOMPARE(_form->passwordInput()->placeholderText(), u"Inserisci la password"_s);
        QCOMPARE(_form->langDropdown()->current(), u"it"_s);
    }

    // The Spanish e-mail hint is longer than the wide window's 280-pixel
    // column allows at the field's size: it is drawn smaller, whole, and
    // typed text keeps the field's size.
    void aLongHintShowsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hint");
        QTest::newRow("es") << u"es"_s << u"Ingresa tu correo electrónico"_s;
        QTest::newRow("it") << u"it"_s << u"Inserisci la tua email"_s;
        QTest::newRow("en") << u"en"_s << u"Enter your email"_s;
    }
    void aLongHintShowsWhole()
    {
        QFETCH(QString, language);
        QFETCH(QString, hint);
        AppLocalizations::setCurrent(QLocale(language));
        LoginInput *input = _form->emailInput();
        QTRY_COMPARE(input->placeholderText(), hint);
        // The layout gives the input its final width after some events have run, and measuring the
        // hint earlier would use a wrong width.
        QTRY_COMPARE(input->width(), 280);
        // Inside the 1-pixel outline, the 14-pixel padding and the field's
        // own 2-pixel margins.
        const int room = input->width() - 2 * (1 + 14 + 2);
        // The room comes to 280 - 2 * 17 = 246 pixels. On failure the measured width of the hint
        // is printed.
        QVERIFY2(QFontMetrics(input->font()).horizontalAdvance(hint) <= room,
            qPrintable(QString::number(QFontMetrics(input->font()).horizontalAdvance(hint))));
        // Shrinking has a floor: a hint may not be made to fit by going below 12 pixels.
        QVERIFY(input->font().pixelSize() >= 12);
        // One typed character hides the hint, so the font must return to its full 18 pixels.
        // Clearing the field brings back the hint and with it the size that fits.
        QTest::keyClicks(input, u"a"_s);
        QCOMPARE(input->font().pixelSize(), 18);
        input->clear();
        QVERIFY(QFontMetrics(input->font()).horizontalAdvance(hint) <= room);
    }
};

QTEST_MAIN(TestLoginForm)
#include "tst_login_form.moc"
