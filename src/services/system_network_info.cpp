/*
 * Picks one IPv4 address of the machine. candidates() flattens Qt's interfaces into one entry per
 * address, and chooseAddress() filters and ranks that list without touching the network, so it
 * also works on a list made by hand.
 */
#include "services/system_network_info.h"

namespace quelby {

namespace {

int rank(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Wifi:
        return 0;
    case QNetworkInterface::Ethernet:
        return 1;
    default:
        return 2;
    }
}

bool usable(const SystemNetworkInfo::Candidate &c)
{
    const auto needed = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    return (c.flags & needed) == needed && !c.flags.testFlag(QNetworkInterface::IsLoopBack)
        && c.address.protocol() == QAbstractSocket::IPv4Protocol && !c.address.isLoopback()
        && !c.address.isLinkLocal();
}

} // namespace

QString SystemNetworkInfo::wifiAddress() const
{
    return chooseAddress(candidates());
}

QString SystemNetworkInfo::chooseAddress(const QList<Candidate> &candidates)
{
    // Points into the caller's list, which outlives the loop, so no candidate is copied. The
    // strict < keeps the earlier entry on a tie: of ranks 2, 0, 0 the second wins.
    const Candidate *best = nullptr;
    for (const Candidate &c : candidates) {
        if (usable(c) && (!best || rank(c.type) < rank(best->type)))
            best = &c;
    }
    return best ? best->address.toString() : QString();
}

QList<SystemNetworkInfo::Candidate> SystemNetworkInfo::candidates()
{
    QList<Candidate> found;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            found.append({interface.type(), interface.flags(), entry.ip()});
    }
    return found;
}

} // namespace quelby
