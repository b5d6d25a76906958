#include "store/record_row.h"

namespace RecordRow {

std::string listJson(const QStringList& list) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& s : list) array.push_back(s.toStdString());
    return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ListRead parseList(const QString& text, QStringList& out) {
    const std::string utf8 = text.toStdString();
    const nlohmann::json parsed = nlohmann::json::parse(utf8, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return ListRead::keepDefault;
    if (!parsed.is_array()) return ListRead::badRow;
    out.reserve(static_cast<qsizetype>(parsed.size()));
    for (const auto& e : parsed) {
        if (!e.is_string()) return ListRead::badRow;
        out.append(QString::fromStdString(e.get_ref<const std::string&>()));
    }
    return ListRead::value;
}

}  // namespace RecordRow
