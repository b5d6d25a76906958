#include "ui/health/health_figures.h"

#include <algorithm>

#include "checks/guide/health_guide.h"
#include "model/catalog_index.h"
#include "model/fmt.h"

namespace HealthFigures {

namespace {

// The song's stored title (not its display title), or none when the id names no song.
std::optional<QString> storedTitle(const QString& songId, const CatalogReader& catalog) {
    const std::optional<RecordSlot> slot = catalog.index().songPosition(songId);
    if (!slot || !catalog.songs().contains(*slot)) return std::nullopt;
    return catalog.songs()[*slot].title.toQString();
}

bool titleHas(const QString& songId, const QString& query, const CatalogReader& catalog) {
    const std::optional<QString> title = storedTitle(songId, catalog);
    return title && contains(*title, query);
}

}  // namespace

QString verdict(int score) {
    if (score >= 85) return QStringLiteral("Release-ready catalog");
    if (score >= 60) return QStringLiteral("Good, with gaps to fill");
    return QStringLiteral("Needs attention");
}

QString averageLine(qsizetype songs) {
    return QStringLiteral("Average across ") + QString::number(songs) +
           (songs == 1 ? QStringLiteral(" song") : QStringLiteral(" songs")) +
           QStringLiteral(" · click to show everything");
}

QString focusPill(Severity severity) {
    return QStringLiteral("Showing ") + HealthIssue::plural(severity) + QStringLiteral(" only");
}

QString allClearMessage(const Focus& focus) {
    if (!focus) return QStringLiteral("No issues found. Your metadata is in great shape.");
    return QStringLiteral("No ") + HealthIssue::plural(*focus) + QStringLiteral(" right now.");
}

void Counts::add(const HealthIssues& issues, int sign) {
    for (const HealthIssue& issue : issues) bySeverity[size_t(issue.severity)] += sign;
}

Counts countAll(const HealthBySong& health) {
    Counts counts;
    for (const HealthIssues& issues : health) counts.add(issues);
    return counts;
}

bool contains(const QString& text, const QString& query) { return text.contains(query, Qt::CaseInsensitive); }

bool passes(const HealthIssue& issue, const Focus& focus, const QString& query, const CatalogReader& catalog) {
    if (focus && issue.severity != *focus) return false;
    if (query.isEmpty() || contains(issue.title, query)) return true;
    return titleHas(issue.songId, query, catalog);
}

std::vector<const HealthIssue*> filtered(const HealthBySong& health, const Focus& focus, const QString& query,
                                         const CatalogReader& catalog) {
    std::vector<const HealthIssue*> out;
    for (auto it = health.cbegin(); it != health.cend(); ++it) {
        // The song's title is looked up once for all its issues.
        std::optional<bool> songMatches;
        for (const HealthIssue& issue : it.value()) {
            if (focus && issue.severity != *focus) continue;
            if (!query.isEmpty() && !contains(issue.title, query)) {
                if (!songMatches) songMatches = titleHas(issue.songId, query, catalog);
                if (!*songMatches) continue;
            }
            out.push_back(&issue);
        }
    }
    return out;
}

std::vector<ProblemGroup> groups(const std::vector<const HealthIssue*>& issues) {
    std::vector<ProblemGroup> out;
    std::array<int, kHealthKindCount> slot;
    slot.fill(-1);
    for (const HealthIssue* issue : issues) {
        int& at = slot[size_t(issue->kind)];
        if (at < 0) {
            at = int(out.size());
            out.push_back(ProblemGroup{issue->kind, issue->severity, 0, {}, {}});
        }
        ProblemGroup& group = out[size_t(at)];
        ++group.issueCount;
        if (group.issues.size() < size_t(kCardRows)) group.issues.push_back(*issue);
        group.top = std::max(group.top, issue->severity);
        // A song's issues stand together, so a song met before is the last one met.
        if (group.songIds.isEmpty() || group.songIds.constLast() != issue->songId) group.songIds.append(issue->songId);
    }
    std::stable_sort(out.begin(), out.end(), [](const ProblemGroup& a, const ProblemGroup& b) {
        if (a.top != b.top) return a.top > b.top;
        if (a.issueCount != b.issueCount) return a.issueCount > b.issueCount;
        return healthKindName(a.kind) < healthKindName(b.kind);
    });
    return out;
}

QString songsPill(qsizetype songs) {
    return QString::number(songs) + (songs == 1 ? QStringLiteral(" song") : QStringLiteral(" songs"));
}

QString moreLine(qsizetype issues) {
    return QStringLiteral("… and ") + QString::number(issues - kCardRows) + QStringLiteral(" more");
}

bool offersBatchEdit(HealthKind kind) {
    return kind == HealthKind::missingGenre || kind == HealthKind::missingCopyright ||
           kind == HealthKind::missingPhonogram || kind == HealthKind::noPublisher;
}

std::vector<SongEntry> songEntries(const RecordList<Song>& songs, const HealthBySong& health, const Focus& focus,
                                   const QString& query, bool hidePerfect) {
    std::vector<SongEntry> out;
    for (const Song& song : songs) {
        const auto found = health.constFind(song.id);
        const HealthIssues all = found == health.cend() ? HealthIssues{} : found.value();
        HealthIssues shown;
        if (!focus) {
            shown = all;
        } else {
            for (const HealthIssue& issue : all)
                if (issue.severity == *focus) shown.append(issue);
        }
        if (hidePerfect && shown.isEmpty()) continue;
        if (!query.isEmpty() && !contains(song.title, query) &&
            std::none_of(shown.cbegin(), shown.cend(),
                         [&](const HealthIssue& issue) { return contains(issue.title, query); }))
            continue;
        out.push_back(SongEntry{song.id, std::move(shown), HealthCheck::score(all)});
    }
    std::stable_sort(out.begin(), out.end(), [](const SongEntry& a, const SongEntry& b) { return a.score < b.score; });
    return out;
}

bool alwaysOpen(const SongEntry& entry) { return entry.shown.size() < 4; }

QString issueLine(const QString& version, qsizetype issues) {
    return version + QStringLiteral(" · ") + QString::number(issues) +
           (issues == 1 ? QStringLiteral(" issue") : QStringLiteral(" issues"));
}

QString severityPill(Severity severity, qsizetype n) {
    if (n < 1) return {};
    QString text = QString::number(n) + u' ' + HealthIssue::label(severity).toLower();
    if (n != 1 && severity != Severity::critical) text += u's';
    return text;
}

QString hint(const HealthIssue& issue) {
    const HealthGuideEntry guide = HealthGuide::entry(issue.kind);
    return guide.fix.isEmpty() ? issue.detail : guide.fix.front();
}

}  // namespace HealthFigures
