/*
 * Checks the form of an address by splitting it at the last "@" and testing each side on its own,
 * through views that copy nothing. The length limits count UTF-16 units, not bytes.
 */
#include "helpers/email_check.h"

#include <QList>
#include <QStringView>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr qsizetype kMaxAddress = 254;
constexpr qsizetype kMaxLocal = 64;
constexpr qsizetype kMaxLabel = 63;

bool isAsciiAlnum(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A letter or digit of any alphabet.
bool isAlnum(QChar c)
{
    // Tested one UTF-16 unit at a time, so a letter stored as a surrogate pair is refused.
    return isAsciiAlnum(c) || (c.unicode() > 0x7f && c.isLetterOrNumber());
}

bool isLocalChar(QChar c)
{
    static const QString kSpecials = u"!#$%&'*+/=?^_`{|}~-"_s;
    return isAlnum(c) || kSpecials.contains(c);
}

bool isLocalPart(QStringView local)
{
    if (local.isEmpty() || local.size() > kMaxLocal)
        return false;
    if (local.front() == u'.' || local.back() == u'.' || local.contains(u".."))
        return false;
    for (const QChar c : local) {
        if (c != u'.' && !isLocalChar(c))
            return false;
    }
    return true;
}

bool isLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > kMaxLabel || label.front() == u'-' || label.back() == u'-')
        return false;
    for (const QChar c : label) {
        if (c != u'-' && !isAlnum(c))
            return false;
    }
    return true;
}

bool isDomain(QStringView domain)
{
    // The split keeps empty parts, so "a..de" and "a.de." each yield an empty label, which
    // isLabel() refuses.
    const QList<QStringView> labels = domain.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QStringView label : labels) {
        if (!isLabel(label))
            return false;
    }
    // A top-level domain is never a number ("a@1.2" is no address).
    bool allDigits = true;
    // One character that is no digit is enough: "a.1b" passes, "a.12" does not.
    for (const QChar c : labels.last())
        allDigits = allDigits && c.isDigit();
    return !allDigits;
}

} // namespace

bool isValidEmail(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxAddress)
        return false;
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0)
        return false;
    const QStringView whole(text);
    return isLocalPart(whole.left(at)) && isDomain(whole.mid(at + 1));
}

} // namespace quelby
