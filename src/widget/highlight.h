#pragma once

#include <QLabel>

namespace quelby {

// A text in which every occurrence of the searched text, found without
// regard to letter case, is shown in red.
class Highlight : public QLabel
{
    Q_OBJECT
public:
    struct Part
    {
        QString text {};
        bool marked = false;
        bool operator==(const Part &) const = default;
    };

    Highlight(const QString &text, const QString &search, QWidget *parent = nullptr);

    // The text cut into plain and marked parts, the marked ones as written
    // in the text.
    static QList<Part> split(const QString &text, const QString &search);
    const QList<Part> &parts() const { return _parts; }

private:
    QList<Part> _parts;
};

} // namespace quelby
