#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace pm::coach {

// Where the coach keeps its three voice settings (coach.speech, coach.voice, coach.volume).
class CoachPreferences
{
public:
    virtual ~CoachPreferences() = default;
    virtual std::optional<QString> read(const QString &key) const = 0;
    virtual void write(const QString &key, const QString &value) = 0;
};

// A settings file: the rider's, as the ride session holds it.
class SettingsCoachPreferences final : public CoachPreferences
{
public:
    explicit SettingsCoachPreferences(std::shared_ptr<QSettings> settings) : m_settings(std::move(settings)) {}
    std::optional<QString> read(const QString &key) const override;
    void write(const QString &key, const QString &value) override;

private:
    std::shared_ptr<QSettings> m_settings;
};

// Settings held in memory (tests and previews).
class MemoryCoachPreferences final : public CoachPreferences
{
public:
    std::optional<QString> read(const QString &key) const override
    {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    void write(const QString &key, const QString &value) override { values.insert(key, value); }
    QHash<QString, QString> values;
};

// Stored text as a switch: only "true" and "false" count.
std::optional<bool> storedBool(const std::optional<QString> &text);
// Stored text as a volume: numeric text clamped to 0…1, "nan" as 0; other text counts as absent.
std::optional<double> storedVolume(const std::optional<QString> &text);

} // namespace pm::coach
