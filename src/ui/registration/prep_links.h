#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

// The agency's pages the Copyright Prep screen links to. Only fixed addresses are
// opened, and only after a strict parse shows an https address on one of the agency's
// own hosts; nothing from the catalogue ever becomes a link.
namespace PrepLinks {

struct Source {
    QString title;
    QString address;
};

// The six pages of the sources block, in their order.
const std::vector<Source>& sources();

// The online filing system's address.
QString eco();

// The address as a link that may be opened: parsed strictly, https, no user name,
// password or other port, on the agency's web site or filing system; none otherwise.
std::optional<QUrl> allowed(const QString& address);

}  // namespace PrepLinks
