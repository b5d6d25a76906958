#pragma once

#include <QString>

// Addresses of the copyright agency's pages that the plan documents and the screen
// point to, and of the maker's own site.
namespace RegistrationLinks {

QString hostName();  // the agency's main host: "www.copyright.gov"
QString gram();
QString gramPAHelp();
QString gruwFAQ();
QString fees();
QString feeSchedule();
QString fileTypes();
QString eco();          // the online filing site, without a path
QString ecoHostName();  // its host name alone: "eco.copyright.gov"
QString makerSite();    // the maker's web site

}  // namespace RegistrationLinks
