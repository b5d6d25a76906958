#pragma once

#include <QString>
#include <QUrl>

#include "model/maker.h"

// The maker's web site, named the same way wherever the program shows or opens it (the
// Help menu, the about window, the sidebar's logo tooltip).
namespace Website {

inline QString domain() { return Maker::domain(); }
inline QUrl url() { return QUrl(Maker::site()); }

}  // namespace Website
