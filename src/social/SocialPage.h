#pragma once

#include <QString>

#include <optional>

namespace pm {

// The page of the friends pane.
struct SocialPage
{
    enum class Kind { plan, friendDetail, event, overview };
    Kind kind = Kind::overview;
    // plan: the friend the planner starts with (optional); friendDetail: a username; event: a ride id.
    std::optional<QString> payload;

    static SocialPage plan(std::optional<QString> username = std::nullopt) { return {Kind::plan, std::move(username)}; }
    static SocialPage friendPage(const QString &username) { return {Kind::friendDetail, username}; }
    static SocialPage event(const QString &rideID) { return {Kind::event, rideID}; }
    static SocialPage overview() { return {Kind::overview, std::nullopt}; }

    friend bool operator==(const SocialPage &, const SocialPage &) = default;
};

} // namespace pm
