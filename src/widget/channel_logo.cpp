#include "channel_logo.h"

#include "assets.h"

#include <array>

namespace quelby {

QString channelLogoAsset(const QString &externalSystem)
{
    // The channels the restaurant's server hands orders over from; each has
    // its picture "<name>_s" among the program's assets when it ships one.
    static const std::array<QString, 4> kChannels {QStringLiteral("glovo"), QStringLiteral("ubereats"),
        QStringLiteral("justeat"), QStringLiteral("deliveroo")};
    for (const QString &channel : kChannels) {
        if (channel == externalSystem) {
            const QString asset = channel + QStringLiteral("_s");
            return Assets::exists(asset) ? asset : QString();
        }
    }
    return {};
}

} // namespace quelby
