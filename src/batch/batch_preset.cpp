/*
 * Stores and restores the batch presets as one JSON array in the application settings. encode()
 * writes each preset as an object with eight members in a fixed order. decode() accepts the array
 * only if every element has all eight members with the right JSON types. load() falls back to two
 * example presets built by seed() when nothing usable is stored. isSeed() compares a preset with
 * those examples without regard to its id.
 */
#include "batch/batch_preset.h"

#include <QSettings>
#include <QVariant>
#include <nlohmann/json.hpp>

#include "platform/safe_save.h"
#include "platform/settings_file.h"

namespace {

using Json = nlohmann::ordered_json;

// QString to UTF-8 std::string, the form nlohmann stores.
std::string utf8(const QString& text) { return text.toStdString(); }
// Precondition: value holds a string; get<std::string>() throws otherwise, so callers check
// is_string() first.
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

Json textMap(const std::map<QString, QString>& map) {
    Json object = Json::object();
    for (const auto& [name, value] : map) object[utf8(name)] = utf8(value);
    return object;
}

// All or nothing: one non-string value rejects the whole map rather than skipping that entry.
std::optional<std::map<QString, QString>> readTextMap(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    std::map<QString, QString> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().is_string()) return std::nullopt;
        map[QString::fromStdString(it.key())] = text(it.value());
    }
    return map;
}

std::optional<BatchPreset> readPreset(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    // Returns null for an absent member, so each check below handles a missing member and a wrong
    // type the same way.
    const auto member = [&](const char* name) -> const Json* {
        const auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    };
    const Json* id = member("id");
    const Json* name = member("name");
    if (!id || !id->is_string() || !name || !name->is_string()) return std::nullopt;
    const Json* values = member("values");
    const Json* custom = member("custom");
    if (!values || !custom) return std::nullopt;
    auto valueMap = readTextMap(*values);
    auto customMap = readTextMap(*custom);
    if (!valueMap || !customMap) return std::nullopt;
    // Read in the same order as the last four members of BatchPreset, which the aggregate
    // initialisation below relies on.
    bool flags[4] = {};
    const char* flagNames[4] = {"toCatalog", "toFiles", "addWriterIfMissing", "syncCodes"};
    for (int i = 0; i < 4; ++i) {
        const Json* flag = member(flagNames[i]);
        if (!flag || !flag->is_boolean()) return std::nullopt;
        flags[i] = flag->get<bool>();
    }
    return BatchPreset{text(*id), text(*name), std::move(*valueMap), std::move(*customMap), flags[0], flags[1],
                       flags[2],  flags[3]};
}

BatchPreset seed(int year) {
    const QString y = QString::number(year);
    BatchPreset preset;
    preset.name = QStringLiteral("My ") + y + QStringLiteral(" songs");
    preset.values = {
        {BatchFields::rawValue(BatchField::artist), BatchFields::exampleArtist()},
        {BatchFields::rawValue(BatchField::composer), QStringLiteral("Ardenholt")},
        {BatchFields::rawValue(BatchField::label), QStringLiteral("Tamsel Records")},
        {BatchFields::rawValue(BatchField::copyright), QStringLiteral("© ") + y + QStringLiteral(" Ardenholt")},
        {BatchFields::rawValue(BatchField::phonogram), QStringLiteral("℗ ") + y + QStringLiteral(" Tamsel Records")},
        {BatchFields::rawValue(BatchField::year), y},
    };
    preset.toCatalog = true;
    preset.toFiles = true;
    return preset;
}

}  // namespace

// Empty QString for a field with no entry; callers treat that the same as an entry holding empty
// text.
QString BatchPreset::value(BatchField field) const {
    const auto it = values.find(BatchFields::rawValue(field));
    return it == values.end() ? QString() : it->second;
}

namespace BatchPresets {

QString key() { return QStringLiteral("batchPresets.v1"); }

QList<BatchPreset> seeds() { return {seed(2025), seed(2026)}; }

// Each seed has a fresh id, so it takes the preset's id before the comparison; any other
// difference, such as a changed value or switch, makes it not a seed.
bool isSeed(const BatchPreset& preset) {
    for (BatchPreset seed : seeds()) {
        seed.id = preset.id;
        if (seed == preset) return true;
    }
    return false;
}

// ordered_json keeps members in insertion order, and dump() without an indent gives the compact
// form that decode() reads back.
QByteArray encode(const QList<BatchPreset>& presets) {
    Json list = Json::array();
    for (const BatchPreset& preset : presets) {
        Json object = Json::object();
        object["id"] = utf8(preset.id);
        object["name"] = utf8(preset.name);
        object["values"] = textMap(preset.values);
        object["custom"] = textMap(preset.custom);
        object["toCatalog"] = preset.toCatalog;
        object["toFiles"] = preset.toFiles;
        object["addWriterIfMissing"] = preset.addWriterIfMissing;
        object["syncCodes"] = preset.syncCodes;
        list.push_back(std::move(object));
    }
    return QByteArray::fromStdString(list.dump());
}

std::optional<QList<BatchPreset>> decode(const QByteArray& blob) {
    // With allow_exceptions false, bad JSON yields a discarded value instead of throwing, and the
    // array check below rejects it.
    const Json list = Json::parse(blob.begin(), blob.end(), nullptr, false);
    if (!list.is_array()) return std::nullopt;
    QList<BatchPreset> presets;
    for (const Json& object : list) {
        auto preset = readPreset(object);
        // One bad preset rejects the whole list, so load() falls back to the seeds rather than
        // showing part of a list.
        if (!preset) return std::nullopt;
        presets.append(std::move(*preset));
    }
    return presets;
}

QList<BatchPreset> load() {
    const QVariant stored = QSettings().value(key());
    // The INI backend may hand a blob back as text; lists and other kinds do not decode.
    if (stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString) {
        // A blob that does not decode is left in the settings; the seeds are only returned, not
        // written.
        if (auto presets = decode(stored.toByteArray())) return *presets;
    }
    return seeds();
}

bool save(const QList<BatchPreset>& presets, QString* why) {
    QByteArray blob;
    try {
        // dump() can throw, for example on text that is not valid UTF-8.
        blob = encode(presets);
    } catch (const std::exception&) {
        return false;  // a list that cannot be encoded leaves the stored one as it is
    }
    QSettings settings;
    // The value is set before the sync, so even when the sync fails, later reads in this process
    // see the new list.
    settings.setValue(key(), blob);
    try {
        SettingsFile::sync(settings);
    } catch (const SaveError& error) {
        // The file keeps the earlier list; the settings in memory keep this one.
        if (why) *why = SettingsFile::cause(error);
        return false;
    }
    return true;
}

}  // namespace BatchPresets
