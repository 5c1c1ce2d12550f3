#pragma once

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace quelby::test {

// A shown window of a given width holding one control at its top, so that
// the control sees a wide or a narrow window.
struct WidgetHost
{
    explicit WidgetHost(QWidget *control, int width = 1000)
    {
        window.resize(width, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addStretch();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the host window was not exposed");
    }

    QWidget window;
};

} // namespace quelby::test
