/*
 * Parses version text into three numbers, pre-release identifiers and build metadata, writes it
 * back, and orders two versions. tryParse peels the text from the right and yields no value at the
 * first malformed part; parse wraps it and throws std::invalid_argument instead. The ordering goes
 * from major down to the pre-release identifiers and relies on the parser having refused leading
 * zeros.
 */
#include "helpers/semantic_version.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Letters, digits and hyphens only, not empty.
bool isIdentifier(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool ok
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

// A numeric part: digits without a leading zero (0 itself excepted) that fit.
std::optional<qint64> number(QStringView text)
{
    if (!isDigits(text) || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    bool ok = false;
    // A value too large fails here: 9223372036854775808 is one past the qint64 limit, so it gives
    // no number.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::strong_ordering compareIdentifiers(const QString &a, const QString &b)
{
    const bool numericA = isDigits(a);
    const bool numericB = isDigits(b);
    if (numericA && numericB) {
        // Without leading zeros a longer number is the larger one, so no
        // value can overflow here.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        // At equal length, text order is numeric order: "19" comes before "21".
        return a.compare(b) <=> 0;
    }
    // A numeric identifier ranks below one with letters or hyphens, so "1.0.0-1" precedes
    // "1.0.0-alpha".
    if (numericA != numericB)
        return numericA ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b, Qt::CaseSensitive) <=> 0;
}

} // namespace

SemanticVersion::SemanticVersion(
    qint64 major, qint64 minor, qint64 patch, QStringList preRelease, QString build)
    : _major(major)
    , _minor(minor)
    , _patch(patch)
    , _preRelease(std::move(preRelease))
    , _build(std::move(build))
{ }

std::optional<SemanticVersion> SemanticVersion::tryParse(const QString &text)
{
    QStringView rest(text);
    QString build;
    // The build part is cut off first because it may itself contain hyphens: in "1.0.0+a-b" the
    // dash must not start a pre-release.
    const qsizetype plus = rest.indexOf(u'+');
    if (plus >= 0) {
        const QStringView meta = rest.mid(plus + 1);
        for (const QStringView part : meta.split(u'.')) {
            if (!isIdentifier(part))
                return std::nullopt;
        }
        build = meta.toString();
        rest = rest.left(plus);
    }
    QStringList preRelease;
    // Only the first hyphen divides, so "1.0.0-x-y" carries the single identifier "x-y".
    const qsizetype dash = rest.indexOf(u'-');
    if (dash >= 0) {
        for (const QStringView part : rest.mid(dash + 1).split(u'.')) {
            // Here "01" is refused as a number with a leading zero, while "0a" passes because it
            // is not all digits.
            if (!isIdentifier(part) || (isDigits(part) && !number(part)))
                return std::nullopt;
            preRelease.append(part.toString());
        }
        rest = rest.left(dash);
    }
    const QList<QStringView> core = rest.split(u'.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = number(core.at(0));
    const auto minor = number(core.at(1));
    const auto patch = number(core.at(2));
    if (!major || !minor || !patch)
        return std::nullopt;
    return SemanticVersion(*major, *minor, *patch, preRelease, build);
}

SemanticVersion SemanticVersion::parse(const QString &text)
{
    if (auto version = tryParse(text))
        return *version;
    throw std::invalid_argument(u"not a semantic version: \"%1\""_s.arg(text).toStdString());
}

QString SemanticVersion::toString() const
{
    QString text = u"%1.%2.%3"_s.arg(_major).arg(_minor).arg(_patch);
    if (!_preRelease.isEmpty())
        text += u'-' + _preRelease.join(u'.');
    if (!_build.isEmpty())
        text += u'+' + _build;
    return text;
}

// Build metadata takes no part: "1.0.0+a" and "1.0.0+b" compare as equal.
std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion &other) const
{
    if (auto c = _major <=> other._major; c != 0)
        return c;
    if (auto c = _minor <=> other._minor; c != 0)
        return c;
    if (auto c = _patch <=> other._patch; c != 0)
        return c;
    // A release ranks above its pre-releases.
    if (_preRelease.isEmpty() || other._preRelease.isEmpty())
        return _preRelease.isEmpty() <=> other._preRelease.isEmpty();
    const qsizetype common = qMin(_preRelease.size(), other._preRelease.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (auto c = compareIdentifiers(_preRelease.at(i), other._preRelease.at(i)); c != 0)
            return c;
    }
    // With all shared identifiers equal, the longer list is the greater: "1.0.0-rc" precedes
    // "1.0.0-rc.1".
    return _preRelease.size() <=> other._preRelease.size();
}

} // namespace quelby
