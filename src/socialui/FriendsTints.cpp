/*
 * Takes the friends screens' attention colour from the shared palette's gold.
 */
#include "socialui/FriendsTints.h"

#include "ui/Palette.h"

namespace pm {

QColor FriendsTints::amber()
{
    return ui::Palette::gold();
}

} // namespace pm
