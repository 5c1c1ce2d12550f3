#include "fake_platform.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "navigator_fixture.h"
#include "providers/provider_tree.h"
#include "screens/restore/restore_screen.h"
#include "standin_hosts.h"
#include "test_env.h"
#include "widget/big_button.h"
#include "widget/login_input.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {
// Used both to pick out recorded requests and to plant faults, so the two always refer to the same
// endpoint.
const QString kRestore = u"/auth/restore"_s;
} // namespace

class TestRestoreScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestEnv> _env;
    std::unique_ptr<test::StandinHosts> _hosts;
    std::unique_ptr<test::FakePlatform> _platform;
    std::unique_ptr<ProviderTree> _tree;
    std::unique_ptr<test::NavigatorFixture> _window;
    // Turns null by itself once the page is deleted, which lets a test observe the deletion
    // without touching a dangling pointer.
    QPointer<RestoreScreen> _screen;

    // Types the address and presses "Continue"; true once the request ended.
    bool send(const QString &email)
    {
        // Key clicks add to what the field already holds. A caller must clear the field to replace
        // an address, and can pass an empty string to resend the present one.
        QTest::keyClicks(_screen->emailInput(), email);
        // The spy has to exist before the click, because a rejected address can finish the attempt
        // inside the click itself.
        QSignalSpy finished(_screen.data(), &RestoreScreen::restoreFinished);
        QTest::mouseClick(_screen->actionButton(), Qt::LeftButton);
        // A signal that already arrived would not wake wait(), so the spy is checked first;
        // otherwise the wait lasts at most 10 seconds.
        return !finished.isEmpty() || finished.wait(10000);
    }

    int requestCount() const { return _hosts->balancer().requests(kRestore).size(); }

private slots:
    // Qt Test runs this before every test function and every data row, so request counts start
    // from zero and no fault carries over.
    void init()
    {
        _env = std::make_unique<test::TestEnv>();
        _hosts = std::make_unique<test::StandinHosts>();
        _platform = std::make_unique<test::FakePlatform>(_env->documentsPath(), _env->supportPath());
        // No stored session is loaded, in keeping with the later check that the request has no
        // Authorization header.
        _tree = std::make_unique<ProviderTree>(ProviderTree::Options {.loadSession = false});
        _window = std::make_unique<test::NavigatorFixture>();
        // Opened over the sign-in, as the restore link does.
        _screen = new RestoreScreen(_platform->context, *_tree);
        _window->get()->pushPage(_screen);
    }

    // The window goes first, since its page was built on the tree and the platform context.
    // Settling comes before those two are released, so that pending work does not run after them.
    void cleanup()
    {
        _window.reset();
        test::settle();
        _tree.reset();
        _platform.reset();
        _hosts.reset();
        _env.reset();
    }

    void whatThePageShows()
    {
        QCOMPARE(_screen->title()->text(), u"Password reset"_s);
        QVERIFY(_screen->emailInput()->isVisible());
        QCOMPARE(_screen->emailInput()->placeholderText(), u"Enter your email"_s);
        QVERIFY(!_screen->sentMessage()->isVisible());
        QCOMPARE(_screen->actionButton()->text(), u"Continue"_s);
        QVERIFY(_screen->cancelButton()->isVisible());
        QCOMPARE(_screen->cancelButton()->text(), u"Cancel"_s);
    }

    void aWrongAddressIsMarkedWithoutARequest_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("empty") << QString();
        QTest::newRow("no domain") << u"owner@"_s;
        QTest::newRow("no at") << u"owner.quelby.test"_s;
    }
    void aWrongAddressIsMarkedWithoutARequest()
    {
        QFETCH(QString, email);
        // The attempt also ends with restoreFinished when the address is refused locally, so
        // send() returns true here although nothing was requested.
        QVERIFY(send(email));
        QVERIFY(_screen->emailWrong());
        QVERIFY(_screen->emailInput()->hasError());
        QVERIFY(!_screen->busy());
        QVERIFY(!_screen->sent());
        QCOMPARE(requestCount(), 0);

        // Corrected, the mark goes.
        _screen->emailInput()->clear();
        QVERIFY(send(u"owner@quelby.test"_s));
        QVERIFY(!_screen->emailWrong());
        QVERIFY(!_screen->emailInput()->hasError());
        // One in total: the refused attempt added nothing and the corrected one added a single
        // request.
        QCOMPARE(requestCount(), 1);
    }

    void theConfirmationLeadsBackToTheSignIn()
    {
        QVERIFY(send(u"owner@quelby.test"_s));
        const auto requests = _hosts->balancer().requests(kRestore);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, u"POST"_s);
        // The whole object is compared, so an extra field in the body would fail as well as a
        // missing one.
        QCOMPARE(QJsonDocument::fromJson(requests.first().body).object(),
            (QJsonObject {{u"email"_s, u"owner@quelby.test"_s}}));
        QVERIFY(!requests.first().hasHeader("Authorization"));

        QVERIFY(_screen->sent());
        QVERIFY(!_screen->busy());
        QVERIFY(!_screen->emailInput()->isVisible());
        QVERIFY(!_screen->cancelButton()->isVisible());
        QVERIFY(_screen->sentMessage()->isVisible());
        QCOMPARE(_screen->sentMessage()->text(),
            u"Password reset instructions have been sent to your email address"_s);
        QCOMPARE(_screen->actionButton()->text(), u"Sign in"_s);

        // The same button now leaves the page instead of sending. The closing count of one request
        // proves that this click did not send again.
        QTest::mouseClick(_screen->actionButton(), Qt::LeftButton);
        QCOMPARE(_window->get()->pageCount(), 1);
        // The page leaves the stack at once but may be deleted later from the event loop, hence
        // the retrying check.
        QTRY_VERIFY(_screen.isNull());
        QCOMPARE(requestCount(), 1);
    }

    void cancelClosesThePage()
    {
        QTest::mouseClick(_screen->cancelButton(), Qt::LeftButton);
        QCOMPARE(_window->get()->pageCount(), 1);
        QCOMPARE(requestCount(), 0);
    }

    void anotherStatus_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("marked");
        // The matching code stands second on purpose: a page that looked only at the first error
        // would leave the address unmarked and fail this row.
        QTest::newRow("wrong:email") << QJsonObject {{u"status"_s, u"error"_s},
            {u"errors"_s, QJsonArray {u"other"_s, u"wrong:email"_s}}}
                                     << true;
        QTest::newRow("other errors")
            << QJsonObject {{u"status"_s, u"error"_s}, {u"errors"_s, QJsonArray {u"too:many"_s}}} << false;
        QTest::newRow("no errors") << QJsonObject {{u"status"_s, u"later"_s}} << false;
    }
    void anotherStatus()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, marked);
        _hosts->balancer().setFault(kRestore, standin::Fault::jsonAnswer(answer));
        QVERIFY(send(u"owner@quelby.test"_s));
        QCOMPARE(_screen->emailWrong(), marked);
        QVERIFY(!_screen->sent());
        QVERIFY(!_screen->busy());
        QVERIFY(_screen->emailInput()->isVisible());
        QCOMPARE(_screen->actionButton()->text(), u"Continue"_s);
        // An answer that carries a status is handled on the page itself, unlike the cases in
        // failures(), which raise a dialog.
        QVERIFY(!test::MessageDialogProbe::isShown());
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("marked");
        QTest::newRow("wrong credentials")
            << 400 << QByteArray("wrong:auth") << u"Wrong e-mail or password"_s << true;
        QTest::newRow("server trouble")
            << 500 << QByteArray("down")
            << u"Sorry, we have a technical problems right now. Please come back a bit later."_s << false;
        // The body is valid JSON but lacks a status, so it counts as a failure despite code 200.
        // The empty message means that only the dialog's presence is checked, not its text.
        QTest::newRow("an answer without status")
            << 200 << QByteArray("{\"errors\":[]}") << QString() << false;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, marked);
        _hosts->balancer().setFault(kRestore,
            standin::Fault::answer(
                status, body, status == 200 ? "application/json" : "text/plain; charset=UTF-8"));
        QVERIFY(send(u"owner@quelby.test"_s));
        QVERIFY(test::MessageDialogProbe::isShown());
        if (!message.isEmpty())
            QVERIFY(test::MessageDialogProbe::texts().contains(message));
        QCOMPARE(test::MessageDialogProbe::buttons(), QStringList {u"ok"_s});
        QVERIFY(!_screen->busy());
        // The mark must wait for the dialog to be dismissed: with "wrong:auth" it is false here
        // and true after "ok" is pressed.
        QVERIFY(!_screen->emailWrong());
        QVERIFY(test::MessageDialogProbe::press(u"ok"_s));
        QCOMPARE(_screen->emailWrong(), marked);
        // The page stays for another try.
        QVERIFY(!_screen->sent());
        QVERIFY(_screen->actionButton()->isEnabled());
        _hosts->balancer().clearFaults();
        // Nothing is typed, so the address left in the field goes out again. This shows that the
        // failure kept the input and that a marked address can be retried.
        QVERIFY(send(QString()));
        QVERIFY(_screen->sent());
    }

    void aSecondTapWhileSendingDoesNothing()
    {
        standin::Fault slow = standin::Fault::delay(500);
        slow.times = 1;
        _hosts->balancer().setFault(kRestore, slow);
        // send() is not used because it returns only after the request has ended, while this test
        // must act in between.
        QTest::keyClicks(_screen->emailInput(), u"owner@quelby.test"_s);
        QSignalSpy finished(_screen.data(), &RestoreScreen::restoreFinished);
        QTest::mouseClick(_screen->actionButton(), Qt::LeftButton);
        QVERIFY(_screen->busy());
        QVERIFY(!_screen->emailInput()->isEnabled());
        // Calling restore() directly bypasses the button, so the page itself has to ignore the
        // second start; the click after it covers the ordinary path.
        _screen->restore();
        QTest::mouseClick(_screen->actionButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        // One signal and one request together show that the extra attempts were neither sent nor
        // reported as finished.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(requestCount(), 1);
        QVERIFY(_screen->sent());
    }

    void textsFollowTheLanguage()
    {
        // The page is already open, so its texts must change in place. The title is polled, and
        // once it has switched the other texts are compared directly.
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        QTRY_COMPARE(_screen->title()->text(), u"Reestablecer contraseña"_s);
        QCOMPARE(_screen->emailInput()->placeholderText(), u"Ingresa tu correo electrónico"_s);
        QCOMPARE(_screen->actionButton()->text(), u"Continuar"_s);
        QCOMPARE(_screen->cancelButton()->text(), u"Cancelar"_s);
        // The language is set through a static call rather than on the fixture, so English is put
        // back for the tests that compare English texts.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QTRY_COMPARE(_screen->title()->text(), u"Password reset"_s);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestRestoreScreen)
#include "tst_restore_screen.moc"
