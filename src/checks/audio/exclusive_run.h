#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace CatalogTools {

// Runs that change many songs from the checks (the audio check, the automatic health fixes,
// ISRC assignment) hold this token while they work, so that a second one cannot start
// meanwhile and work from songs the first is about to change. Released when the last copy
// of the token goes, on any thread.
class ExclusiveRun {
public:
    // The token, or none while another run holds it. `what` names the run in messages
    // ("The audio check").
    static std::optional<ExclusiveRun> tryStart(const QString& what);
    // Whether a run holds the token now.
    static bool busy();
    // The sentence to show when a run cannot start because another holds the token.
    static QString busyMessage();

private:
    struct Holder;
    explicit ExclusiveRun(std::shared_ptr<Holder> holder) : holder_(std::move(holder)) {}
    std::shared_ptr<Holder> holder_;
};

}  // namespace CatalogTools
