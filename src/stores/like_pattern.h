#pragma once

#include <QString>

namespace quelby {

// Typed text placed in a LIKE pattern: its own "%" and "_" are letters to
// match, not wildcards. Bound to the condition made by likeCondition.
inline QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Typed text as unicode_upper gives stored text: upper case for every script,
// and composed (NFC), so that an accent typed as a letter and a combining mark
// meets the same accent stored as one letter, and the other way round.
inline QString searchUpper(const QString &text)
{
    return text.toUpper().normalized(QString::NormalizationForm_C);
}

// "expression LIKE ? ESCAPE '\'": the condition that reads likeLiteral's escapes.
inline QString likeCondition(const QString &expression)
{
    return expression + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

} // namespace quelby
