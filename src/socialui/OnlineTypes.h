#pragma once

#include "social/Multiplayer.h"
#include "social/OnlineAccount.h"
#include "social/OnlineLobby.h"
#include "social/RideStream.h"
#include "social/RoomRiders.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace pm::onlinetypes {

// The online session (social/, which has no QML module) as the screens read it: `Multiplayer`
// names the session in a property's type (`required property Multiplayer online`), its account,
// lobby, stream and room riders are the types of its properties. The session makes them all.
struct MultiplayerType
{
    Q_GADGET
    QML_FOREIGN(pm::Multiplayer)
    QML_NAMED_ELEMENT(Multiplayer)
    QML_UNCREATABLE("The ride session makes its online session")
};

struct OnlineAccountType
{
    Q_GADGET
    QML_FOREIGN(pm::OnlineAccount)
    QML_ANONYMOUS
};

struct OnlineLobbyType
{
    Q_GADGET
    QML_FOREIGN(pm::OnlineLobby)
    QML_ANONYMOUS
};

struct RideStreamType
{
    Q_GADGET
    QML_FOREIGN(pm::RideStream)
    QML_ANONYMOUS
};

struct RoomRidersType
{
    Q_GADGET
    QML_FOREIGN(pm::RoomRiders)
    QML_ANONYMOUS
};

} // namespace pm::onlinetypes
