#pragma once

#include "services/network_info.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>

namespace quelby {

// The machine's local-network address from its network interfaces: a Wi-Fi
// interface first, then a wired one, then any other that is up.
class SystemNetworkInfo final : public NetworkInfo
{
public:
    // One address of one interface.
    struct Candidate
    {
        QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
        QNetworkInterface::InterfaceFlags flags {};
        QHostAddress address {};
    };

    QString wifiAddress() const override;

    // The address chosen among the candidates: IPv4, not loopback or
    // link-local, on an interface that is up and running; the best kind of
    // interface wins, and among equals the first.
    static QString chooseAddress(const QList<Candidate> &candidates);
    static QList<Candidate> candidates();
};

} // namespace quelby
