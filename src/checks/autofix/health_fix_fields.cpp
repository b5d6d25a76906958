/*
 * Decides which fields a fix may write when its planned result is put onto a song stored
 * meanwhile, and compares songs apart from their update time. The helpers take a member pointer,
 * so a single body serves every field type.
 */
#include "checks/autofix/health_fix_fields.h"

namespace HealthFixFields {

namespace {

template <class T>
void take(T Song::*field, const Song& before, const Song& after, Song& stored) {
    // Copies only a field the fix changed, so a field the fix left alone keeps whatever is stored
    // now.
    if (!(before.*field == after.*field)) stored.*field = after.*field;
}

template <class T>
void fillMissing(T Song::*field, const Song& before, const Song& after, Song& stored, bool missing) {
    // missing is judged on the stored song, so a value entered since planning is never
    // overwritten.
    if (missing) take(field, before, after, stored);
}

}  // namespace

bool differs(const Song& a, const Song& b) {
    // The copy takes a's update time, so a change of update time alone does not count as a
    // difference.
    Song same = b;
    same.updatedAt = a.updatedAt;
    return !(a == same);
}

Song onStored(HealthAutoFix fix, const Song& before, const Song& after, Song stored) {
    switch (fix) {
        case HealthAutoFix::fillDuration:
            take(&Song::duration, before, after, stored);
            break;
        case HealthAutoFix::fillCopyright:
            take(&Song::copyrightLine, before, after, stored);
            break;
        case HealthAutoFix::fillPhonogram:
            take(&Song::phonogramLine, before, after, stored);
            break;
        case HealthAutoFix::readTags:
            // A tempo of 0 or less, or NaN (since !(x > 0)), counts as missing and may be filled.
            fillMissing(&Song::bpm, before, after, stored, !(stored.bpm > 0));
            fillMissing(&Song::musicalKey, before, after, stored, stored.musicalKey.isEmpty());
            fillMissing(&Song::genre, before, after, stored, stored.genre.isEmpty());
            break;
        case HealthAutoFix::assignISRC:
            // An ISRC entered in the meantime is kept; the planned code is dropped.
            fillMissing(&Song::isrc, before, after, stored, stored.isrc.isEmpty());
            break;
        case HealthAutoFix::recheckFiles:
            break;
    }
    return stored;
}

}  // namespace HealthFixFields
