#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "registration/reg_kind.h"

// The five ways the user can ask for a plan, in the order of their cards on screen.
// `automatic` is the "Recommended mix": every kind the planner knows.
enum class RegMode { automatic, single, standard, gruw, gram };

namespace RegModes {

const std::array<RegMode, 5>& allCases();

// The mode whose id (its display name) is exactly `id`; none for any other text.
std::optional<RegMode> fromId(const QString& id);

QString id(RegMode mode);        // display name: "Recommended mix", "Single", …, "GRAM (SR + PA)"
QString symbol(RegMode mode);    // symbol image of the card
QString headline(RegMode mode);  // first line of the card
QString limits(RegMode mode);    // what the mode allows
// The fees of the mode's card at `today`, from the fee table: "$45 now · $55 from Nov 11,
// 2026" while the new fees are ahead, the fee in force ("$55") once they apply.
QString feeText(RegMode mode, const Date& today);
// The application kinds the mode keeps, in table order.
std::vector<RegKind> kinds(RegMode mode);
bool takes(RegMode mode, RegKind kind);

// Why this mode cannot take a song the planner had put on an application of `planned`.
QString whyNot(RegMode mode, RegKind planned);

}  // namespace RegModes
