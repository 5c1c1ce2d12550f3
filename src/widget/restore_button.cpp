/*
 * Stacks a question over a clickable line of text, centred at the top, and runs the given action
 * on a click. The link is a push button that paints only its text, so it keeps a button's keyboard
 * and click handling without its looks.
 */
#include "restore_button.h"

#include "follow_language.h"
#include "theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelby {

namespace {
// A text that runs an action when clicked, without a hover tint.
class LinkText : public QPushButton
{
public:
    LinkText(const QString &text, std::function<void()> action, QWidget *parent)
        : QPushButton(text, parent)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(Theme::font(14, QFont::Light));
        // A finger's height although it reads as a line of text.
        setMinimumHeight(44);
        // Tab reaches the link, but a click does not take the focus from the field being typed in.
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
            // An empty std::function would throw when called.
            if (action)
                action();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Theme::red);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};
} // namespace

RestoreButton::RestoreButton(std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto *question = Theme::label(QString(), 14, Theme::brown, QFont::Light);
    question->setAlignment(Qt::AlignCenter);
    column->addWidget(question, 0, Qt::AlignHCenter);
    auto *link = new LinkText(QString(), std::move(action), this);
    _link = link;
    column->addWidget(_link, 0, Qt::AlignHCenter);
    // Both labels start empty and get their texts only here, so the same code serves the first
    // language and a later change.
    followLanguage(this, [question, link] {
        question->setText(tr("Having trouble logging in?"));
        link->setText(tr("Restore your password"));
    });
}

} // namespace quelby
