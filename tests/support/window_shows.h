#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

namespace quelby::test {

// Every window shown while it watches the application (install it on qApp),
// with its class and, for a button, its text: a part built before it is
// placed and shown then opens as a window of its own for a moment.
struct WindowShows : QObject
{
    std::vector<std::pair<QPointer<QWidget>, QString>> shown;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow()) {
                const auto *button = qobject_cast<const QAbstractButton *>(widget);
                shown.emplace_back(widget,
                    QString::fromLatin1(widget->metaObject()->className())
                        + (button ? QStringLiteral(" \"") + button->text() + u'"' : QString()));
            }
        }
        return false;
    }

    // The windows shown but `expected`, by class.
    QStringList others(const QWidget *expected) const
    {
        QStringList out;
        for (const auto &[window, name] : shown) {
            if (window != expected)
                out.append(name);
        }
        return out;
    }
};

} // namespace quelby::test
