#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>

class QStackedWidget;

namespace quelby {

class OverlayRoute;

// The application's screen stack: named routes that build their page from a
// typed argument record, shown one at a time in a QStackedWidget, with the
// dialogs and panels (overlay routes) above the pages.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    // Builds a page from the route's argument; nullptr when it cannot.
    using Builder = std::function<QWidget *(const std::any &argument)>;

    static constexpr int kTransitionMs = 300;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds the widget, if any.
    static Navigator *of(const QWidget *widget);

    // A route whose page takes an argument record of type Arg. Opened
    // without an argument it gets Arg's defaults.
    template <class Arg> void addRoute(const QString &name, std::function<QWidget *(const Arg &)> build)
    {
        addBuilder(name, [name, build = std::move(build)](const std::any &argument) -> QWidget * {
            if (!argument.has_value())
                return build(Arg {});
            if (const Arg *typed = std::any_cast<Arg>(&argument))
                return build(*typed);
            reportWrongArgument(name);
            return nullptr;
        });
    }
    // A route without an argument.
    void addRoute(const QString &name, std::function<QWidget *()> build);
    // A route that takes any argument, or none, as it is.
    void addUntypedRoute(const QString &name, Builder build) { addBuilder(name, std::move(build)); }
    bool hasRoute(const QString &name) const { return _routes.contains(name); }

    // Each returns the new page, or nullptr (logged) for an unknown route
    // or a wrong argument, in which case the stack stays as it was.
    QWidget *push(const QString &name, const std::any &argument = {});
    QWidget *replace(const QString &name, const std::any &argument = {});
    void pushPage(QWidget *page);
    // Removes the top page; the last page stays.
    bool pop();

    // Makes the page the only one, closing every overlay route, and fades
    // it in; the task ends when the fade is over (or the page went).
    QCoro::Task<> clearStackAndGoToPage(QWidget *page);
    QCoro::Task<> clearStackAndGo(const QString &name, const std::any &argument = {});
    QWidget *build(const QString &name, const std::any &argument = {}) const;

    int pageCount() const;
    QWidget *currentPage() const;
    QList<QWidget *> pages() const;
    // Whether the widget sits on a page of its navigator's stack (a page
    // removed from the stack but not yet deleted does not count).
    static bool isOnPage(const QWidget *widget);
    // The route name a page was built from; empty for a page given as is.
    static QString routeName(const QWidget *page);

    // Shows a route over the pages and gives it the keyboard.
    void openOverlay(OverlayRoute *route);
    QList<OverlayRoute *> overlays() const;

    // 0 turns the page fade off (the tools that take pictures do).
    void setTransitionDuration(int ms) { _transitionMs = ms; }

signals:
    void pagesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addBuilder(const QString &name, Builder build);
    static void reportWrongArgument(const QString &name);
    void removePage(QWidget *page);
    void overlayFinished(OverlayRoute *route);

    QStackedWidget *_stack;
    QHash<QString, Builder> _routes;
    QList<QPointer<OverlayRoute>> _overlays;
    QPointer<QWidget> _focusBeforeOverlay;
    int _transitionMs = kTransitionMs;
};

} // namespace quelby
