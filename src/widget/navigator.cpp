/*
 * Keeps pages in a stacked widget and overlays as direct children laid over it. A route name is
 * looked up in a table of builders, the builder makes the page, and only a page that was really
 * made changes the stack, after which pagesChanged is emitted. Overlays are held through guarded
 * pointers, because they can be deleted elsewhere; their finished signal takes them off the list
 * and hands the keyboard back. Removed pages are deleted later through the event loop, not on the
 * spot.
 */
#include "navigator.h"

#include "helpers/completion.h"
#include "helpers/log_helper.h"
#include "overlay_route.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
const char *const kRouteNameProperty = "quelbyRouteName";
}

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
    , _stack(new QStackedWidget(this))
{
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
}

Navigator::~Navigator()
{
    // Overlays go first, so that their guards let go before the pages do.
    const auto overlays = std::exchange(_overlays, {});
    for (const auto &route : overlays) {
        if (route) {
            // Cut the connection first, so that a finished signal sent during deletion cannot
            // reach overlayFinished on a navigator that is being destroyed.
            disconnect(route, nullptr, this, nullptr);
            delete route.data();
        }
    }
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The search starts at the widget itself, so a navigator passed in finds itself; a null widget
    // gives nullptr.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    return nullptr;
}

void Navigator::addRoute(const QString &name, std::function<QWidget *()> build)
{
    // A route declared without an argument refuses one instead of ignoring it, so a caller's
    // mistake shows up in the log.
    addBuilder(name, [name, build = std::move(build)](const std::any &argument) -> QWidget * {
        if (argument.has_value()) {
            reportWrongArgument(name);
            return nullptr;
        }
        return build();
    });
}

void Navigator::addBuilder(const QString &name, Builder build)
{
    _routes.insert(name, std::move(build));
}

void Navigator::reportWrongArgument(const QString &name)
{
    loge(u"Navigator: wrong argument for the route "_s + name);
}

QWidget *Navigator::build(const QString &name, const std::any &argument) const
{
    const auto found = _routes.constFind(name);
    if (found == _routes.cend()) {
        loge(u"Navigator: unknown route "_s + name);
        return nullptr;
    }
    QWidget *page = (*found)(argument);
    if (page)
        page->setProperty(kRouteNameProperty, name);
    return page;
}

QString Navigator::routeName(const QWidget *page)
{
    return page ? page->property(kRouteNameProperty).toString() : QString();
}

QWidget *Navigator::push(const QString &name, const std::any &argument)
{
    QWidget *page = build(name, argument);
    if (page)
        pushPage(page);
    return page;
}

void Navigator::pushPage(QWidget *page)
{
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    emit pagesChanged();
}

QWidget *Navigator::replace(const QString &name, const std::any &argument)
{
    QWidget *page = build(name, argument);
    if (!page)
        return nullptr;
    // Read before the new page is added: in an empty stack the added page would become current at
    // once and then be removed as the old one. Adding before removing also keeps the stack from
    // being empty in between.
    QWidget *old = currentPage();
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    if (old)
        removePage(old);
    emit pagesChanged();
    return page;
}

bool Navigator::pop()
{
    if (pageCount() < 2)
        return false;
    removePage(currentPage());
    // Qt picks some neighbour when the current page is removed, so the top one is chosen
    // explicitly. With three pages, the count is 2 by now and index 1 is selected.
    _stack->setCurrentIndex(pageCount() - 1);
    emit pagesChanged();
    return true;
}

void Navigator::removePage(QWidget *page)
{
    // removeWidget() neither deletes the page nor changes its parent, hence the hide. Deletion
    // waits for the event loop because the call may come from a handler of that very page.
    _stack->removeWidget(page);
    page->hide();
    page->deleteLater();
}

QCoro::Task<> Navigator::clearStackAndGo(const QString &name, const std::any &argument)
{
    QWidget *page = build(name, argument);
    if (!page)
        return Completion::wait(Completion::create());
    return clearStackAndGoToPage(page);
}

// Not a coroutine itself: the pages are already switched when it returns, and the task covers only
// the fade. NavigatorHelper relies on this to end its guarded phase early.
QCoro::Task<> Navigator::clearStackAndGoToPage(QWidget *page)
{
    // Every route below the new page goes, the overlay routes included.
    const auto overlays = _overlays;
    // Walk a copy, since the finished signal leads to overlayFinished, which edits _overlays.
    for (const auto &route : overlays) {
        if (route)
            route->finish();
    }
    // Listed before the new page is added, so that the loop below does not remove it too.
    const QList<QWidget *> old = pages();
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    for (QWidget *p : old)
        removePage(p);
    emit pagesChanged();

    auto faded = Completion::create();
    if (_transitionMs <= 0) {
        faded->complete();
        return Completion::wait(faded);
    }
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(_transitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Clearing the effect makes Qt delete it, and that deletion completes the task through the
    // connection below.
    connect(fade, &QAbstractAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    // The effect goes when the fade is over, or with the page when a newer
    // replacement removes it first: either way this replacement is done.
    connect(effect, &QObject::destroyed, [faded] { faded->complete(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return Completion::wait(faded);
}

int Navigator::pageCount() const
{
    return _stack->count();
}

QWidget *Navigator::currentPage() const
{
    return _stack->currentWidget();
}

bool Navigator::isOnPage(const QWidget *widget)
{
    const Navigator *navigator = of(widget);
    if (!navigator)
        return false;
    // The page itself is compared separately because isAncestorOf() is false for a widget and
    // itself.
    for (const QWidget *page : navigator->pages()) {
        if (page == widget || page->isAncestorOf(widget))
            return true;
    }
    return false;
}

QList<QWidget *> Navigator::pages() const
{
    QList<QWidget *> list;
    for (int i = 0; i < _stack->count(); ++i)
        list.append(_stack->widget(i));
    return list;
}

void Navigator::openOverlay(OverlayRoute *route)
{
    // The focus is remembered for the first overlay only. A second one opened above it must not
    // replace the page's widget with a field of the first, unless the remembered widget has been
    // deleted meanwhile.
    if (_overlays.isEmpty() || !_focusBeforeOverlay)
        _focusBeforeOverlay = focusWidget();
    // Changing the parent hides a widget, so show() has to come after it; raise() then puts the
    // route above the pages and earlier overlays.
    route->setParent(this);
    route->setGeometry(rect());
    _overlays.append(route);
    connect(route, &OverlayRoute::finished, this, [this, route] { overlayFinished(route); });
    route->show();
    route->raise();
    // Give the keyboard to the first field of the route, else to the route.
    route->setFocus(Qt::OtherFocusReason);
    // The focus chain is a ring: the walk ends at the first descendant that takes Tab focus, or
    // back at the route, which then keeps the focus.
    QWidget *next = route->nextInFocusChain();
    while (next && next != route && !(route->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    if (next && next != route && route->isAncestorOf(next))
        next->setFocus(Qt::OtherFocusReason);
}

void Navigator::overlayFinished(OverlayRoute *route)
{
    _overlays.removeAll(route);
    // Also drops entries whose route was deleted, so that last() below is a live route.
    _overlays.removeAll(nullptr);
    if (!_overlays.isEmpty()) {
        _overlays.last()->setFocus(Qt::OtherFocusReason);
    } else if (_focusBeforeOverlay) {
        _focusBeforeOverlay->setFocus(Qt::OtherFocusReason);
        _focusBeforeOverlay = nullptr;
    }
}

QList<OverlayRoute *> Navigator::overlays() const
{
    QList<OverlayRoute *> list;
    for (const auto &route : _overlays) {
        if (route && !route->isFinished())
            list.append(route);
    }
    return list;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Overlays are in no layout, so their size has to follow the navigator's by hand.
    for (const auto &route : std::as_const(_overlays)) {
        if (route)
            route->setGeometry(rect());
    }
}

} // namespace quelby
