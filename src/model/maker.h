#pragma once

#include <QString>

// The maker of the program and its web site, named the same way wherever the program
// prints, shows or opens it (checklists, the Help menu, the about window, the sidebar).
namespace Maker {

inline QString domain() { return QStringLiteral("quorvane.com"); }
inline QString site() { return QStringLiteral("https://") + domain(); }

}  // namespace Maker
