#pragma once

#include "box_button.h"

#include <optional>

class QLabel;

namespace quelby {

// A flat tab of the filter bars: a white label, heavier when active, and an
// optional count after it, as plain text or in a red badge.
class TabButton : public BoxButton
{
    Q_OBJECT
public:
    TabButton(const QString &text, std::optional<int> count, std::function<void()> action, bool active,
        bool badge = false, QWidget *parent = nullptr);

    bool isActive() const { return _active; }
    // Changes the label shown (setText alone changes only the button's
    // text, not the label drawn in it).
    void setLabel(const QString &text);
    QString shownLabel() const;
    // The widget that shows the count: a QLabel, a CountBadge, or none.
    QWidget *countWidget() const { return _count; }
    Look look() const override;

private:
    bool _active;
    QLabel *_label = nullptr;
    QWidget *_count = nullptr;
};

} // namespace quelby
