#include "socialui/FriendsTints.h"

#include "socialui/FriendsRules.h"

namespace pm {

QColor FriendsTints::amber()
{
    return friends::tintColor(friends::Tint::amber);
}

} // namespace pm
