/*
 * Switches one page between its states by showing, hiding and relabelling widgets that are built
 * once. The busy flag chooses between the button and the loader, while the list of records not
 * carried over chooses the message and the lines under it. Every text is set in retranslate from
 * the stored list, so a change of language rebuilds the whole page without the caller.
 */
#include "screens/error/error_screen.h"

#include "widget/big_button.h"
#include "widget/loader.h"
#include "widget/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

ErrorScreen::ErrorScreen(bool busy, std::function<void()> onContinue, QWidget *parent)
    : StartFrame(parent)
    , _message(Theme::label(QString(), 18, Theme::text))
    , _notCarriedText(Theme::label(QString(), 14, Theme::text))
    , _loader(new Loader)
    , _continue(new BigButton(QString(), std::move(onContinue)))
{
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    column()->addWidget(_message);
    _notCarriedText->setWordWrap(true);
    _notCarriedText->setAlignment(Qt::AlignCenter);
    _notCarriedText->hide();
    column()->addWidget(_notCarriedText);
    column()->addWidget(_loader, 0, Qt::AlignHCenter);
    column()->addWidget(_continue);
    retranslate();
    setBusy(busy);
}

void ErrorScreen::setBusy(bool busy)
{
    _busy = busy;
    // While busy there is no button at all, so a second re-initialisation
    // cannot start.
    _continue->setVisible(!busy);
    _loader->setVisible(busy);
}

void ErrorScreen::setNotCarried(const QList<DB::NotCarried> &notCarried)
{
    // Kept as a copy because retranslate needs it again at each change of language. An empty list
    // brings back the resync message and hides the lines.
    _notCarried = notCarried;
    _notCarriedText->setVisible(!_notCarried.isEmpty());
    retranslate();
}

void ErrorScreen::retranslate()
{
    _continue->setText(tr("Continue"));
    if (_notCarried.isEmpty()) {
        _message->setText(tr("We need to resync the data to update the app, please wait a few minutes."));
        _notCarriedText->clear();
        return;
    }
    _message->setText(tr("These records could not be read from the damaged file and were not carried over:"));
    // A file damaged all over names its first stretches only.
    constexpr qsizetype kNamed = 8;
    QStringList lines;
    for (qsizetype i = 0; i < qMin(kNamed, _notCarried.size()); ++i) {
        const DB::NotCarried &entry = _notCarried.at(i);
        // The order of the tests matters: an entry without a table stands for the whole file, and
        // a count of unwritten rows wins over the row range.
        if (entry.table.isEmpty()) {
            lines.append(tr("The whole file"));
        } else if (entry.notWritten > 0) {
            // Both values go into one arg call, so a "%2" inside a table name is not taken for a
            // placeholder.
            lines.append(tr("%1: rows not written: %2").arg(entry.table, QString::number(entry.notWritten)));
        } else {
            // The range is shown from row 1 at the lowest, and an end of 0 or less means it is
            // open: 0 to 0 reads "rows from 1 on", 0 to 40 reads "rows 1 to 40".
            const QString from = QString::number(qMax<qint64>(entry.fromRowid, 1));
            lines.append(entry.toRowid > 0
                    ? tr("%1: rows %2 to %3").arg(entry.table, from, QString::number(entry.toRowid))
                    : tr("%1: rows from %2 on").arg(entry.table, from));
        }
    }
    // With 11 entries, eight are named and this line says "and 3 more".
    if (_notCarried.size() > kNamed)
        lines.append(tr("and %1 more").arg(_notCarried.size() - kNamed));
    _notCarriedText->setText(lines.join(u'\n'));
}

void ErrorScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    StartFrame::changeEvent(event);
}

} // namespace quelby
