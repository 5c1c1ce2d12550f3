#include "printer/print_text.h"

#include "models/helpers/report_language.h"
#include "models/helpers/uuid_gen.h"
#include "printer/esc_pos_generator.h"

#include <QLocale>
#include <QMutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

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

// Stands for a character without a transliteration while a name is cut
// into words, so that it stays in its word; it prints as "?".
constexpr QChar kNoLatin = QChar(0xFFFD);

// A character above Latin-1 that the code table lacks. Everything up to
// U+00FF prints as itself or, for the controls, as the encoder decides.
bool lacks(char32_t u)
{
    return u >= 0x100 && !EscPosGenerator::inCodeTable(u);
}

bool isMark(char32_t u)
{
    const QChar::Category category = QChar::category(u);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// ICU's "Any-Latin; Latin-ASCII", built once: building it reads its rules,
// which takes far longer than a ticket. One transliterator is not safe for
// two threads at once (documents are built off the window's thread), so
// its uses take turns. Without it (ICU's data missing) a text prints as if
// nothing had a transliteration.
class Latin
{
public:
    static QString of(const QString &run)
    {
        static Latin instance;
        return instance.transliterate(run);
    }

private:
    Latin()
    {
        UErrorCode status = U_ZERO_ERROR;
        _transliterator.reset(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            _transliterator.reset();
    }

    QString transliterate(const QString &run)
    {
        if (!_transliterator)
            return run;
        icu::UnicodeString text(reinterpret_cast<const char16_t *>(run.constData()), int32_t(run.size()));
        {
            const QMutexLocker lock(&_mutex);
            _transliterator->transliterate(text);
        }
        return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
    }

    QMutex _mutex;
    std::unique_ptr<icu::Transliterator> _transliterator;
};

// What prints for a character the transliteration left outside the table:
// nothing for a mark left alone or an invisible format character (a joiner,
// a direction mark), the letter for a letter with a mark ("ﬁ" as "fi"),
// else `unknown`.
QString fallback(char32_t u, QChar unknown)
{
    if (isMark(u) || QChar::category(u) == QChar::Other_Format)
        return {};
    const QString single = QString::fromUcs4(&u, 1);
    const QString decomposed = single.normalized(QString::NormalizationForm_KD);
    QString out;
    if (decomposed != single) {
        for (const QChar c : decomposed) {
            if (isMark(c.unicode()))
                continue;
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || lacks(c.unicode()))
                return QString(unknown);
            out.append(c);
        }
    }
    return out.isEmpty() ? QString(unknown) : out;
}

// The code point at `i`, moving `i` past it.
char32_t nextPoint(const QString &text, qsizetype &i)
{
    const QChar c = text.at(i++);
    if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i++));
    return c.unicode();
}

// Letters, digits, "_" and the marks on them make words, in every script;
// everything else separates and disappears.
bool isWordPoint(char32_t u)
{
    return u == U'_' || QChar::isLetterOrNumber(u) || isMark(u);
}

// Where the run of points that are (`word`) or are not word points starting
// at `i` ends.
qsizetype runEnd(const QString &text, qsizetype i, bool word)
{
    while (i < text.size()) {
        qsizetype next = i;
        if (isWordPoint(nextPoint(text, next)) != word)
            break;
        i = next;
    }
    return i;
}

} // namespace

QString printableText(const QString &raw, QChar unknown)
{
    // Nearly every text is held by the table as it is, and costs one look.
    if (std::none_of(raw.cbegin(), raw.cend(), [](QChar c) { return lacks(c.unicode()); }))
        return raw;
    // A letter typed as its base and a separate mark is joined first, so
    // that it prints as the letter of the table where there is one.
    const QString text = raw.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (!lacks(text.at(i).unicode())) {
            out.append(text.at(i++));
            continue;
        }
        // The run is transliterated whole: a script reads its letters in
        // their context.
        const qsizetype begin = i;
        while (i < size && lacks(text.at(i).unicode()))
            ++i;
        const QString latin = Latin::of(text.mid(begin, i - begin));
        for (qsizetype k = 0; k < latin.size();) {
            const char32_t u = nextPoint(latin, k);
            if (lacks(u))
                out.append(fallback(u, unknown));
            else
                out.append(QChar(char16_t(u)));
        }
    }
    return out;
}

QStringList splitName(const QString &text, int width)
{
    QStringList segments;
    QString current;
    const auto add = [&](const QString &word) {
        // The joining space counts even while the segment is empty, so a
        // word as long as the width starts after an empty segment.
        if (current.size() + 1 + word.size() > width) {
            segments.append(current);
            current = word;
        } else {
            if (!current.isEmpty())
                current.append(u' ');
            current.append(word);
        }
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype begin = runEnd(text, i, false);
        i = runEnd(text, begin, true);
        if (i == begin)
            continue;
        // A transliteration may read as several words ("寿司" as
        // "shou si"): each takes its place on the segments.
        const QString printable = printableText(text.mid(begin, i - begin), kNoLatin);
        qsizetype w = 0;
        while (w < printable.size()) {
            while (w < printable.size() && printable.at(w).isSpace())
                ++w;
            const qsizetype from = w;
            while (w < printable.size() && !printable.at(w).isSpace())
                ++w;
            if (w > from)
                add(printable.mid(from, w - from).replace(kNoLatin, u'?'));
        }
    }
    segments.append(current);
    return segments;
}

QStringList splitPrintedName(const QString &text, int width)
{
    QStringList segments = splitName(text, width);
    if (std::all_of(segments.cbegin(), segments.cend(), [](const QString &s) { return s.isEmpty(); }))
        return {QStringLiteral("?")};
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
