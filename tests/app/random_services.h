#pragma once

#include <QStringList>
#include <functional>
#include <random>

#include "app/core/silent_services.h"

struct RandomFiles;

// The services of a random run, answering as a user at random: every question yes or no,
// and every file panel with a real file of the run's own (RandomFiles, handed in by use()
// once made; panels before that are cancelled) that fits what the panel asks for, or
// cancelled now and then. Nothing outside the run's folder is ever read
// or written; links, reveals and beeps go nowhere. Each answer is kept in the action log
// before the program acts on it. `accepted` hears every question answered yes, while the
// asker waits (the selection is still the one the question is about).
class RandomServices : public SilentServices {
public:
    explicit RandomServices(std::mt19937_64& random) : random_(random) {}

    void use(const RandomFiles& files) { files_ = &files; }

    std::function<void(const Alert& alert)> accepted;

    // What is timed on the wall clock is made independent of the machine's speed, so a seed
    // repeats its run: a notice stays until the user closes it or the next one takes its
    // place, and an edit is saved at the next turn of the event loop.
    const Timing& timing() const override { return timing_; }

    bool confirm(const Alert& alert) override;
    std::optional<QString> openFile(const OpenSpec& spec) override;
    QStringList openFiles(const QString& message) override;
    std::optional<QString> saveFile(const SaveSpec& spec) override;

private:
    // A file of the run that the panel's types take; none when no file fits.
    std::optional<QString> fileFor(const OpenSpec& spec);
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <class List>
    const auto& oneOf(const List& list) {
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random_)];
    }

    std::mt19937_64& random_;
    const RandomFiles* files_ = nullptr;
    Timing timing_{.autosave = std::chrono::milliseconds(0),
                   .toast = std::chrono::hours(1),
                   .undoToast = std::chrono::hours(1),
                   .relativeTimes = std::chrono::hours(1)};
};
