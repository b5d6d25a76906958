/*
 * Builds the field tables of Release and ReleaseTrack, once, on their first call. Each entry pairs
 * a stored name with a member pointer, in the order the structs declare them. indexed() names no
 * field for a release, and for a track it names the two ids the track points at.
 */
#include "model/release.h"

const FieldList<Release>& Release::fields() {
    // A function-local static is built on the first call and shared afterwards, so every caller
    // gets the same list by reference.
    static const FieldList<Release> list = {
        {"id", &Release::id},
        {"title", &Release::title},
        {"type", &Release::type},
        {"artist", &Release::artist},
        {"label", &Release::label},
        {"distributor", &Release::distributor},
        {"catalogNumber", &Release::catalogNumber},
        {"upc", &Release::upc},
        {"releaseDate", &Release::releaseDate},
        {"status", &Release::status},
        {"artworkPath", &Release::artworkPath},
        {"copyrightLine", &Release::copyrightLine},
        {"phonogramLine", &Release::phonogramLine},
        {"notes", &Release::notes},
        {"createdAt", &Release::createdAt},
    };
    return list;
}

const QStringList& Release::indexed() {
    // An empty static list, so the returned reference stays valid after return.
    static const QStringList none;
    return none;
}

const FieldList<ReleaseTrack>& ReleaseTrack::fields() {
    static const FieldList<ReleaseTrack> list = {
        {"id", &ReleaseTrack::id},         {"releaseId", &ReleaseTrack::releaseId},
        {"songId", &ReleaseTrack::songId}, {"trackNumber", &ReleaseTrack::trackNumber},
        {"disc", &ReleaseTrack::disc},
    };
    return list;
}

const QStringList& ReleaseTrack::indexed() {
    // These names are spelled exactly as the entries of fields() above.
    static const QStringList list = {QStringLiteral("releaseId"), QStringLiteral("songId")};
    return list;
}
