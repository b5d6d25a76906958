#pragma once

#include <stop_token>
#include <vector>

#include "selftest/audio_fixtures.h"
#include "selftest/check_report.h"

namespace TagSelfTest {

// Proves on the generated fixtures, in a temporary folder of its own ("CadenzoTagTest-" and a
// UUID, removed at the end) with a tag backup store of its own, that tags of WAV, MP3, AIFF
// and FLAC files read, write and read back, that the audio bytes never change, that every
// write is backed up and can be undone and restored byte for byte, that stripping and ID3
// conversion work, that an unsynchronised tag reads, that a damaged file is refused and that a
// -23 dBFS tone measures -23 LUFS. Seven groups in a fixed order; an error thrown inside a
// group ends that group with one failed check and the next group runs.
//
// Synchronous; it touches no catalogue, settings or shared state, so it may run on any
// thread (the check callback is called on that thread). A stop request ends it between groups.
void run(const SelfTestCheck& check, std::stop_token stop = {});

// The same on other fixture bytes (tagFixtures() with some changed), which lets a test see
// each check fail on a fixture it was made to catch.
void run(const SelfTestCheck& check, const std::vector<Fixture>& fixtures, std::stop_token stop = {});

}  // namespace TagSelfTest
