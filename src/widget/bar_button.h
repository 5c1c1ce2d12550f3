#pragma once

#include "box_button.h"

namespace quelby {

class WideWatcher;

// A tab of the main bars: dark teal with a white label when active, light
// green otherwise.
class BarButton : public BoxButton
{
    Q_OBJECT
public:
    BarButton(const QString &text, std::function<void()> action, bool active, QWidget *child = nullptr,
        QWidget *parent = nullptr);

    bool isActive() const { return _active; }
    // A picture before the label (an asset name); empty for none.
    void setImage(const QString &image);
    QString image() const { return _image; }
    Look look() const override;
    // A tab is never narrower than its whole label: in a wide window the
    // label drawn at its smallest size.
    QSize minimumSizeHint() const override;

private:
    bool _active;
    QString _image;
    WideWatcher *_wide;
};

} // namespace quelby
