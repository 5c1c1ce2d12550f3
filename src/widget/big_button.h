#pragma once

#include "box_button.h"

namespace quelby {

class WideWatcher;

// The full-width red button of the sign-in screens; without an action it is
// disabled.
class BigButton : public BoxButton
{
    Q_OBJECT
public:
    BigButton(const QString &text, std::function<void()> action, QWidget *parent = nullptr);

    Look look() const override;

private:
    WideWatcher *_wide;
};

} // namespace quelby
