#include "support/scripted_services.h"

#include <gtest/gtest.h>

namespace {

// The array is indexed by the int value of Kind, so its order must follow the order of Kind's
// values.
const char* kindName(int kind) {
    static const char* const names[] = {"alert", "open panel", "save panel", "panel for several files"};
    return names[kind];
}

}  // namespace

// Any expected dialog still queued is reported as a test failure when the object goes away.
ScriptedServices::~ScriptedServices() { verify(); }

ScriptedServices& ScriptedServices::expectConfirm(const QString& message, bool answer) {
    script_.push_back(Entry{Kind::confirm, message, answer, {}, {}});
    return *this;
}

ScriptedServices& ScriptedServices::expectOpen(const QString& message, std::optional<QString> answer) {
    script_.push_back(Entry{Kind::open, message, false, std::move(answer), {}});
    return *this;
}

ScriptedServices& ScriptedServices::expectSave(const QString& suggestedName, std::optional<QString> answer) {
    script_.push_back(Entry{Kind::save, suggestedName, false, std::move(answer), {}});
    return *this;
}

ScriptedServices& ScriptedServices::expectOpenFiles(const QString& message, QStringList answer) {
    script_.push_back(Entry{Kind::openFiles, message, false, {}, std::move(answer)});
    return *this;
}

// The script is emptied after reporting, so an explicit verify() followed by the destructor's call
// reports each entry only once.
void ScriptedServices::verify() {
    for (const Entry& entry : script_)
        ADD_FAILURE() << "expected " << kindName(int(entry.kind)) << " \"" << entry.key.toStdString()
                      << "\" was never shown";
    script_.clear();
}

// Only the front entry can match, so the calls must come in the scripted order. On a mismatch the
// entry stays queued and is reported again by the next call or by verify().
std::optional<ScriptedServices::Entry> ScriptedServices::take(Kind kind, const QString& key) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)) << " \"" << key.toStdString() << "\"";
        return std::nullopt;
    }
    Entry entry = script_.front();
    if (entry.kind != kind || entry.key != key) {
        ADD_FAILURE() << "expected " << kindName(int(entry.kind)) << " \"" << entry.key.toStdString() << "\" but got "
                      << kindName(int(kind)) << " \"" << key.toStdString() << "\"";
        return std::nullopt;
    }
    script_.pop_front();
    return entry;
}

// The alert is recorded before matching, so tests can inspect it even when the call was
// unexpected. An unmatched call answers false.
bool ScriptedServices::confirm(const Alert& alert) {
    alerts.append(alert);
    const std::optional<Entry> entry = take(Kind::confirm, alert.message);
    return entry && entry->accept;
}

std::optional<QString> ScriptedServices::openFile(const OpenSpec& spec) {
    opens.append(spec);
    const std::optional<Entry> entry = take(Kind::open, spec.message);
    // Returning none, whether scripted or after a mismatch, reads to the caller as a cancelled
    // panel.
    return entry ? entry->path : std::nullopt;
}

std::optional<QString> ScriptedServices::saveFile(const SaveSpec& spec) {
    saves.append(spec);
    const std::optional<Entry> entry = take(Kind::save, spec.name);
    return entry ? entry->path : std::nullopt;
}

QStringList ScriptedServices::openFiles(const QString& message) {
    // This is also recorded in opens, as an OpenSpec carrying only the message.
    opens.append(OpenSpec{{}, false, message, {}});
    const std::optional<Entry> entry = take(Kind::openFiles, message);
    return entry ? entry->paths : QStringList();
}
