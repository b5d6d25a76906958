#pragma once

#include <QDir>
#include <QStringList>
#include <functional>
#include <random>

#include "app/core/silent_services.h"

// The services of a random run: every question is answered yes or no at random, every
// save panel is cancelled or answered with a file in the run's own folder, and every open
// panel is cancelled, so nothing outside that folder is ever read or written. Links,
// reveals and beeps go nowhere. `accepted` hears every question answered yes, while the
// asker waits (the selection is still the one the question is about).
class RandomServices : public SilentServices {
public:
    RandomServices(std::mt19937_64& random, const QString& folder) : random_(random), folder_(folder) {}

    std::function<void(const Alert& alert)> accepted;

    bool confirm(const Alert& alert) override {
        const bool yes = std::bernoulli_distribution(0.5)(random_);
        if (yes && accepted) accepted(alert);
        return yes;
    }
    std::optional<QString> saveFile(const SaveSpec& spec) override {
        if (std::bernoulli_distribution(0.5)(random_)) return std::nullopt;
        QDir(folder_).mkpath(QStringLiteral("saved"));
        const QString name = spec.name.isEmpty() ? QStringLiteral("saved") : spec.name;
        return QDir(folder_).filePath(QStringLiteral("saved/") + name.section(QLatin1Char('/'), -1));
    }

private:
    std::mt19937_64& random_;
    QString folder_;
};
