#pragma once

#include <QString>
#include <array>
#include <optional>

// The nine tabs of the song inspector, in tab-strip order. The title is also the
// tab's identity (health issues and "reveal" requests name a tab by it).
enum class DetailTab { overview, tags, credits, publishing, samples, sync, royalties, files, lyrics };

inline constexpr std::array<DetailTab, 9> kAllDetailTabs = {
    DetailTab::overview, DetailTab::tags,      DetailTab::credits, DetailTab::publishing, DetailTab::samples,
    DetailTab::sync,     DetailTab::royalties, DetailTab::files,   DetailTab::lyrics};

inline QString detailTabTitle(DetailTab tab) {
    switch (tab) {
        case DetailTab::overview:
            return QStringLiteral("Overview");
        case DetailTab::tags:
            return QStringLiteral("File & Tags");
        case DetailTab::credits:
            return QStringLiteral("Credits & Splits");
        case DetailTab::publishing:
            return QStringLiteral("Publishing & \u00A9");
        case DetailTab::samples:
            return QStringLiteral("Samples");
        case DetailTab::sync:
            return QStringLiteral("Sync");
        case DetailTab::royalties:
            return QStringLiteral("Royalties");
        case DetailTab::files:
            return QStringLiteral("Files");
        case DetailTab::lyrics:
            return QStringLiteral("Lyrics & Notes");
    }
    return {};
}

// The tab whose title is exactly `title`; none for any other text.
inline std::optional<DetailTab> detailTabFromTitle(const QString& title) {
    for (DetailTab tab : kAllDetailTabs)
        if (detailTabTitle(tab) == title) return tab;
    return std::nullopt;
}
