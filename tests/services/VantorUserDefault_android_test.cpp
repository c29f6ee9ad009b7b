/*
 * Checks the settings store against a fake host that keeps the enciphered text in memory and
 * records each call. The helpers encipher and decipher with the same password the store derives,
 * so a test can plant a document before the store is built or look at what a flush left behind.
 * The constructor does the reading, which means that stored text and missing host methods must be
 * arranged before it runs. Setters change the document in memory, and flush hands it to the host;
 * a second store on the same host then plays the next run. Other tests pin down the exact text of
 * numbers and documents, with the C library and libxml2 as the reference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "Codec.h"
#include "FakeHost.h"
#include "LogCapture.h"
#include "VantorUserDefault_android.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

using testsupport::FakeHost;
using testsupport::LogCapture;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The exact bytes of a document without settings, including the self-closed root and the final
// newline.
constexpr const char* kEmptyDocument = "<?xml version=\"1.0\"?>\n<userDefaultRoot/>\n";

// Builds the password independently of a store: the fixed prefix followed by the host's identity.
std::string password(const FakeHost& host) {
    return std::string(VantorUserDefault_android::passwordPrefix()) + host.id;
}

// A host that already keeps this document, enciphered for its identity.
std::shared_ptr<FakeHost> hostWith(const std::string& xml) {
    auto host = std::make_shared<FakeHost>();
    host->stored = codec::rc4_base64_encrypt(password(*host), xml);
    return host;
}

// Needs a host that already holds text, from hostWith or from a write, because the optional is
// dereferenced without a check.
std::string storedXml(const FakeHost& host) {
    return codec::rc4_base64_decrypt(password(host), *host.stored);
}

} // namespace

TEST(SettingsStore, PrefixIs32LowercaseHex) {
    const auto prefix = VantorUserDefault_android::passwordPrefix();
    ASSERT_EQ(prefix.size(), 32u);
    for (char c : prefix) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << c;
    }
    auto shared = std::make_shared<FakeHost>();
    VantorUserDefault_android store(shared);
    // The fake host's default identity is "device-1", so the whole password is the 32 digits
    // followed by that name.
    EXPECT_EQ(store.getPassword(), std::string(prefix) + "device-1");
}

TEST(SettingsStore, FirstRunWritesOneEmptyDocumentThenReadsItBack) {
    auto host = std::make_shared<FakeHost>();
    LogCapture log;
    VantorUserDefault_android store(host);

    // One write during construction; the store then reads the text back from the host, which is
    // the fourth of the five calls checked below.
    ASSERT_EQ(host->written.size(), 1u);
    EXPECT_EQ(codec::rc4_base64_decrypt(password(*host), host->written[0]), kEmptyDocument);
    EXPECT_TRUE(store.hasDocument());
    EXPECT_EQ(store.documentText(), kEmptyDocument);
    EXPECT_THAT(log.lines, ElementsAre("c2d_read_preferences inside VantorUserDefault_android",
                                       "c2d_read_preferences 不存在，即将创建",
                                       "c2d_get_only_id inside VantorUserDefault_android",
                                       "c2d_write_preferences inside VantorUserDefault_android",
                                       "c2d_get_only_id inside VantorUserDefault_android"));
    // Read, identity, write, read again, identity.
    EXPECT_EQ(host->calls.size(), 5u);
    EXPECT_EQ(host->calls[3].method, "c2d_read_preferences");

    // Setting a value touches the document in memory; the second host write comes with the flush.
    store.setIntegerForKey("gold", 200);
    store.flush();
    ASSERT_EQ(host->written.size(), 2u);
    EXPECT_EQ(storedXml(*host),
              "<?xml version=\"1.0\"?>\n<userDefaultRoot><gold>200</gold></userDefaultRoot>\n");
    EXPECT_EQ(log.lines.back(), "c2d_write_preferences inside VantorUserDefault_android::flush()");
}

TEST(SettingsStore, ValuesReadAsTheirTextSays) {
    // Each element covers one reading rule. The text is planted directly, since the setters would
    // not produce forms such as "12abc" in a number or a CDATA section.
    auto host = hostWith("<?xml version=\"1.0\"?>\n<userDefaultRoot><empty></empty><capital>True</capital>"
                         "<one>1</one><yes>true</yes><mixed>12abc</mixed><neg>  -7x</neg><word>abc</word>"
                         "<huge>99999999999</huge><tiny>-99999999999</tiny><half>0.5</half><amp>a&amp;b</amp>"
                         "<refs>&#x4e2d;&#25991;&lt;&quot;</refs><cdata><![CDATA[<x>&amp;]]></cdata>"
                         "</userDefaultRoot>");
    VantorUserDefault_android store(host);
    ASSERT_TRUE(store.hasDocument());

    // Present but empty reads as false, 0, 0.0 and "", not the default.
    EXPECT_FALSE(store.getBoolForKey("empty", true));
    EXPECT_EQ(store.getIntegerForKey("empty", 5), 0);
    EXPECT_EQ(store.getDoubleForKey("empty", 5.0), 0.0);
    EXPECT_EQ(store.getStringForKey("empty", "d"), "");

    // Just the exact text "true" is true. "True" and "1" read as false even with a default of
    // true, because the key is present.
    EXPECT_FALSE(store.getBoolForKey("capital", true));
    EXPECT_FALSE(store.getBoolForKey("one", true));
    EXPECT_TRUE(store.getBoolForKey("yes", false));
    // Integers are read from the front, after blanks, until the first character that does not fit:
    // "12abc" gives 12 and "  -7x" gives -7. "abc" gives 0 and not the default 3, since the
    // element exists.
    EXPECT_EQ(store.getIntegerForKey("mixed", 0), 12);
    EXPECT_EQ(store.getIntegerForKey("neg", 0), -7);
    EXPECT_EQ(store.getIntegerForKey("word", 3), 0);
    // Values beyond the int range stop at its ends. The lower end is written as a subtraction
    // because 2147483648 is itself too large for an int literal.
    EXPECT_EQ(store.getIntegerForKey("huge", 0), 2147483647);
    EXPECT_EQ(store.getIntegerForKey("tiny", 0), -2147483647 - 1);
    EXPECT_FLOAT_EQ(store.getFloatForKey("half", 0), 0.5f);
    EXPECT_EQ(store.getDoubleForKey("mixed", 0), 12.0);
    EXPECT_EQ(store.getStringForKey("amp", ""), "a&b");
    // Character references and the predefined entities need no DTD and still read as their characters.
    EXPECT_EQ(store.getStringForKey("refs", ""), "中文<\"");
    // Inside CDATA nothing is decoded, so the five characters of the ampersand escape stay as they
    // are.
    EXPECT_EQ(store.getStringForKey("cdata", ""), "<x>&amp;");

    // Missing keys give the caller's default.
    EXPECT_TRUE(store.getBoolForKey("absent", true));
    EXPECT_EQ(store.getIntegerForKey("absent", 42), 42);
    EXPECT_EQ(store.getStringForKey("absent", "d"), "d");
}

// Numbers read back bit for bit as they always have, whichever C++ runtime the library is built with: the
// rounding edges, the range ends, what stops the reading, and the forms that are no number here.
TEST(SettingsStore, StoredNumbersReadBackExactly) {
    // A stored text and the double it must read as; the comparison covers the bits, so the sign of
    // a zero matters.
    struct Case {
        const char* text;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The long decimals sit on rounding borders. 2.4703282292062328e-324 is just over half the
    // smallest double and rounds up to it, while the same number ending in 7 rounds to zero.
    // 1.7976931348623158e308 still rounds to the largest double, but ending in 9 it is out of
    // range and reads as 0. Hexadecimal constants state the expected bits without depending on
    // decimal rounding.
    const Case cases[] = {
        {"0.500000", 0.5},
        {"  -12.250000", -12.25},
        {"+3", 3.0},
        {"-0", -0.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"00000000000000000000000000001.25e-2", 0x1.999999999999ap-7},
        {"0.1", 0x1.999999999999ap-4},
        {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
        {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
        {"2.2250738585072014e-308", 0x1p-1022},
        {"1e-310", 0x0.012688b70e62bp-1022},
        {"4.9e-324", 0x0.0000000000001p-1022},
        {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
        {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
        {"1.7976931348623158e308", 0x1.fffffffffffffp+1023},
        {"1.797693134862315807e308", 0x1.fffffffffffffp+1023},
        // Past the range either way: no number.
        {"1.7976931348623159e308", 0.0},
        {"1e400", 0.0},
        {"-1e400", -0.0},
        {"1e-400", 0.0},
        {"2.4703282292062327e-324", 0.0},
        {"1e99999999999999999999", 0.0},
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999", 0.0},
        // The reading stops at the first character that cannot continue the number.
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1e+5x", 100000.0},
        {"1,5", 1.0},
        {"0x1p3", 0.0},
        {"0x10", 0.0},
        {"12.5xyz", 12.5},
        {"inf", inf},
        {"-infinity", -inf},
        {"INFINITY", inf},
        {"infx", inf},
        // No number at all.
        {".", 0.0},
        {"-.e3", 0.0},
        {"--1", 0.0},
        {"+-1", 0.0},
        {"e5", 0.0},
        {"in", 0.0},
    };
    std::string xml = "<?xml version=\"1.0\"?>\n<userDefaultRoot>";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The key is the case's index behind a letter, because an element name may not begin with
        // a digit.
        xml += "<k" + std::to_string(i) + ">" + cases[i].text + "</k" + std::to_string(i) + ">";
    }
    // The NaN texts stay out of the table: their payload bits are not fixed here, so being NaN and
    // the sign are checked instead.
    xml += "<nan>nan(123)</nan><negnan>-NaN</negnan></userDefaultRoot>";
    VantorUserDefault_android store(hostWith(xml));
    ASSERT_TRUE(store.hasDocument());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The default of 7.0 is the expected value of no case, so a key that was not found would
        // show up as a failure.
        const double read = store.getDoubleForKey(("k" + std::to_string(i)).c_str(), 7.0);
        // Comparing bits tells -0.0 from 0.0, which == treats as equal; "-0" and "-1e400" must
        // keep their sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(cases[i].value))
            << cases[i].text << " read as " << read;
    }
    const double nan = store.getDoubleForKey("nan", 0);
    EXPECT_TRUE(std::isnan(nan) && !std::signbit(nan));
    const double negativeNan = store.getDoubleForKey("negnan", 0);
    EXPECT_TRUE(std::isnan(negativeNan) && std::signbit(negativeNan));
}

// "%f" text for every double, as the C library prints it, and read back as the same text.
TEST(SettingsStore, StoredNumbersAreWrittenAsPrintfFixed) {
    // Covers both zeros, values around the sixth decimal place, and both ends of the range. For
    // example 2.5e-7 prints as 0.000000, while 0.0000005000001 rounds up to 0.000001.
    const double values[] = {0.0,      -0.0,
                             0.5,      1.0 / 3.0,
                             2.5e-7,   5e-7,
                             -5e-7,    0.0000005000001,
                             1e15,     1e300,
                             -1e300,   0x1.fffffffffffffp+1023,
                             4.9e-324, 123456.0000005,
                             0.125,    2.675,
                             1e22,     9007199254740993.0};
    auto host = std::make_shared<FakeHost>();
    VantorUserDefault_android store(host);
    for (const double v : values) {
        // The largest double prints 309 digits before the point; with a sign, the point, six
        // decimals and the terminator that is 318 characters, so 400 are enough.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", v);
        store.setDoubleForKey("v", v);
        EXPECT_EQ(store.getStringForKey("v", ""), expected);
        // Compared with the printed text read back, not with v itself, since six decimals lose
        // information: 4.9e-324 is stored as 0.000000 and returns as 0.
        EXPECT_EQ(store.getDoubleForKey("v", 7.0), std::strtod(expected, nullptr)) << expected;
    }
    store.setFloatForKey("f", 0.1f);
    EXPECT_EQ(store.getStringForKey("f", ""), "0.100000");
    // The text holds fewer digits than the widened float, yet 0.1 narrowed to float gives the same
    // 0.1f again.
    EXPECT_EQ(store.getFloatForKey("f", 0), 0.1f);
}

TEST(SettingsStore, WritesFormatAndKeepOneElementPerKeyInFirstWrittenOrder) {
    auto host = std::make_shared<FakeHost>();
    VantorUserDefault_android store(host);
    store.setIntegerForKey("gold", 10);
    store.setDoubleForKey("ratio", 0.5);
    store.setBoolForKey("soundOn", true);
    store.setFloatForKey("f", 0.25f);
    // Writing a key a second time changes the existing element, so gold keeps its first place in
    // the text below and holds -3.
    store.setIntegerForKey("gold", -3);
    // Markup characters are escaped in the document text and come back unescaped through the
    // getter.
    store.setStringForKey("g1_board", "1,2;3 <&>");
    EXPECT_EQ(
        store.documentText(),
        "<?xml version=\"1.0\"?>\n<userDefaultRoot><gold>-3</gold><ratio>0.500000</ratio>"
        "<soundOn>true</soundOn><f>0.250000</f><g1_board>1,2;3 &lt;&amp;&gt;</g1_board></userDefaultRoot>\n");

    // What was flushed is what the next run reads.
    store.flush();
    VantorUserDefault_android next(host);
    EXPECT_EQ(next.getIntegerForKey("gold", 0), -3);
    EXPECT_EQ(next.getStringForKey("g1_board", ""), "1,2;3 <&>");
    EXPECT_TRUE(next.getBoolForKey("soundOn", false));
}

TEST(SettingsStore, InvalidKeysReadTheDefaultAndWriteNothing) {
    auto host = std::make_shared<FakeHost>();
    VantorUserDefault_android store(host);
    const std::string before = store.documentText();
    // Each of these would break the document or name something else: a leading digit, a blank,
    // markup, a colon that XML namespaces use for prefixes, and an embedded NUL that would cut the
    // name to "a" in a C string.
    for (const std::string& key :
         std::vector<std::string>{"", "1abc", "a b", "a:b", "<x>", "k&y", std::string("a\0b", 3)}) {
        SCOPED_TRACE(key);
        LogCapture log;
        store.setIntegerForKey(key, 5);
        EXPECT_EQ(store.getIntegerForKey(key, 9), 9);
        // The setter and the getter each log one line, so a bad key shows up on reading too.
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_THAT(log.lines[0], HasSubstr("not a valid element name"));
    }
    EXPECT_EQ(store.documentText(), before);
    store.flush();
    VantorUserDefault_android next(host);
    // A refused key must leave no trace: one malformed name in the flushed text would make the
    // whole document unreadable in the next run, and all settings with it.
    EXPECT_TRUE(next.hasDocument()) << "the document must stay readable";
}

TEST(SettingsStore, ValuesThatXmlCannotCarryAreRefused) {
    auto host = std::make_shared<FakeHost>();
    VantorUserDefault_android store(host);
    store.setStringForKey("name", "kept");
    // A control character, bytes that are not UTF-8, an embedded NUL and an encoded surrogate. XML
    // 1.0 allows none of them, so each is refused with one log line and the earlier value stays.
    for (const std::string& value : {std::string("a\x01"), std::string("\xff\xfe"), std::string("x\0y", 3),
                                     std::string("\xed\xa0\x80")}) {
        LogCapture log;
        store.setStringForKey("name", value);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // Tab and newline are the control characters that may appear here, and they survive the round
    // trip unchanged.
    store.setStringForKey("cn", "中文\ttab\nline");
    store.flush();
    VantorUserDefault_android next(host);
    EXPECT_EQ(next.getStringForKey("name", ""), "kept");
    EXPECT_EQ(next.getStringForKey("cn", ""), "中文\ttab\nline");
}

TEST(SettingsStore, WithoutADocumentNothingReachesTheHost) {
    // A local file an external entity points at: its text must never reach a value or the log.
    constexpr const char* kSecret = "secret-file-content-4711";
    const auto secretFile = std::filesystem::temp_directory_path() /
                            ("slidemerge-store-secret-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // store tries to read it.
    std::ofstream(secretFile) << kSecret;
    // Serves as a scope guard: the deleter removes the file when the test ends, also after a
    // failed assertion. It points to secretFile, which is declared earlier and so outlives it.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removeSecret(
        &secretFile, [](const std::filesystem::path* p) { std::filesystem::remove(*p); });
    const std::string secretUri = "file://" + secretFile.string();

    // The store never writes a DTD; a document carrying one is not ours to read.
    const auto withDoctype = [](const std::string& doctype, const std::string& body) {
        return codec::rc4_base64_encrypt(password(FakeHost()), "<?xml version=\"1.0\"?>\n" + doctype +
                                                                   "\n<userDefaultRoot>" + body +
                                                                   "</userDefaultRoot>\n");
    };
    std::string manyRefs;
    // Together with the entity of 20000 characters used below, these references would expand to
    // 400,000,000 characters.
    for (int i = 0; i < 20000; ++i) {
        manyRefs += "&e;";
    }
    // Each level refers ten times to the one before. The base has 12 characters, so l9 would grow
    // to 12 * 10^9 characters from a document of a few hundred bytes.
    std::string nested = "<!ENTITY l0 \"lollollollol\">";
    for (int i = 1; i <= 9; ++i) {
        nested += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            nested += "&l" + std::to_string(i - 1) + ";";
        }
        nested += "\">";
    }
    constexpr const char* kUnreadable = "stored settings unreadable, running on defaults";

    // The host methods that are absent, the text the host holds (none means a first run), and the
    // log line expected exactly once.
    struct Case {
        const char* name;
        std::set<std::string> missing;
        std::optional<std::string> stored;
        const char* logLine;
    };
    // The cases fail at different stages: a host method is missing, the text does not decipher, it
    // was enciphered for another identity, or it deciphers to XML that is refused. The last one
    // has no DTD at all and fails on the undeclared reference alone.
    const Case cases[] = {
        {"no read method", {"c2d_read_preferences"}, std::nullopt, "c2d_read_preferences 此函数不存在"},
        {"damaged text", {}, std::string("%%%% not base64"), kUnreadable},
        {"another device",
         {},
         codec::rc4_base64_encrypt(std::string(VantorUserDefault_android::passwordPrefix()) + "other-device",
                                   "<?xml version=\"1.0\"?>\n<userDefaultRoot>"
                                   "<gold>999</gold></userDefaultRoot>\n"),
         kUnreadable},
        {"no write method on first run",
         {"c2d_write_preferences"},
         std::nullopt,
         "c2d_write_preferences 此函数不存在"},
        {"one entity referenced 20000 times",
         {},
         withDoctype("<!DOCTYPE userDefaultRoot [<!ENTITY e \"" + std::string(20000, 'x') + "\">]>",
                     "<gold>1</gold><g1_board>" + manyRefs + "</g1_board>"),
         kUnreadable},
        {"entities nested nine deep",
         {},
         withDoctype("<!DOCTYPE userDefaultRoot [" + nested + "]>",
                     "<gold>1</gold><g1_board>&l9;</g1_board>"),
         kUnreadable},
        {"external entity naming a local file",
         {},
         withDoctype("<!DOCTYPE userDefaultRoot [<!ENTITY ext SYSTEM \"" + secretUri + "\">]>",
                     "<gold>1</gold><g1_board>&ext;</g1_board>"),
         kUnreadable},
        {"external DTD naming a local file",
         {},
         withDoctype("<!DOCTYPE userDefaultRoot SYSTEM \"" + secretUri + "\">", "<gold>1</gold>"),
         kUnreadable},
        {"DTD without entities",
         {},
         withDoctype("<!DOCTYPE userDefaultRoot>", "<gold>1</gold>"),
         kUnreadable},
        {"undeclared entity", {}, withDoctype("", "<gold>1</gold><g1_board>&e;</g1_board>"), kUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<FakeHost>();
        // Both fields have to be set before the store is built, because its constructor already
        // reads and, on a first run, writes.
        host->missing = c.missing;
        host->stored = c.stored;
        LogCapture log;
        VantorUserDefault_android store(host);
        EXPECT_FALSE(store.hasDocument());
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), c.logLine), 1) << c.logLine;
        EXPECT_EQ(store.getStringForKey("g1_board", "default"), "default");
        for (const auto& line : log.lines) {
            EXPECT_THAT(line, ::testing::Not(HasSubstr(kSecret)));
        }
        const auto callsBefore = host->calls.size();
        // Without a document the value goes nowhere: reading it gives the default 0, not 5.
        store.setIntegerForKey("gold", 5);
        EXPECT_EQ(store.getIntegerForKey("gold", 0), 0);
        EXPECT_FALSE(store.getBoolForKey("soundOn", false));
        store.flush();
        // Flushing must stay silent as well; a write here would replace the stored text, which
        // another identity might still decipher, with nothing of use.
        EXPECT_EQ(host->calls.size(), callsBefore) << "no host call without a document";
    }
}

TEST(SettingsStore, MissingIdentityUsesThePrefixAlone) {
    auto host = std::make_shared<FakeHost>();
    // The host stays without an identity for the second store too, so both derive the same
    // password, the bare prefix, and the text remains readable.
    host->missing = {"c2d_get_only_id"};
    {
        LogCapture log;
        VantorUserDefault_android store(host);
        EXPECT_THAT(log.lines, ::testing::Contains("c2d_get_only_id 此函数不存在"));
        EXPECT_EQ(store.getPassword(), VantorUserDefault_android::passwordPrefix());
        store.setIntegerForKey("gold", 7);
        store.flush();
    }
    VantorUserDefault_android again(host);
    EXPECT_EQ(again.getIntegerForKey("gold", 0), 7);
}

TEST(SettingsStore, MissingWriteKeepsChangesInMemory) {
    // Starts from a stored document, so the constructor has nothing to write and the missing
    // method first matters at the flush.
    auto host = hostWith(kEmptyDocument);
    host->missing = {"c2d_write_preferences"};
    VantorUserDefault_android store(host);
    store.setIntegerForKey("gold", 3);
    // Capturing starts after construction, so the two lines counted below belong to the two
    // flushes; a failed flush neither drops the change nor stops later attempts.
    LogCapture log;
    store.flush();
    store.flush();
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 3);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "c2d_write_preferences 此函数不存在"), 2);
}

TEST(SettingsStore, EachSettingIsWhatTheDocumentTextReadsBackAs) {
    // Blank text between the elements, an empty one and escapes, as a stored document may have them.
    auto host = hostWith("<?xml version=\"1.0\"?>\n<userDefaultRoot>\n  <gold>12</gold>\n  <empty/>\n"
                         "  <cr>a&#13;b</cr>\n</userDefaultRoot>\n");
    VantorUserDefault_android store(host);
    store.setStringForKey("g1_board", "1,2;3 <&>\"'");
    store.setBoolForKey("soundOn", false);
    // Collects the settings in the order they are visited, copying each key and value into strings
    // of its own.
    const auto pairs = [](const VantorUserDefault_android& s) {
        std::vector<std::pair<std::string, std::string>> all;
        s.forEachSetting([&all](const char* key, const char* value) { all.emplace_back(key, value); });
        return all;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Blank text between the elements is no setting and is skipped, while an empty element is
    // reported with an empty value. New keys follow the ones that were read.
    EXPECT_EQ(pairs(store), (Pairs{{"gold", "12"},
                                   {"empty", ""},
                                   {"cr", "a\rb"},
                                   {"g1_board", "1,2;3 <&>\"'"},
                                   {"soundOn", "false"}}));
    store.flush();
    EXPECT_EQ(pairs(VantorUserDefault_android(host)), pairs(store));

    // This text deciphers correctly but is not XML, so the store has no document and the callback
    // is never run.
    VantorUserDefault_android none(hostWith("not a document"));
    EXPECT_TRUE(pairs(none).empty());
}

// The store writes its own documents' text itself; whatever the document, the text is the XML library's.
TEST(SettingsStore, DocumentTextIsTheXmlLibrarysWhateverTheDocument) {
    using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
    const auto xc = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
    // The reference text comes from libxml2 itself. It allocates the buffer, which is copied into
    // a string and must be released with xmlFree.
    const auto library = [](xmlDoc* doc) {
        xmlChar* text = nullptr;
        int size = 0;
        xmlDocDumpMemory(doc, &text, &size);
        std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        xmlFree(text);
        return out;
    };
    // Built as the store builds them: text values as single text nodes (or none, or an empty one).
    for (const std::vector<const char*>& values :
         std::vector<std::vector<const char*>>{{},
                                               {"710", "true", "1,2;3 x", "0.500000"},
                                               {nullptr, "", "a  b", "\"'=/?!~"},
                                               {"<&>"},
                                               {"a\rb"},
                                               {"tab\tand\nline"},
                                               {"caf\xc3\xa9", "\xe4\xb8\xad"}}) {
        // The smart pointer frees the document with its whole tree, so the nodes linked into it
        // below need no release of their own.
        Doc doc(xmlNewDoc(xc("1.0")), &xmlFreeDoc);
        xmlNode* root = xmlNewDocNode(doc.get(), nullptr, xc("userDefaultRoot"), nullptr);
        xmlDocSetRootElement(doc.get(), root);
        int i = 0;
        for (const char* value : values) {
            const std::string key = "k" + std::to_string(i++);
            xmlNode* node = xmlNewChild(root, nullptr, xc(key.c_str()), nullptr);
            // Null leaves the element without a child, while "" adds an empty text node. The two
            // are different trees, and the writer has to match the library's text for both.
            if (value != nullptr) {
                // The value is added as a raw text node. Passed as content to xmlNewChild, it
                // would be searched for entity references.
                xmlAddChild(node,
                            xmlNewDocTextLen(doc.get(), xc(value), static_cast<int>(std::strlen(value))));
            }
        }
        SCOPED_TRACE(library(doc.get()));
        EXPECT_EQ(cc_xml_to_string(doc.get()), library(doc.get()));
    }
    // As read from stored text, which need not be the store's own.
    for (const char* text :
         {"<?xml version=\"1.0\"?>\n<r><a>1</a><b/></r>\n",
          "<?xml version=\"1.0\"?>\n<r>\n  <a>1</a>\n</r>\n",
          "<?xml version=\"1.0\" standalone=\"yes\"?><r><a>1</a></r>",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><a>1</a></r>",
          "<?xml version=\"1.1\"?><r><a>1</a></r>", "<r><a>1</a></r>", "<r a=\"1\"><b>2</b></r>",
          "<r><b c=\"1\">2</b></r>", "<r><b><c>1</c></b></r>", "<r xmlns=\"urn:x\"><b>2</b></r>",
          "<r><b><![CDATA[x<y]]></b></r>", "<r><b>1<!-- c -->2</b></r>", "<!-- c --><r><b>1</b></r>", "<r/>",
          "<r><b>a&#13;b&amp;c</b><e></e></r>"}) {
        // Parsed without options, so blank text between elements stays in the tree. The samples
        // include attributes, namespaces, comments, nesting, CDATA and other declarations, which
        // go beyond the flat shape the store builds.
        Doc doc(xmlReadMemory(text, static_cast<int>(std::strlen(text)), nullptr, nullptr, 0), &xmlFreeDoc);
        ASSERT_NE(doc, nullptr) << text;
        SCOPED_TRACE(text);
        EXPECT_EQ(cc_xml_to_string(doc.get()), library(doc.get()));
    }
}

// A value written again replaces the text as it is (no entity reading), whether the element came from
// this store, from stored text, or is empty there.
TEST(SettingsStore, ValuesWrittenAgainReplaceTheTextAsItIs) {
    auto host = hostWith("<?xml version=\"1.0\"?>\n<userDefaultRoot><read>x&amp;y</read><e/><s>same</s>"
                         "</userDefaultRoot>\n");
    VantorUserDefault_android store(host);
    store.setStringForKey("mine", "1");
    // The ampersand escape is meant as plain characters here, so the document must escape it once
    // more and the getter must return it unchanged.
    store.setStringForKey("mine", "a &amp; <b>");
    store.setStringForKey("read", "&lt;");
    store.setStringForKey("e", "now");
    // Writing the same value again must leave the element and its place as they are.
    store.setStringForKey("s", "same");
    // The elements that were read keep their places even though "mine" was written first, since a
    // new key goes to the end.
    EXPECT_EQ(store.documentText(),
              "<?xml version=\"1.0\"?>\n<userDefaultRoot><read>&amp;lt;</read><e>now</e><s>same</s>"
              "<mine>a &amp;amp; &lt;b&gt;</mine></userDefaultRoot>\n");
    EXPECT_EQ(store.getStringForKey("mine", ""), "a &amp; <b>");
    EXPECT_EQ(store.getStringForKey("read", ""), "&lt;");
    store.flush();
    // A fresh store on the same host must arrive at the identical text, so the doubled escapes
    // survive enciphering, storing and parsing.
    EXPECT_EQ(VantorUserDefault_android(host).documentText(), store.documentText());
}
