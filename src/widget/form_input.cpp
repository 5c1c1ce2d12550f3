/*
 * Wraps either a one-line or a multi-line Qt editor in the labelled frame, with exactly one of
 * _line and _multi set. A user's edit goes to edited, which cuts it to the bound, runs the filters
 * in order, writes the result back if it differs and then calls onChanged. Two flags keep the
 * field's own writes from passing as the user's: _filtering during the write-back, _settingText
 * during setText. The multi-line editor also gets its height from its laid-out lines.
 */
#include "form_input.h"

#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace quelby {

namespace {
Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::number:
        return Qt::ImhDigitsOnly;
    case KeyboardType::decimal:
        return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::phone:
        return Qt::ImhDialableCharactersOnly;
    case KeyboardType::email:
        return Qt::ImhEmailCharactersOnly;
    case KeyboardType::text:
        break;
    }
    return Qt::ImhNone;
}

// A multi-line field that takes a paste or a drop only up to its bound: the
// rest is never laid out, not even for a moment (a few million pasted
// characters hold the window for seconds). Typing one character past it is
// cut by the field's own edit check.
class BoundedPlainTextEdit : public QPlainTextEdit
{
public:
    BoundedPlainTextEdit(const QString &text, int maxLength)
        : QPlainTextEdit(text)
        , _maxLength(maxLength)
    { }

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source || !source->hasText() || isReadOnly())
            return;
        const QTextCursor cursor = textCursor();
        // What stays after the insert: the document counts a closing paragraph mark as a
        // character, and the selection is about to be replaced. With a bound of 1000 and 990
        // characters, 5 of them selected, kept is 991 - 1 - 5 = 985 and room is 15.
        const qsizetype kept
            = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
        const qsizetype room = qMax<qsizetype>(0, _maxLength - kept);
        QString text = source->text();
        if (text.size() > room) {
            text.truncate(room);
            // Never half a character.
            if (!text.isEmpty() && text.back().isHighSurrogate())
                text.chop(1);
        }
        insertPlainText(text);
        ensureCursorVisible();
    }

private:
    const int _maxLength;
};
} // namespace

FormInput::FormInput(Options options, QWidget *parent)
    : FormFieldFrame(options.label, options.left, options.top, options.flex, parent)
    , _options(std::move(options))
{
    // No maxLines means no line limit, so only a given value of 1 or less makes the single line.
    const bool single = _options.maxLines && *_options.maxLines <= 1;
    if (single) {
        _line = new QLineEdit(_options.value);
        _line->setMaxLength(_options.maxLength);
        _line->setPlaceholderText(_options.hint);
        _line->setReadOnly(_options.readOnly);
        _line->setInputMethodHints(hintsFor(_options.keyboardType));
        // textEdited comes only from the user, so this branch needs no _settingText guard.
        connect(_line, &QLineEdit::textEdited, this, &FormInput::edited);
        setField(_line);
    } else {
        _multi = new BoundedPlainTextEdit(_options.value, _options.maxLength);
        _multi->setPlaceholderText(_options.hint);
        _multi->setReadOnly(_options.readOnly);
        _multi->setInputMethodHints(hintsFor(_options.keyboardType));
        _multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _multi->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        _multi->setTabChangesFocus(true);
        _multi->document()->setDocumentMargin(0);
        // From two lines up the text has room above and below it.
        if (_options.maxLines && *_options.maxLines >= 2)
            _multi->setProperty("padded", true);
        // textChanged comes for setPlainText too, so setText must be told apart here; the height
        // has to follow in both cases.
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            if (!_settingText)
                edited();
            fitHeight();
        });
        // A new width can wrap the same text into more or fewer lines with no textChanged, so the
        // layout's size is watched as well.
        connect(_multi->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &FormInput::fitHeight);
        setField(_multi);
        fitHeight();
    }
}

QString FormInput::text() const
{
    return _line ? _line->text() : _multi->toPlainText();
}

void FormInput::setText(const QString &text)
{
    if (text == this->text())
        return;
    _settingText = true;
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
    _settingText = false;
}

void FormInput::setReadOnly(bool readOnly)
{
    _options.readOnly = readOnly;
    if (_line)
        _line->setReadOnly(readOnly);
    else
        _multi->setReadOnly(readOnly);
}

void FormInput::edited()
{
    // The write-back below makes a multi-line editor emit textChanged, which would land here again
    // and report twice.
    if (_filtering)
        return;
    QString value = text().left(_options.maxLength);
    for (const Filter &filter : std::as_const(_options.inputFormatters))
        value = filter(value);
    if (value != text()) {
        // Put the filtered text back, keeping the cursor at the same end.
        _filtering = true;
        if (_line) {
            // Counted from the end, since a filter may remove what was just typed before the
            // cursor. In 12a3 with the cursor after the a, fromEnd is 1; the filtered 123 puts it
            // at 3 - 1 = 2, still before the 3.
            const int fromEnd = int(_line->text().size()) - _line->cursorPosition();
            _line->setText(value);
            _line->setCursorPosition(qMax(0, int(value.size()) - fromEnd));
        } else {
            QTextCursor cursor = _multi->textCursor();
            const int fromEnd = int(_multi->toPlainText().size()) - cursor.position();
            _multi->setPlainText(value);
            cursor = _multi->textCursor();
            cursor.setPosition(qMax(0, int(value.size()) - fromEnd));
            _multi->setTextCursor(cursor);
        }
        _filtering = false;
    }
    if (_options.onChanged)
        _options.onChanged(value);
}

int FormInput::visibleLines() const
{
    if (_line)
        return 1;
    int lines = 0;
    // A block not laid out yet reports no lines but still counts as one.
    for (QTextBlock block = _multi->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    if (_options.maxLines)
        lines = qMin(lines, *_options.maxLines);
    return qMax(1, lines);
}

void FormInput::fitHeight()
{
    if (!_multi)
        return;
    // Grow with the text, up to the line limit; beyond it the field scrolls.
    const int lineHeight = _multi->fontMetrics().lineSpacing();
    const int padding = _multi->property("padded").toBool() ? 2 * 14 : 2 * 6;
    // Three lines of 20 pixels in an unpadded field with a frame of 1 give 60 + 12 + 2 + 2 = 76; a
    // single such line gives 36 and is raised to 46.
    const int height = qMax(46, visibleLines() * lineHeight + padding + 2 * _multi->frameWidth() + 2);
    // Setting the height can lay the text out anew and lead back here, so an unchanged height is
    // left alone.
    if (_multi->height() != height)
        _multi->setFixedHeight(height);
}

bool FormInput::validate()
{
    const QString error = _options.validator ? _options.validator(text()) : QString();
    setCheckedError(error);
    return error.isEmpty();
}

void FormInput::setHint(const QString &hint)
{
    _options.hint = hint;
    if (_line)
        _line->setPlaceholderText(hint);
    if (_multi)
        _multi->setPlaceholderText(hint);
}

} // namespace quelby
