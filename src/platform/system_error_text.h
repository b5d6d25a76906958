#pragma once

#include <QString>

// What a failed system call means for the user, in their words.
namespace SystemErrorText {

// The likely cause of a failed system call, as a sentence ("The disk is full."); empty
// when its number names none the user could act on.
QString cause(int error);

// cause(), or else the system's own description as a sentence (in English, as it stands
// inside an English message).
QString causeOrDescription(int error);

}  // namespace SystemErrorText
