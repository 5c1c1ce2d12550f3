#pragma once

#include "standin_accounts.h"
#include "standin_card_terminals.h"
#include "standin_restaurants.h"

#include <QString>

namespace quelby::standin {

// The server's own data, shared by the load-balanced and the direct host
// (both are fronts of one server). Each part guards itself.
class StandinState
{
public:
    StandinAccounts &accounts() { return _accounts; }
    StandinRestaurants &restaurants() { return _restaurants; }
    StandinCardTerminals &cardTerminals() { return _cardTerminals; }

    // A token the server accepts without a sign-in, for the account of
    // `email` (the first fixture account, which may work for every
    // restaurant, when empty).
    void addToken(const QString &token, const QString &email = {}, qint64 expires = 0)
    {
        _accounts.addToken(token, email, expires);
    }
    void removeToken(const QString &token) { _accounts.removeToken(token); }
    bool hasToken(const QString &token) const { return _accounts.hasToken(token); }

private:
    StandinAccounts _accounts;
    StandinRestaurants _restaurants;
    StandinCardTerminals _cardTerminals;
};

} // namespace quelby::standin
