#pragma once

#include <QString>
#include <array>
#include <optional>

// The eight sections of the main window's sidebar, in sidebar order. The title is also
// the section's identity (a guide or a command names the section to open by it).
enum class AppSection { library, releases, rights, sync, royalties, health, registration, tools };

inline constexpr std::array<AppSection, 8> kAllAppSections = {
    AppSection::library,   AppSection::releases, AppSection::rights,       AppSection::sync,
    AppSection::royalties, AppSection::health,   AppSection::registration, AppSection::tools};

inline QString appSectionTitle(AppSection section) {
    switch (section) {
        case AppSection::library:
            return QStringLiteral("Library");
        case AppSection::releases:
            return QStringLiteral("Releases");
        case AppSection::rights:
            return QStringLiteral("Rights & Splits");
        case AppSection::sync:
            return QStringLiteral("Sync Pipeline");
        case AppSection::royalties:
            return QStringLiteral("Royalties");
        case AppSection::health:
            return QStringLiteral("Catalog Health");
        case AppSection::registration:
            return QStringLiteral("Copyright Prep");
        case AppSection::tools:
            return QStringLiteral("Catalog Tools");
    }
    return {};
}

// The section whose title is exactly `title`; none for any other text.
inline std::optional<AppSection> appSectionFromTitle(const QString& title) {
    for (AppSection section : kAllAppSections)
        if (appSectionTitle(section) == title) return section;
    return std::nullopt;
}
