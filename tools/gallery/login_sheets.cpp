// The steps of the sign-in and the password restore page, each driven into
// the state it shows against a stand-in server on 127.0.0.1.
#include "db/db.h"
#include "gallery.h"
#include "network/network.h"
#include "network/server_url.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "screens/login/login_form.h"
#include "screens/login/version_check.h"
#include "screens/restore/restore_screen.h"
#include "screens/start_frame.h"
#include "services/app_context.h"
#include "services/package_info.h"
#include "standin_server.h"
#include "widget/login_input.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The installed version is a plain writable field, so a sheet can pose as an older install:
// versionPage() overwrites it before the version check is built.
class GalleryPackage final : public PackageInfo
{
public:
    QString appName() const override { return u"QuelbyPOS"_s; }
    QString version() const override { return installed; }
    QString buildNumber() const override { return u"1"_s; }
    QString installed = u"1.0.0"_s;
};

// What the steps talk to: a stand-in server on 127.0.0.1 with the fixture
// accounts, the sheet's database, and one provider tree. Made for each sheet
// that uses it and dropped with it.
struct Stage
{
    standin::StandinServer server;
    AppContext context;
    // A borrowed pointer: the context owns the object once the constructor has handed it over, and
    // versionPage() reaches it through here to change the version.
    GalleryPackage *package = nullptr;
    std::unique_ptr<ProviderTree> tree;
    // Read by the resolver at each look-up, so a change made after construction still counts.
    bool online = true;

    Stage()
    {
        // The server is started before its base URL is read, and both variables are written before
        // ServerUrl::reset() and before the tree is made.
        server.start();
        qputenv("QUELBY_SERVER_URL", server.baseUrl().toUtf8());
        qputenv("QUELBY_DIRECT_SERVER_URL", server.baseUrl().toUtf8());
        ServerUrl::reset();
        SessionProvider::installTokenSource();
        // The internet check never leaves the machine.
        Network::setHostResolver([this](QString) -> QCoro::Task<QList<QHostAddress>> {
            // An empty address list plays the part of a machine without internet; loopback plays
            // the part of a working one.
            co_return online ? QList<QHostAddress> {QHostAddress::LocalHost} : QList<QHostAddress> {};
        });
        // The raw pointer is taken before the move, because the unique_ptr is null after it.
        auto packageInfo = std::make_unique<GalleryPackage>();
        package = packageInfo.get();
        context.registerPackageInfo(std::move(packageInfo));
        tree = std::make_unique<ProviderTree>(ProviderTree::Options {.loadSession = false});
    }

    // Taken down in order: the providers, then the database worker, then the
    // server.
    ~Stage()
    {
        // The resolver captured this stage, so it is withdrawn before the stage's members go.
        Network::setHostResolver({});
        // Reset by hand because members are destroyed only after the destructor's body, which
        // would leave the providers alive past DB::close().
        tree.reset();
        DB::close();
    }
};

Stage &stage()
{
    return perSheet<Stage>();
}

// Runs the event loop until the condition holds (or 10 seconds passed).
void runUntil(const std::function<bool()> &done)
{
    // Returns in either case and does not tell the caller which one it was; after the deadline the
    // sheet is drawn in whatever state it has reached.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Emits textEdited itself after setting the text, so that whatever listens for a user's typing
// runs as well.
void type(LoginInput *input, const QString &text)
{
    input->setText(text);
    emit input->textEdited(text);
}

// The version check in the sign-in frame, after its check ended.
QWidget *versionPage(bool online, const QString &installed, const std::optional<standin::Fault> &appData)
{
    // Connectivity, version and faults are all set before VersionCheck is constructed, so the
    // check meets them from its start. Old faults are cleared first, and without appData the
    // server gives its normal answer.
    Stage &s = stage();
    s.online = online;
    s.package->installed = installed;
    s.server.clearFaults();
    if (appData)
        s.server.setFault(u"/app-data"_s, *appData);
    auto *page = new StartFrame;
    auto *check = new VersionCheck(s.context, *s.tree, [](bool) {});
    page->column()->addWidget(check);
    runUntil([check] { return !check->state().loading; });
    return page;
}

QWidget *loginPage(const std::function<void(LoginForm *)> &drive)
{
    Stage &s = stage();
    s.server.clearFaults();
    auto *page = new StartFrame;
    auto *form = new LoginForm(
        s.context, *s.tree, [](const QString &) {}, [](const QString &) {});
    page->column()->addWidget(form);
    // An empty function means an untouched form; calling it unchecked would throw
    // std::bad_function_call.
    if (drive)
        drive(form);
    return page;
}

QWidget *restorePage(const QString &email)
{
    Stage &s = stage();
    s.server.clearFaults();
    auto *page = new RestoreScreen(s.context, *s.tree);
    // Null, not empty, means "leave the form alone": restorePage({}) passes a null string, while
    // an empty literal would be submitted.
    if (!email.isNull()) {
        type(page->emailInput(), email);
        page->restore();
        runUntil([page] { return !page->busy(); });
    }
    return page;
}

// Takes the fixture, replaces only underConstruction, and wraps the result in the "data" envelope.
QJsonObject appData(bool underConstruction)
{
    QJsonObject data = standin::StandinServer::fixture(u"app_data.json"_s);
    data[u"underConstruction"_s] = underConstruction;
    return QJsonObject {{u"data"_s, data}};
}

} // namespace

QList<Sheet> loginSheets()
{
    return {
        {u"version_check_offline"_s, [] { return versionPage(false, u"1.0.0"_s, std::nullopt); }, {}},
        {u"version_check_update"_s, [] { return versionPage(true, u"0.9.5"_s, std::nullopt); }, {}},
        {u"version_check_failed"_s,
            [] { return versionPage(true, u"1.0.0"_s, standin::Fault::answer(500, "down")); }, {}},
        {u"version_check_maintenance"_s,
            [] { return versionPage(true, u"1.0.0"_s, standin::Fault::jsonAnswer(appData(true))); }, {}},
        {u"login_form"_s, [] { return loginPage({}); }, {}},
        {u"login_form_wrong"_s,
            [] {
                // Unlike the choice sheet below, this one does not wait after signIn(): it shows
                // what the call itself leaves on the form.
                return loginPage([](LoginForm *form) {
                    type(form->emailInput(), u"waiter@"_s);
                    type(form->passwordInput(), u"12345"_s);
                    form->signIn();
                });
            },
            {}},
        {u"login_form_choice"_s,
            [] {
                return loginPage([](LoginForm *form) {
                    type(form->emailInput(), u"owner@quelby.test"_s);
                    type(form->passwordInput(), u"owner-secret"_s);
                    form->signIn();
                    // The sign-in goes on after signIn() returns, so the event loop runs until the
                    // form is no longer busy.
                    runUntil([form] { return !form->busy(); });
                });
            },
            {}},
        {u"restore_screen"_s, [] { return restorePage({}); }, {}},
        {u"restore_screen_wrong"_s, [] { return restorePage(u"owner@"_s); }, {}},
        {u"restore_screen_sent"_s, [] { return restorePage(u"owner@quelby.test"_s); }, {}},
    };
}

} // namespace quelby::gallery
