/*
 * Builds the single path components that the prep folder export writes. component() cleans a stem
 * and an extension with ExchangeFiles::cleanComponent and cuts only the stem so the whole name
 * fits kMaxComponentBytes in UTF-8. unique() appends "-2", "-3"… until the name's case-folded key
 * is not yet in the caller's set. Both use cutToBytes, which trims between graphemes. The caller
 * must pass one `taken` set for every name in a folder, or collisions go unseen.
 */
#include "registration/file_names.h"

#include "exchange/exchange_files.h"
#include "model/audio_formats.h"
#include "model/text.h"

namespace FileNames {

namespace {

// The longest run of whole characters from the start of `text` that fits `bytes` in UTF-8.
QString cutToBytes(const QString& text, qsizetype bytes) {
    if (text.toUtf8().size() <= bytes) return text;
    QString out;
    qsizetype used = 0;
    for (const QString& character : Text::graphemes(text)) {
        const qsizetype size = character.toUtf8().size();
        if (used + size > bytes) break;
        out += character;
        used += size;
    }
    return out;
}

}  // namespace

QString component(const QString& stem, const QString& ext, const QString& fallback) {
    const QString suffix = ext.isEmpty() ? QString() : u'.' + ExchangeFiles::cleanComponent(ext);
    QString clean = ExchangeFiles::cleanComponent(stem);
    if (clean.isEmpty()) clean = fallback;
    clean = cutToBytes(clean, kMaxComponentBytes - suffix.toUtf8().size());
    if (clean.isEmpty()) clean = cutToBytes(fallback, kMaxComponentBytes - suffix.toUtf8().size());
    return clean + suffix;
}

QString foldedKey(const QString& name) { return Text::canonical(name).toCaseFolded(); }

QString unique(const QString& name, QSet<QString>& taken) {
    QString candidate = name;
    const QString ext = AudioFormats::pathExtension(name);
    const QString stem = ext.isEmpty() ? name : name.chopped(ext.size() + 1);
    // Only the stem is cut for each try. For example, a 255-byte name with no extension becomes a
    // 253-byte stem plus "-2", so the limit still holds.
    for (int n = 2; taken.contains(foldedKey(candidate)); ++n) {
        const QString suffix = u'-' + QString::number(n);
        const QString tail = suffix + (ext.isEmpty() ? QString() : u'.' + ext);
        candidate = cutToBytes(stem, kMaxComponentBytes - tail.toUtf8().size()) + tail;
    }
    taken.insert(foldedKey(candidate));
    return candidate;
}

}  // namespace FileNames
