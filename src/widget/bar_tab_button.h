#pragma once

#include "box_button.h"

namespace quelby {

// A tab of the order bar: it takes an equal share of the bar's free width;
// with the done flag a tick stands before the label.
class BarTabButton : public BoxButton
{
    Q_OBJECT
public:
    BarTabButton(const QString &text, std::function<void()> action, bool active, bool done = false,
        QWidget *child = nullptr, QWidget *parent = nullptr);

    bool isActive() const { return _active; }
    bool isDone() const { return _done; }
    Look look() const override;

private:
    bool _active;
    bool _done;
};

} // namespace quelby
