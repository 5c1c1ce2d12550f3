/*
 * Stacks a coloured band, with the logo at its bottom, above a title, and sizes them by the width
 * class and height of the window. Signals from the WideWatcher lead to arrange(), which sets the
 * height and font at once but has the picture drawn only while the widget is visible; otherwise
 * showEvent() draws it.
 */
#include "start_logo.h"

#include "assets.h"
#include "follow_language.h"
#include "rounded_box.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

StartLogo::StartLogo(QWidget *parent)
    : QWidget(parent)
    , _wide(new WideWatcher(this))
    , _band(new RoundedBox(Theme::paleGreen))
    , _logo(Theme::plainLabel())
    , _title(Theme::label(QString(), 30, Theme::main))
{
    auto *bandLayout = new QVBoxLayout(_band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addStretch();
    bandLayout->addWidget(_logo, 0, Qt::AlignHCenter | Qt::AlignBottom);
    _title->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(_band);
    column->addWidget(_title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followLanguage(this, [this] { _title->setText(tr("Time to open")); });
    connect(_wide, &WideWatcher::wideChanged, this, &StartLogo::arrange);
    // A resize can cross the short-window limit without changing the width class, so it arranges
    // as well.
    connect(_wide, &WideWatcher::windowSizeChanged, this, [this] { arrange(_wide->wide()); });
    arrange(_wide->wide());
}

void StartLogo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    drawLogo();
}

void StartLogo::drawLogo()
{
    const bool wide = _wide->wide();
    const QString name = wide ? QStringLiteral("logo_dark_l") : QStringLiteral("logo_dark_s");
    // The name settles both the picture and its size, so an equal name means the pixmap is already
    // right, however often the widget is shown.
    if (name == _drawn)
        return;
    const int logoHeight = wide ? 50 : 40;
    _logo->setPixmap(Assets::pixmap(name, QSize(logoHeight * 4, logoHeight), qApp->devicePixelRatio()));
    _drawn = name;
}

void StartLogo::arrange(bool wide)
{
    // The logo stands at the bottom of the band, 90 (wide) or 70 pixels
    // below its top, 50 or 40 high; 8 below it in a short window (800x600),
    // which needs the room for the PIN pad under it, with the smaller title.
    constexpr int kShortWindow = 700;
    const bool shortWindow = window()->height() < kShortWindow;
    const int logoHeight = wide ? 50 : 40;
    const int above = shortWindow ? 8 : wide ? 90 : 70;
    // A tall window gives a band of 90 + 50 = 140 when wide and 70 + 40 = 110 when narrow; a short
    // narrow one gives 8 + 40 = 48.
    _band->setFixedHeight(above + logoHeight);
    _title->setFont(Theme::font(wide && !shortWindow ? 30 : 24));
    if (isVisible())
        drawLogo();
}

} // namespace quelby
