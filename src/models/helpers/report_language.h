#pragma once

#include <QString>
#include <QStringView>

namespace quelby {

// The languages the printed reports are laid out in. The labels of a report
// are part of its printed layout, so they live with the report rather than in
// the application's text catalogue.
enum class ReportLanguage { english, spanish, italian };

// The report language of a language code: "it" (also "it_IT", "it-IT") is
// Italian, "es" Spanish, anything else English.
inline ReportLanguage reportLanguage(QStringView code)
{
    const QStringView base = code.left(2);
    if (code.size() > 2 && code[2] != u'_' && code[2] != u'-')
        return ReportLanguage::english;
    if (base.compare(u"it", Qt::CaseInsensitive) == 0)
        return ReportLanguage::italian;
    if (base.compare(u"es", Qt::CaseInsensitive) == 0)
        return ReportLanguage::spanish;
    return ReportLanguage::english;
}

// One label of a report in its three languages.
struct ReportLabel
{
    const char16_t *english;
    const char16_t *spanish;
    const char16_t *italian;

    QString in(ReportLanguage language) const
    {
        switch (language) {
        case ReportLanguage::spanish:
            return QString::fromUtf16(spanish);
        case ReportLanguage::italian:
            return QString::fromUtf16(italian);
        case ReportLanguage::english:
            break;
        }
        return QString::fromUtf16(english);
    }
};

// An amount as a report prints it: brought to cents, exactly two decimals.
QString reportAmount(double value);

} // namespace quelby
