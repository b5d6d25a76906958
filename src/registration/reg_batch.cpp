/*
 * Gives the plan's types value equality, comparing every text through Text::equal and lists
 * element by element in order, and gives an application an identifying key and a readiness check.
 */
#include "registration/reg_batch.h"

#include "model/text.h"

namespace {

// Lists match only when they have the same length and each pair at the same position passes
// Text::equal.
bool sameTexts(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!Text::equal(a[i], b[i])) return false;
    return true;
}

// Two absent values are equal; an absent value and a present one never are.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || Text::equal(*a, *b);
}

}  // namespace

// The song uses its own ==, and track and publicationDate use optional ==, so an absent value
// equals only another absent one.
bool operator==(const RegWork& a, const RegWork& b) {
    return a.song == b.song && Text::equal(a.title, b.title) && a.track == b.track && sameTexts(a.authors, b.authors) &&
           Text::equal(a.contribution, b.contribution) && Text::equal(a.yearCompleted, b.yearCompleted) &&
           a.publicationDate == b.publicationDate && sameText(a.file, b.file) &&
           Text::equal(a.depositName, b.depositName) && sameTexts(a.notes, b.notes);
}

// For example, kind singleApp with label "X" and no works gives "singleApp|X|".
QString RegBatch::id() const {
    return RegKinds::id(kind) + u'|' + label + u'|' + (works.isEmpty() ? QString() : works.front().song.id);
}

// For example, a gramSR batch with 1 work (minimum 2) or with 21 works (limit 20) is not ready
// even with no problems.
bool RegBatch::ready() const {
    if (!problems.isEmpty()) return false;
    const qsizetype count = works.size();
    return count >= RegKinds::minimum(kind) && count <= RegKinds::limit(kind);
}

bool operator==(const RegBatch& a, const RegBatch& b) {
    return a.kind == b.kind && Text::equal(a.label, b.label) && a.works == b.works &&
           sameTexts(a.problems, b.problems) && sameTexts(a.notes, b.notes);
}

bool operator==(const RegSkip& a, const RegSkip& b) { return a.song == b.song && Text::equal(a.reason, b.reason); }

bool operator==(const RegPlan& a, const RegPlan& b) { return a.batches == b.batches && a.skipped == b.skipped; }
