/*
 * Lays out the caption, the field and its error text in one column, and keeps their look in step
 * with the window's width and the current error. A subclass builds its control and passes it to
 * setField, which also puts the error label below it. setError shows a text from its caller;
 * setCheckedError marks it as the validator's, so a language change runs validate again.
 */
#include "form_field_frame.h"

#include "theme.h"
#include "wide_watcher.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

FormFieldFrame::FormFieldFrame(const QString &caption, int left, int top, int flex, QWidget *parent)
    : QWidget(parent)
    , _column(new QVBoxLayout(this))
    , _error(Theme::label(QString(), 12, Theme::red))
    , _wide(new WideWatcher(this))
{
    _column->setContentsMargins(left, top, 0, 0);
    _column->setSpacing(0);
    if (!caption.isEmpty()) {
        _caption = Theme::label(caption, 18, Theme::darkGrey);
        _caption->setWordWrap(true);
        _column->addWidget(_caption);
        _column->addSpacing(8);
    }
    _error->setWordWrap(true);
    _error->hide();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(flex);
    setSizePolicy(policy);
    connect(_wide, &WideWatcher::wideChanged, this, &FormFieldFrame::applyWide);
}

bool FormFieldFrame::isWide() const
{
    return _wide->wide();
}

void FormFieldFrame::setField(QWidget *field)
{
    _field = field;
    field->setProperty("formField", true);
    _column->addWidget(field);
    _column->addSpacing(2);
    _column->addWidget(_error);
    // The watcher's signal tells of later changes, so the new field takes the present width here.
    applyWide(_wide->wide());
}

void FormFieldFrame::applyWide(bool wide)
{
    if (_caption)
        _caption->setFont(Theme::font(wide ? 18 : 15));
    if (_field)
        Theme::setStyleProperty(_field, "wide", wide);
}

void FormFieldFrame::setCheckedError(const QString &error)
{
    setError(error);
    // Set after setError, which clears the flag; in the other order the mark would be lost.
    _checked = !error.isEmpty();
}

void FormFieldFrame::changeEvent(QEvent *event)
{
    // The form has had the event first (a parent passes it on to its
    // children after its own texts), so a check that reads them reads the
    // new ones.
    if (event->type() == QEvent::LanguageChange && _checked)
        validate();
    QWidget::changeEvent(event);
}

void FormFieldFrame::setError(const QString &error)
{
    _checked = false;
    _errorText = error;
    _error->setText(error);
    _error->setVisible(_showErrorText && !error.isEmpty());
    if (_field)
        Theme::setStyleProperty(_field, "error", !error.isEmpty());
}

bool FormFieldFrame::validateAll(QWidget *form)
{
    bool valid = true;
    // validate stands left of && so that a field after a failed one still runs and shows its own
    // error.
    for (FormFieldFrame *field : form->findChildren<FormFieldFrame *>())
        valid = field->validate() && valid;
    return valid;
}

} // namespace quelby
