#pragma once

#include <QWidget>

class QLabel;

namespace quelby {

class WideWatcher;

// The logo band and "Time to open" of the start and sign-in screens.
class StartLogo : public QWidget
{
    Q_OBJECT
public:
    explicit StartLogo(QWidget *parent = nullptr);

    // The asset shown now: "logo_dark_l" (wide) or "logo_dark_s".
    QString logoName() const;

private:
    void arrange(bool wide);

    WideWatcher *_wide;
    QWidget *_band;
    QLabel *_logo;
    QLabel *_title;
};

} // namespace quelby
