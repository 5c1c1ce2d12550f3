#pragma once

#include "box_button.h"

namespace quelby {

class CountBadge;

// A pale green button with a red badge over its top-right corner while the
// badge text is not empty.
class BadgedButton : public BoxButton
{
    Q_OBJECT
public:
    BadgedButton(const QString &text, const QString &badgeText, std::function<void()> action,
        QWidget *parent = nullptr);

    CountBadge *badge() const { return _badge; }
    Look look() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CountBadge *_badge = nullptr;
};

} // namespace quelby
