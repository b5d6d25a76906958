#pragma once

#include <utility>
#include <vector>

#include "model/compact_text.h"
#include "model/credit.h"

// Whether credits are writers' (Credit::isWriter), asked once per distinct role: a
// catalogue has a handful of roles, and the question itself makes a text of the role each
// time, which over every credit of a catalogue costs more than the rest of a pass. The
// roles met are kept in a short list: the catalogue shares one text per repeated value, so
// finding one is mostly a comparison of pointers.
class WriterRoles {
public:
    bool contains(const Credit& credit) {
        for (const auto& [role, writer] : known_)
            if (role == credit.role) return writer;
        const bool writer = credit.isWriter();
        if (known_.size() < kKept) known_.emplace_back(credit.role, writer);
        return writer;
    }

private:
    static constexpr size_t kKept = 16;
    std::vector<std::pair<CompactText, bool>> known_;
};
