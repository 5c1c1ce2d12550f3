#pragma once

#include <QObject>
#include <QString>

namespace quelby {

// The text of a field held by the field's owner, so that the owner can read
// and set it while the field is shown (a keypad feeding a read-only field,
// a form reading its amounts). Fields bound to it show every change at once.
class TextController : public QObject
{
    Q_OBJECT
public:
    explicit TextController(QString text = {}, QObject *parent = nullptr)
        : QObject(parent)
        , _text(std::move(text))
    { }

    const QString &text() const { return _text; }
    void setText(const QString &text)
    {
        if (text == _text)
            return;
        _text = text;
        emit textChanged(_text);
    }

signals:
    void textChanged(const QString &text);

private:
    QString _text;
};

} // namespace quelby
