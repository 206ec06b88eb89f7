#pragma once

#include "screens/SetupSession.h"

#include <memory>

namespace pm::screens {
class SetupModel;
}

namespace pm::app {

class Game;

// The ride session as the setup panel and the workout builder see it: reads and operations of
// `Game`, and the panel's view state, refreshed whenever the session publishes a change.
class GameSetup final : public pm::screens::SetupSession
{
public:
    explicit GameSetup(Game &game);
    ~GameSetup() override;

    pm::screens::SetupModel *model() const { return m_model.get(); }

    // Registers the screens of this folder and its neighbours into the panel's slots.
    static void registerScreens();

    const pm::Library &library() const override;
    void saveWorkout(const pm::Workout &workout) override;

    std::optional<pm::Sheet> screen() const override;
    void showScreen(pm::Sheet screen) override;
    void openScreen(pm::Sheet screen) override;
    void closeScreen() override;
    void openCareer(bool bikes) override;

    bool preview() const override;
    bool usesControl() const override;
    bool canStart() const override;
    void startRide() override;
    void finishRide() override;
    bool startOnDesktop() const override;
    void setStartOnDesktop(bool on) override;
    int careerLevel() const override;
    std::optional<QString> trainerName() const override;

    const pm::RideWorld &world() const override;
    pm::Mode mode() const override;
    void setMode(pm::Mode mode) override;
    pm::RideInput source() const override;
    void setSource(pm::RideInput input) override;
    const pm::Workout &selected() const override;
    void setSelected(const pm::Workout &workout) override;
    double strength() const override;
    void setStrength(double strength) override;
    void saveRider(const pm::Rider &rider) override;

private:
    void refresh();

    Game &m_game;
    std::unique_ptr<pm::screens::SetupModel> m_model;
};

} // namespace pm::app
