/*
 * Lays out a scrolling column with a heading and label/value rows, first with empty labels. The
 * constructor never calls fill() itself: it hands it to followLanguage(), so the wording is set in
 * one place. fill() picks Italian or Spanish texts and reads the device identifier from the
 * process-wide session each time it runs.
 */
#include "screens/about/about_info.h"

#include "l10n/app_localizations.h"
#include "providers/session_provider.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

AboutInfo::AboutInfo(bool isDialog, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(u"aboutList"_s);
    // The selector names this one widget, so the white background does not spread to the labels
    // inside it.
    list->setStyleSheet(u"QWidget#aboutList { background: white; }"_s);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(isDialog ? 24 : 20, 20, isDialog ? 24 : 20, 20);
    column->setSpacing(0);
    _heading = Theme::label({}, 17, Theme::text, QFont::Bold);
    _heading->setWordWrap(true);
    column->addWidget(_heading);
    column->addSpacing(14);
    for (int i = 0; i < 5; ++i) {
        // AboutRow: the value twice as wide as the label, a small gap under it.
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *label = Theme::label({}, 16, Theme::darkGrey);
        auto *value = Theme::label({}, 16, Theme::text, QFont::Medium);
        label->setWordWrap(true);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The stretch factors share what the spacing leaves: of 310 pixels, 10 are the gap, about
        // 100 go to the label and 200 to the value.
        row->addWidget(label, 1);
        row->addWidget(value, 2);
        column->addLayout(row);
        column->addSpacing(10);
        _rows.append(std::pair<QLabel *, QLabel *>(label, value));
    }
    column->addStretch();
    scroll->setWidget(list);
    outer->addWidget(scroll);
    followLanguage(this, [this] { fill(); });
}

void AboutInfo::fill()
{
    // Every language other than Italian takes the Spanish branch.
    const bool italian = AppLocalizations::current().localeName() == u"it";
    _heading->setText(italian ? u"Entità sviluppatrice del software di fatturazione:"_s
                              : u"Entidad desarrolladora del software de facturación:"_s);
    const std::optional<PosSession> &session = SessionProvider::session();
    const QList<std::pair<QString, QString>> texts {
        {italian ? u"Ragione sociale:"_s : u"Razón social:"_s,
            italian ? u"TECNOLOGIE QUELBY SL"_s : u"TECNOLOGIAS QUELBY SL"_s},
        {italian ? u"P.IVA:"_s : u"NIF:"_s, kMakerTaxId},
        {italian ? u"Nome del software:"_s : u"Nombre del software:"_s, kSoftware},
        {italian ? u"Versione del software:"_s : u"Versión del software:"_s, kVersion},
        {tr("Device ID:"), session ? session->deviceId : QString()},
    };
    // Texts and rows are paired by index, so this list must not grow beyond the five rows the
    // constructor makes. Without a session the device value is empty.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        _rows[i].first->setText(texts[i].first);
        _rows[i].second->setText(texts[i].second);
    }
}

} // namespace quelby
