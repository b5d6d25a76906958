#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

// Parsing a large JSON document on the shared pool. A document whose top level is an object
// is cut at the boundaries of its members and of the elements of its top-level arrays (a
// scan that follows strings and brackets only); every segment is then parsed by nlohmann's
// parser, the array elements in parallel, and the segments are put together again. Anything
// the scan does not take apart cleanly, and any segment that does not parse, sends the whole
// document through nlohmann's parser instead, so the result and the errors (with their
// byte positions) are always those of parsing the document in one go: a later member of the
// same name replaces an earlier one, as there.
namespace JSONSegments {

// Throws nlohmann::json::parse_error as nlohmann::ordered_json::parse does, and its
// out_of_range for a number too large to hold.
nlohmann::ordered_json parse(const QByteArray& data);

}  // namespace JSONSegments
