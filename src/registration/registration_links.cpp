/*
 * Builds the addresses of the agency's pages and of its filing site from their host names, so each
 * address carries the same https scheme.
 */
#include "registration/registration_links.h"

#include "model/maker.h"

namespace RegistrationLinks {

QString hostName() { return QStringLiteral("www.copyright.gov"); }

namespace {
// Every page address below is this prefix plus a path; the filing site is on a different host and
// builds its own prefix.
QString site() { return QStringLiteral("https://") + hostName(); }
}  // namespace

QString gram() { return site() + QStringLiteral("/gram/"); }
QString gramPAHelp() { return site() + QStringLiteral("/eco/gram-pa/help-gram-pa.html"); }
QString gruwFAQ() { return site() + QStringLiteral("/help/faq/faq-gruw.html"); }
QString fees() { return site() + QStringLiteral("/about/fees.html"); }
QString feeSchedule() { return site() + QStringLiteral("/rulemaking/feestudy2026/proposed-fee-schedule.pdf"); }
QString fileTypes() { return site() + QStringLiteral("/eco/help-file-types.html"); }
QString ecoHostName() { return QStringLiteral("eco.copyright.gov"); }
QString eco() { return QStringLiteral("https://") + ecoHostName(); }
// Passes on Maker::site() unchanged.
QString makerSite() { return Maker::site(); }

}  // namespace RegistrationLinks
