#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

class QLabel;

namespace quelby {

// The empty state of a list: an icon, a title, a text and a control, in a
// centred column.
class NoData : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title {};
        QString text {};
        QWidget *control = nullptr;
        QString icon {}; // asset name, optional
        int iconSize = 40;
        QColor iconColor {};
        QColor textColor {}; // invalid: the default navy
    };

    explicit NoData(Options options, QWidget *parent = nullptr);

    // The texts again, in another language; a text line exists only when
    // the options gave one.
    void setTitle(const QString &title);
    void setText(const QString &text);

private:
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
};

// The line above a list whose answer held more entries than are taken: it
// says that only the first ones are shown. Hidden while nothing was left out;
// follows a language switch.
class ListCutNote : public QLabel
{
    Q_OBJECT
public:
    explicit ListCutNote(QWidget *parent = nullptr);
    // `shown` entries are on the list, `leftOut` more were not taken.
    void setCut(qsizetype shown, qsizetype leftOut);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    qsizetype _shown = 0;
    qsizetype _leftOut = 0;
};

} // namespace quelby
