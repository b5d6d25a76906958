#pragma once

#include "checks/guide/health_auto_fix.h"
#include "model/song.h"

// The fields each fix writes, and how its result goes onto a song stored meanwhile.
namespace HealthFixFields {

// Whether the songs differ in anything but the update time.
bool differs(const Song& a, const Song& b);

// `stored` with the fields the fix changed from `before` to `after`: the © and ℗ lines and the
// duration replace what is stored; tempo, key, genre and ISRC fill only what is still missing.
Song onStored(HealthAutoFix fix, const Song& before, const Song& after, Song stored);

}  // namespace HealthFixFields
