#include "highlight.h"

#include "theme.h"

namespace quelby {

QList<Highlight::Part> Highlight::split(const QString &text, const QString &search)
{
    if (search.isEmpty())
        return {{text, false}};
    const QString lowerText = text.toLower();
    const QString lowerSearch = search.toLower();
    QList<Part> parts;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowerText.indexOf(lowerSearch, from);
        if (at < 0)
            break;
        if (at > from)
            parts.append({text.mid(from, at - from), false});
        parts.append({text.mid(at, lowerSearch.size()), true});
        from = at + lowerSearch.size();
    }
    if (from < text.size())
        parts.append({text.mid(from), false});
    return parts;
}

Highlight::Highlight(const QString &text, const QString &search, QWidget *parent)
    : QLabel(parent)
    , _parts(split(text, search))
{
    setFont(Theme::font(14));
    setTextFormat(Qt::RichText);
    QString html;
    for (const Part &part : std::as_const(_parts)) {
        const QString escaped = part.text.toHtmlEscaped();
        html += part.marked
            ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Theme::red.name(), escaped)
            : escaped;
    }
    setText(QStringLiteral("<span style=\"color:black\">%1</span>").arg(html));
}

} // namespace quelby
