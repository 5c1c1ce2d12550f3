#pragma once

#include "widget/navigator.h"
#include "widget/overlay_route.h"
#include "widget/theme.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace quelby::test {

// Delivers what closing dialogs left queued (deletions, the resumption of
// tasks waiting on them), so that a test ends with nothing pending.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A shown navigator window of a given size with one page, the application's
// theme applied, and the page fade turned off unless a test asks for it.
class NavigatorFixture
{
public:
    explicit NavigatorFixture(QSize size = QSize(1280, 800))
        : navigator(std::make_unique<Navigator>())
    {
        static bool themed = false;
        if (!themed) {
            Theme::apply(*qApp);
            themed = true;
        }
        navigator->setTransitionDuration(0);
        navigator->resize(size);
        navigator->pushPage(new QWidget);
        navigator->show();
        if (!QTest::qWaitForWindowExposed(navigator.get()))
            qWarning("the navigator window was not exposed");
    }

    Navigator *get() const { return navigator.get(); }
    QWidget *page() const { return navigator->currentPage(); }

    template <class T> T *findIn(OverlayRoute *route, const QString &text) const
    {
        const auto found = route->findChildren<T *>();
        for (T *widget : found) {
            if (widget->text() == text)
                return widget;
        }
        return nullptr;
    }

    std::unique_ptr<Navigator> navigator;
};

} // namespace quelby::test
