#include "screens/app_root.h"

#include "db/db.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "orders/order_provider.h"
#include "providers/history_provider.h"
#include "providers/kitchen_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/session_provider.h"
#include "screens/app_routes.h"
#include "screens/error/error_screen.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/base_widget.h"
#include "widget/navigator.h"

#include <QFontMetrics>
#include <QStackedLayout>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

AppRoot *AppRoot::create(AppContext &context, QWidget *parent)
{
    const QStringList missing = context.missing();
    if (!missing.isEmpty())
        throw std::logic_error("platform services not registered: " + missing.join(u", "_s).toStdString());
    auto *root = new AppRoot(context, parent);
    // Started from the event loop, so the host has connected to the root
    // before anything can be shown.
    QTimer::singleShot(0, root, [root] { fireAndForget(root->start(), u"MyApp start"_s); });
    return root;
}

AppRoot::AppRoot(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _trees(new QStackedLayout(this))
{ }

AppRoot::~AppRoot()
{
    // The screens go before the providers they hold references to.
    const auto trees = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(trees);
}

QCoro::Task<> AppRoot::start()
{
    if (_started)
        co_return;
    _started = true;
    QPointer<AppRoot> self(this);

    AppLocalizations::setCurrent(resolveLocale(QLocale::system()));
    const QString documents = _context.directories().documentsPath();
    // The logger settles on its file with its first record, and opening the
    // database writes records: the log directory comes first, so that they
    // land in the file beside the database.
    LogHelper::setLogDirectory(documents);
    LogHelper::instance();
    DB::setDocumentsDirectory(documents);
    // A statement that later finds the file damaged closes it: the terminal
    // then shows the error screen, whose "Continue" makes the file anew.
    DB::onDamaged(this, [this] {
        if (_reinitialising)
            return;
        retireApplication();
        build();
    });
    bool failed = false;
    try {
        QCoro::Task<> opening = DB::init();
        // The worker opens the file meanwhile: the first screen's text needs
        // the font database, which is read from the system's font set up the
        // first time a font is measured, so it is read now instead of after
        // the opening.
        loadFonts();
        co_await opening;
    } catch (const std::exception &e) {
        loge(u"MyApp start: the database cannot be opened"_s, e);
        failed = true;
    }
    logd(u"Starting app"_s);
    if (!self)
        co_return;
    _openError = failed;
    build();
}

void AppRoot::loadFonts()
{
    const QFontMetrics metrics(font());
    static_cast<void>(metrics.height());
}

QCoro::Task<> AppRoot::reinitDB()
{
    if (_reinitialising)
        co_return;
    QPointer<AppRoot> self(this);
    _reinitialising = true;
    _notCarried.clear();
    build();
    bool failed = false;
    try {
        QCoro::Task<> reopening = DB::init(true);
        co_await reopening;
    } catch (const std::exception &e) {
        // The screen comes back with "Continue", so it can be tried again.
        loge(u"MyApp reinitDB error"_s, e);
        failed = true;
    }
    if (!self)
        co_return;
    _openError = failed;
    _reinitialising = false;
    // What could not be carried over is named before the application goes on.
    if (!failed)
        _notCarried = DB::notCarried();
    build();
}

bool AppRoot::databaseFailed() const
{
    return _openError || DB::openFailed();
}

void AppRoot::build()
{
    _context.wakeLock().enable();
    if (databaseFailed() || _reinitialising || !_notCarried.isEmpty())
        showErrorTree();
    else
        showApplicationTree();
    emit screenShown();
}

void AppRoot::showErrorTree()
{
    if (!_error) {
        _error = new ErrorScreen(_reinitialising, [this] {
            if (!_notCarried.isEmpty() && !databaseFailed()) {
                _notCarried.clear();
                build();
                return;
            }
            fireAndForget(reinitDB(), u"MyApp reinitDB"_s);
        });
        _trees->addWidget(_error);
    }
    _error->setBusy(_reinitialising);
    _error->setNotCarried(_reinitialising ? QList<DB::NotCarried> {} : _notCarried);
    _trees->setCurrentWidget(_error);
}

void AppRoot::createProviders()
{
    // Authorised server calls carry the current session's token.
    SessionProvider::installTokenSource();
    const PackageInfo &package = _context.packageInfo();
    SyncProvider::setPackageInfo(package.version(), package.buildNumber());
    ProviderTree::Options options;
    options.clock = &_context.clock();
    SoundPlayer *sound = &_context.soundPlayer();
    options.playSound = [sound](const QString &name) { sound->play(name); };
    _providers = std::make_unique<ProviderTree>(std::move(options));
    // The order engine sits above the tree's layer, so it joins as a dependent
    // of the synchronisation engine with its own update rule.
    OrderProvider::addTo(*_providers, _context.clock());
    OrdersProvider::addTo(*_providers, _context.clock());
    KitchenProvider::addTo(*_providers, _context.clock(), &_context.soundPlayer());
    HistoryProvider::addTo(*_providers, _context.clock());
}

void AppRoot::retireApplication()
{
    // The pages and the providers hold what the damaged file held; the new
    // file holds no settings until the next sign-in downloads them. So after
    // "Continue" the application starts again at "/" under new providers.
    if (_application) {
        _trees->removeWidget(_application);
        _application->hide();
        _application->deleteLater();
        _application = nullptr;
        _navigator = nullptr;
    }
    if (_providers) {
        // Work of the old providers may still be under way (an order
        // engine's step waiting on the database, a round waiting on the
        // server): they stay, cut off from the session and with the engine's
        // timers stopped, until the root goes.
        QObject::disconnect(&_providers->session(), nullptr, _providers.get(), nullptr);
        QObject::disconnect(&_providers->sync(), nullptr, _providers.get(), nullptr);
        _providers->sync().dispose();
        _retired.push_back(std::move(_providers));
    }
}

void AppRoot::showApplicationTree()
{
    if (!_providers)
        createProviders();
    if (!_application) {
        _navigator = new Navigator;
        AppRoutes::registerAll(*_navigator, _context, *_providers);
        QPointer<AppRoot> self(this);
        _application = new BaseWidget(
            _navigator, _navigator, *_providers, _context, [self](const QString &languageCode) {
                if (self)
                    self->changeLanguage(QLocale(languageCode));
            });
        _trees->addWidget(_application);
        _navigator->push(AppRoutes::initial());
    }
    _trees->setCurrentWidget(_application);
    if (_error) {
        _trees->removeWidget(_error);
        _error->hide();
        _error->deleteLater();
        _error = nullptr;
    }
}

ErrorScreen *AppRoot::errorScreen() const
{
    return _trees->currentWidget() == _error ? _error.data() : nullptr;
}

Navigator *AppRoot::navigator() const
{
    return _application && _trees->currentWidget() == _application ? _navigator.data() : nullptr;
}

QLocale AppRoot::resolveLocale(const QLocale &wanted)
{
    return AppLocalizations::isSupported(wanted) ? wanted : QLocale(QLocale::English);
}

void AppRoot::setLocale(const QWidget *context, const QLocale &locale)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *root = qobject_cast<AppRoot *>(const_cast<QWidget *>(w))) {
            root->changeLanguage(locale);
            return;
        }
    }
}

void AppRoot::changeLanguage(const QLocale &locale)
{
    _locale = resolveLocale(locale);
    // Installing the catalogue's translation sends every widget a language
    // change, on which each shown text is set again.
    AppLocalizations::setCurrent(*_locale);
}

} // namespace quelby
