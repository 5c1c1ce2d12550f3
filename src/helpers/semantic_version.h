#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

namespace quelby {

// A version number "MAJOR.MINOR.PATCH", optionally followed by a pre-release
// ("-beta.2") and build metadata ("+45"). Ordered the usual way: numbers part
// by part, a pre-release below its release, pre-release identifiers one by one
// (numeric ones by value and below alphanumeric ones, a longer list above its
// prefix); build metadata takes no part in the order.
class SemanticVersion
{
public:
    SemanticVersion() = default;
    SemanticVersion(
        qint64 major, qint64 minor, qint64 patch, QStringList preRelease = {}, QString build = {});

    // Throws std::invalid_argument naming the text when it is no such version
    // (missing or extra parts, leading zeros, empty identifiers, signs, spaces).
    static SemanticVersion parse(const QString &text);
    static std::optional<SemanticVersion> tryParse(const QString &text);

    qint64 major() const { return _major; }
    qint64 minor() const { return _minor; }
    qint64 patch() const { return _patch; }
    const QStringList &preRelease() const { return _preRelease; }
    const QString &build() const { return _build; }

    QString toString() const;

    std::strong_ordering operator<=>(const SemanticVersion &other) const;
    // Equal in the order: build metadata is not compared.
    bool operator==(const SemanticVersion &other) const { return (*this <=> other) == 0; }

private:
    qint64 _major = 0;
    qint64 _minor = 0;
    qint64 _patch = 0;
    QStringList _preRelease;
    QString _build;
};

} // namespace quelby
