#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class WideWatcher;

// What the form fields share: the caption above the field (18 pixels in a
// wide window, 15 in a narrow one, 8 above the field), the error text under
// it, the space before and above the control and its share of the row. The
// field itself carries the formField property that the style sheet draws.
class FormFieldFrame : public QWidget
{
    Q_OBJECT
public:
    // Runs the validator of every field under the widget, showing each
    // error; true when none has one.
    static bool validateAll(QWidget *form);

    QLabel *caption() const { return _caption; }
    QLabel *errorLabel() const { return _error; }
    // The error shown now; empty for none.
    QString error() const { return _errorText; }
    bool isWide() const;

    // Shows the error under the field (unless the field hides its text) and
    // turns the outline red; the empty text clears it. A text given here is
    // the owner's to keep in the active language.
    void setError(const QString &error);
    // Runs the field's validator; true when it found nothing. An error it
    // shows is asked again on a language switch, so it reads in the new
    // language.
    virtual bool validate() = 0;

protected:
    FormFieldFrame(const QString &caption, int left, int top, int flex, QWidget *parent);
    // The field: the widget that gets the outline.
    void setField(QWidget *field);
    QWidget *field() const { return _field; }
    void setShowErrorText(bool show) { _showErrorText = show; }
    // Called when the window turns wide or narrow.
    virtual void applyWide(bool wide);
    // Shows what the field's validator answered (validate's own setError).
    void setCheckedError(const QString &error);
    void changeEvent(QEvent *event) override;

private:
    QVBoxLayout *_column;
    QLabel *_caption = nullptr;
    QLabel *_error;
    QWidget *_field = nullptr;
    WideWatcher *_wide;
    QString _errorText;
    bool _showErrorText = true;
    // The error shown came from the validator.
    bool _checked = false;
};

} // namespace quelby
