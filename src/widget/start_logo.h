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

    // The asset shown now: "logo_dark_l" (wide) or "logo_dark_s"; empty
    // until the logo is first shown.
    QString logoName() const { return _drawn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void arrange(bool wide);
    // The picture is drawn for the window class it is shown in, not for the
    // class a widget has before it joins its window, so it is drawn once.
    void drawLogo();

    WideWatcher *_wide;
    QWidget *_band;
    QLabel *_logo;
    QLabel *_title;
    QString _drawn;
};

} // namespace quelby
