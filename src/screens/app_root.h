#pragma once

#include "db/db.h"

#include <QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace quelby {

class AppContext;
class BaseWidget;
class ErrorScreen;
class Navigator;
class ProviderTree;

// The root of the application view. It opens the local database before it
// shows anything, then shows one of two trees: the database error screen
// while the database cannot be opened (or was found damaged while in use) or
// is being re-initialised, or the
// application: its providers and its navigator at the initial route, inside
// the frame every page shares. The providers are made the first time the
// application is shown and live as long as the root; when the file is found
// damaged in use, the application and its providers are taken off, and the
// application starts again at the initial route under new ones. It also holds the
// interface language chosen at run time.
class AppRoot : public QWidget
{
    Q_OBJECT
public:
    // The root of a host's window: it starts as soon as the event loop runs.
    // Throws std::logic_error when the context lacks a platform service.
    static AppRoot *create(AppContext &context, QWidget *parent = nullptr);

    explicit AppRoot(AppContext &context, QWidget *parent = nullptr);
    ~AppRoot() override;

    // Opens the database in the documents directory (with the log file
    // beside it), then shows the first tree. Runs once.
    QCoro::Task<> start();
    // The error screen's "Continue": re-initialises the database and shows
    // the tree that the outcome calls for.
    QCoro::Task<> reinitDB();

    // The root above `context` switches the interface language; without one
    // nothing happens. A language other than English, Spanish or Italian
    // falls back to English.
    static void setLocale(const QWidget *context, const QLocale &locale);
    void changeLanguage(const QLocale &locale);
    // The language chosen at run time; none until one is chosen.
    std::optional<QLocale> chosenLocale() const { return _locale; }

    bool isReinitialising() const { return _reinitialising; }
    // The tree on show: the error screen, or the navigator (each null while
    // the other one is shown, and both before the database was opened).
    ErrorScreen *errorScreen() const;
    Navigator *navigator() const;
    // The application's providers; null until the application was first
    // shown, and again once it was taken off after damage.
    ProviderTree *providers() const { return _providers.get(); }

    // The supported language closest to the wanted one.
    static QLocale resolveLocale(const QLocale &wanted);

signals:
    // A tree has been put on show (after the start and after each
    // re-initialisation).
    void screenShown();

private:
    void build();
    void showErrorTree();
    void showApplicationTree();
    void createProviders();
    // Takes the application and its providers off after the database was
    // found damaged in use.
    void retireApplication();
    bool databaseFailed() const;
    // Reads the system's fonts and loads the one the screens' text uses.
    void loadFonts();

    AppContext &_context;
    // Declared before the trees, so that it outlives every screen using it.
    std::unique_ptr<ProviderTree> _providers;
    // Providers of an application taken off after damage (see
    // retireApplication).
    std::vector<std::unique_ptr<ProviderTree>> _retired;
    QStackedLayout *_trees;
    QPointer<ErrorScreen> _error;
    QPointer<BaseWidget> _application;
    QPointer<Navigator> _navigator;
    std::optional<QLocale> _locale;
    bool _started = false;
    bool _reinitialising = false;
    bool _openError = false; // the last opening stopped with an error
    // Named on the error screen after a re-initialisation, until "Continue".
    QList<DB::NotCarried> _notCarried;
};

} // namespace quelby
