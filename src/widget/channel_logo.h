#pragma once

#include <QString>

namespace quelby {

// The small logo of an outside ordering channel, from the program's own
// pictures: the channel name picks one entry of a fixed list, so a text from
// the server never becomes a file or resource path. Empty when the channel is
// not on the list or the program carries no picture for it.
QString channelLogoAsset(const QString &externalSystem);

} // namespace quelby
