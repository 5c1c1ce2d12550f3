#include "printer/print_text.h"

#include "models/helpers/report_language.h"
#include "models/helpers/uuid_gen.h"
#include "printer/esc_pos_generator.h"

#include <QLocale>

#include <algorithm>

namespace quelby {

QString prepareText(const QString &raw)
{
    // A letter typed as its base and a separate mark ("n" and U+0303) is
    // joined first, so that it folds as the letter it shows and stays one
    // character of its word.
    const bool composes = std::any_of(raw.cbegin(), raw.cend(), [](QChar c) { return c.unicode() >= 0x300; });
    const QString text = composes ? raw.normalized(QString::NormalizationForm_C) : raw;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'¿':
        case u'¡':
        case u'º':
        case u'ª':
            break;
        case u'ñ':
        case u'Ñ':
            out.append(u'n');
            break;
        case u'á':
        case u'Á':
            out.append(u'a');
            break;
        case u'é':
        case u'É':
            out.append(u'e');
            break;
        case u'í':
        case u'Í':
            out.append(u'i');
            break;
        case u'ó':
        case u'Ó':
            out.append(u'o');
            break;
        case u'ú':
        case u'Ú':
            out.append(u'u');
            break;
        case u'ü':
        case u'Ü':
            out.append(u'U');
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

namespace {

// Letters and digits the printer's code table holds make words: an accented
// letter is part of its word ("Caffè", "più"), never a separator that
// disappears, and so is a letter that prints without its mark ("Dvořák"
// prints "Dvorak"). Letters it cannot print still separate, so that a
// wrapped name always prints.
bool isWordChar(QChar c)
{
    if (c == u'_')
        return true;
    if (!c.isLetterOrNumber())
        return false;
    return c.unicode() <= 0xFF || EscPosGenerator::printsAsLetter(c.unicode());
}

} // namespace

QStringList splitName(const QString &text, int width)
{
    QStringList segments;
    QString current;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        while (i < size && !isWordChar(text.at(i)))
            ++i;
        const qsizetype begin = i;
        while (i < size && isWordChar(text.at(i)))
            ++i;
        if (i == begin)
            continue;
        const QStringView word = QStringView(text).mid(begin, i - begin);
        // The joining space counts even while the segment is empty, so a
        // word as long as the width starts after an empty segment.
        if (current.size() + 1 + word.size() > width) {
            segments.append(current);
            current = word.toString();
        } else {
            if (!current.isEmpty())
                current.append(u' ');
            current.append(word);
        }
    }
    segments.append(current);
    return segments;
}

QList<PosOrderItem> getItemOptions(const PosOrderItem &line, const QMap<ItemId, QList<PosOrderItem>> &options)
{
    const bool localUsable = !line.localId.isEmpty() && line.localId != QStringView(kZeroUuid);
    const ItemId first = localUsable ? ItemId(line.localId) : ItemId(line.id);
    const ItemId second = line.id != 0 ? ItemId(line.id) : ItemId(line.localId);
    QList<PosOrderItem> found = options.value(first);
    if (second != first) {
        const auto it = options.constFind(second);
        if (it != options.cend())
            found.append(*it);
    }
    return found;
}

QString printAmount(double value)
{
    return reportAmount(value);
}

QString printPercent(double value)
{
    QString text = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text.append(QStringLiteral(".0"));
    return text;
}

QString printedName(const PosOrderItem &line, bool component)
{
    QString name = line.getName(component);
    if (line.weight >= 1)
        name += QStringLiteral(", ") + QString::number(line.weight) + u'g';
    return name;
}

QString multiplierText(qint64 part, qint64 whole)
{
    if (whole == 0)
        return {};
    const qint64 times = part / whole;
    return times >= 2 ? QString::number(times) + QStringLiteral("x ") : QString();
}

} // namespace quelby
