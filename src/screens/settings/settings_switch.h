#pragma once

#include <QAbstractButton>

namespace quelby {

// The on/off switch of the settings blocks: a track with a knob, 56 by 40 so
// a finger finds it. `toggled` reports the user's change; setChecked with
// signals blocked shows a stored value.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);

    // Shows a value without reporting it as the user's change.
    void showValue(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quelby
