/*
 * Checks that JSONSegments::parse reads each document exactly as nlohmann's ordered_json parser
 * does in a single call. Either both accept it or both reject it; accepted documents must dump to
 * identical text, and rejected ones must report the same error byte. The documents mix valid input
 * with malformed input, and each pair of outcomes is compared as data through reading(). The valid
 * ones include strings holding brackets, escapes, a repeated key, a byte-order mark and a
 * 2000-element array.
 */
#include "exchange/json_segments.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::ordered_json;

// The document as nlohmann's parser reads it in one go: the value, or the error's byte.
struct Reading {
    std::optional<ordered_json> value;
    size_t errorByte = 0;
};

// Only parse_error is caught, so any other exception from either parser escapes and fails the test
// instead of being compared.
template <class Parse>
Reading reading(Parse parse) {
    try {
        // errorByte stays 0 on success; it is compared only when both parses fail.
        return Reading{parse(), 0};
    } catch (const nlohmann::json::parse_error& error) {
        return Reading{std::nullopt, error.byte};
    }
}

TEST(JSONSegments, ReadsEveryDocumentAsTheParserDoesInOneGo) {
    std::string many = "{\"songs\": [";
    for (int i = 0; i < 2000; ++i) many += (i ? "," : "") + std::string("{\"id\": \"") + std::to_string(i) + "\"}";
    many += "], \"format\": \"x\"}";
    const char* documents[] = {
        "{}",
        " \t\r\n{ \"a\" : 1 , \"b\":[ ] ,\"c\":[1,[2,{\"d\":[]}],\"]}\\\"[{\"]}\n",
        "{\"dup\": [1], \"other\": true, \"dup\": {\"x\": null}}",
        "{\"esc\\\"key\": \"va\\\\\", \"s\": [\"[\", \"{\", \"\\u00e9\"]}",
        "{\"n\": -12.5e3, \"list\": [null, false, \"x\", 3]}",
        "\xEF\xBB\xBF{\"bom\": 1}",
        "[1, 2]",
        "",
        "{\"a\": 1,}",
        "{\"a\": [1, 2,]}",
        "{\"a\": [1 2]}",
        "{\"a\": [{\"b\": 1]}, \"c\": 2}",
        "{\"a\": tru}",
        "{\"a\": \"unterminated}",
        "{\"a\": \"raw\ncontrol\"}",
        "{\"a\": 1} extra",
        "{\"a\" 1}",
        "{\"list\": [{\"bad\": \"\xFF\"}]}",
        many.c_str(),
    };
    for (const char* text : documents) {
        const QByteArray data(text);
        const Reading whole = reading([&] { return ordered_json::parse(data.begin(), data.end()); });
        const Reading segments = reading([&] { return JSONSegments::parse(data); });
        // The assertion stops at the first document whose outcome differs, since the code below
        // dereferences the optional.
        ASSERT_EQ(segments.value.has_value(), whole.value.has_value()) << text;
        if (whole.value) {
            // Comparing dump() text checks key order and the handling of the repeated key as well
            // as the values, since ordered_json keeps keys in insertion order.
            EXPECT_EQ(segments.value->dump(), whole.value->dump()) << text;
        } else {
            EXPECT_EQ(segments.errorByte, whole.errorByte) << text;
        }
    }
}

}  // namespace
