#pragma once

#include "box_button.h"

namespace quelby {

class WideWatcher;

// The back button of the bars: an arrow, and in a wide window the label.
class BarBackButton : public BoxButton
{
    Q_OBJECT
public:
    BarBackButton(const QString &text, std::function<void()> action, QWidget *parent = nullptr);

    Look look() const override;
    // A new label (the language changed); shown in a wide window.
    void setLabel(const QString &text);

private:
    void apply(bool wide);

    WideWatcher *_wide;
    QPixmap _arrow;
    QString _label;
};

} // namespace quelby
