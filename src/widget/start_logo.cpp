#include "start_logo.h"

#include "assets.h"
#include "follow_language.h"
#include "rounded_box.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

StartLogo::StartLogo(QWidget *parent)
    : QWidget(parent)
    , _wide(new WideWatcher(this))
    , _band(new RoundedBox(Theme::paleGreen))
    , _logo(new QLabel)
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
    arrange(_wide->wide());
}

QString StartLogo::logoName() const
{
    return _wide->wide() ? QStringLiteral("logo_dark_l") : QStringLiteral("logo_dark_s");
}

void StartLogo::arrange(bool wide)
{
    // The logo stands at the bottom of the band, 90 (wide) or 70 pixels
    // below its top, 50 or 40 high.
    const int logoHeight = wide ? 50 : 40;
    const int above = wide ? 90 : 70;
    _band->setFixedHeight(above + logoHeight);
    _logo->setPixmap(Assets::pixmap(logoName(), QSize(logoHeight * 4, logoHeight), 2.0));
    _title->setFont(Theme::font(wide ? 30 : 24));
}

} // namespace quelby
