#pragma once

#include <stop_token>

#include "platform/media/audio_decoder.h"
#include "platform/media/audio_encoder.h"

// Decodes what is left of `decoder` into `encoder`, in blocks, so that any length fits in
// memory. Audio that decodes to integers goes across as integers (a 24-bit master becomes
// the same 24-bit samples without a rounding), anything else as float. Each block is encoded
// while the next one is decoded, on another thread of the pool when one is free, so that a
// conversion takes up to two cores when there are more cores than conversions.
//
// Returns false when `stop` was requested (looked at between blocks); the encoder is then
// left unfinished. Throws what the decoder and the encoder throw (MediaError).
bool transferAudio(AudioDecoder& decoder, AudioEncoder& encoder, std::stop_token stop = {});
