// The JSON text the runner prints: numbers and strings as the state objects and the corpus have them.
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using engine::Json;

TEST(JsonDump, NumbersPrintWholeValuesWithoutAPointAndOthersInSixDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole values print all their digits up to 15 of them: 999999999999999 stays plain, while
    // 1e15 switches to exponent form. The sign of negative zero survives, and NaN and infinity,
    // which JSON cannot express, become null.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {7, "7"},
        {-1, "-1"},
        {123456789012345, "123456789012345"},
        {-999999999999999, "-999999999999999"},
        {1e15, "1e+15"},
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {1.0 / 3, "0.333333"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Json(c.value).dump(), c.text) << c.value;
}

TEST(JsonDump, StringsEscapeQuotesBackslashesAndControlCharactersOnly) {
    // The value is a std::string, not a C string, so that a case can hold a NUL byte.
    struct Case {
        std::string value;
        const char* text;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text, 1,2,3", R"("plain text, 1,2,3")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string("x\x01y\x1fz\0", 6), R"("x\u0001y\u001fz\u0000")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"\"", R"("\"")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Json(c.value).dump(), c.text) << c.value;
    Json object = Json::object();
    object.set("k\"ey", Json::array());
    // Indexing reaches the stored array itself, so both pushes show up in the dump, in order.
    object["k\"ey"].push(3);
    object["k\"ey"].push("v");
    EXPECT_EQ(object.dump(), R"({"k\"ey":[3,"v"]})");
}

// Objects keep their keys in the order first set; setting a key again replaces its value in place, and
// setting on anything else starts an empty object.
TEST(JsonObject, SetAppendsNewKeysAndReplacesOldOnesInPlace) {
    Json object = Json::object();
    object.set("a", 1).set("b", "two").set("c", Json::array());
    object.set("a", true);
    object.set("b", object);
    EXPECT_EQ(object.dump(), R"({"a":true,"b":{"a":true,"b":"two","c":[]},"c":[]})");
    EXPECT_EQ(object.size(), 3u);
    Json number(5);
    number.set("k", nullptr);
    EXPECT_EQ(number.dump(), R"({"k":null})");
}

} // namespace
