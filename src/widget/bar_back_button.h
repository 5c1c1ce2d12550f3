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

    // The label again, in another language; shown in a wide window only.
    void setLabel(const QString &label);
    QString label() const { return _label; }

private:
    void apply();

    WideWatcher *_wide;
    QString _label;
    QPixmap _arrow;
};

} // namespace quelby
