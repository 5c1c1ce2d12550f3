#include "highlight.h"

#include "theme.h"

namespace quelby {

namespace {

// The text lower-cased letter by letter, and for each of its code units
// where the letter it comes from starts and ends in the text: a letter may
// change its length when lower-cased ("İ" becomes "i" and a combining dot),
// and a match is marked in the text as written.
struct Lowered
{
    QString text;
    QList<qsizetype> from;
    QList<qsizetype> to;
};

Lowered lowered(const QString &text)
{
    Lowered out;
    out.text.reserve(text.size());
    out.from.reserve(text.size());
    out.to.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype length
            = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2
                                                                                                        : 1;
        const QString letter = text.mid(at, length).toLower();
        out.text += letter;
        for (qsizetype i = 0; i < letter.size(); ++i) {
            out.from.append(at);
            out.to.append(at + length);
        }
        at += length;
    }
    return out;
}

} // namespace

QList<Highlight::Part> Highlight::split(const QString &text, const QString &search)
{
    if (search.isEmpty())
        return {{text, false}};
    const Lowered lower = lowered(text);
    const QString lowerSearch = search.toLower();
    QList<Part> parts;
    qsizetype from = 0; // in the text
    qsizetype lowerFrom = 0; // in the lowered text
    while (true) {
        const qsizetype found = lower.text.indexOf(lowerSearch, lowerFrom);
        if (found < 0)
            break;
        const qsizetype at = lower.from.at(found);
        if (at < from) {
            // Begins inside the letter the last match ended in.
            lowerFrom = found + 1;
            continue;
        }
        const qsizetype end = lower.to.at(found + lowerSearch.size() - 1);
        if (at > from)
            parts.append({text.mid(from, at - from), false});
        parts.append({text.mid(at, end - at), true});
        from = end;
        lowerFrom = found + lowerSearch.size();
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
