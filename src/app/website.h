#pragma once

#include <QString>
#include <QUrl>

// The maker's web site, named the same way wherever the program shows or opens it (the
// Help menu, the about window, the sidebar's logo tooltip).
namespace Website {

inline QString domain() { return QStringLiteral("vorlix.com"); }
inline QUrl url() { return QUrl(QStringLiteral("https://") + domain() + QStringLiteral("/cadenzo")); }

}  // namespace Website
