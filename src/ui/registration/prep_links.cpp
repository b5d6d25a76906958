#include "ui/registration/prep_links.h"

#include "registration/registration_links.h"

namespace PrepLinks {

const std::vector<Source>& sources() {
    // The list is built once, on the first call, and kept for the program's life, so the returned
    // reference stays valid.
    static const std::vector<Source> list = {
        {QStringLiteral("Fees"), RegistrationLinks::fees()},
        {QStringLiteral("New fee schedule"), RegistrationLinks::feeSchedule()},
        {QStringLiteral("GRAM"), RegistrationLinks::gram()},
        {QStringLiteral("GRAM musical works help"), RegistrationLinks::gramPAHelp()},
        {QStringLiteral("GRUW FAQ"), RegistrationLinks::gruwFAQ()},
        {QStringLiteral("Accepted file types"), RegistrationLinks::fileTypes()},
    };
    return list;
}

QString eco() { return RegistrationLinks::eco(); }

std::optional<QUrl> allowed(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return std::nullopt;
    // A port of -1 means none was written. 443 is the https default, so naming it explicitly still
    // passes.
    if (!url.userInfo().isEmpty() || (url.port() != -1 && url.port() != 443)) return std::nullopt;
    const QString host = url.host();
    if (host != RegistrationLinks::hostName() && host != RegistrationLinks::ecoHostName()) return std::nullopt;
    return url;
}

}  // namespace PrepLinks
