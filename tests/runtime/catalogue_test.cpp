/*
 * Checks the message catalogue and the functions that turn a code and its values into report text.
 * The first tests walk the whole table, so a new entry is held to the same rules on code, line
 * end, length and shape without a test of its own. The later ones follow a message on its way:
 * vex_compose_message fills the template found for a code, and vex_compose_vexrtl or
 * vex_compose_math puts a finished text into a report. Buffer sizes and returned lengths are
 * checked along with the wording.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/catalogue.hpp"
#include "runtime/report_compose.hpp"

namespace {

TEST(Catalogue, EveryEntryIsAWellFormedCodeWithATemplateEndingInCrLf) {
    std::set<vex_code> seen;
    for (std::size_t i = 0; i < vex_catalogue_size(); ++i) {
        const vex_catalogue_entry& entry = vex_catalogue_entries()[i];
        std::string text = entry.text;
        SCOPED_TRACE(vex_number_of(entry.code));
        // The mask leaves the top two bits, which hold the severity, and the low 16, which hold
        // the number. 0xC000003B, severity 3 and number 59, passes; a bit set anywhere between
        // them fails.
        EXPECT_EQ(entry.code & 0x3FFF0000u, 0u);
        EXPECT_TRUE(seen.insert(entry.code).second) << "duplicate code";
        // Must stop the test, because size() - 2 would wrap round for a shorter text and make
        // substr throw.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        // The first line feed has to be the last character, which rules out a second one earlier
        // in the text.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line only";
        // The added 1 counts the terminating null.
        EXPECT_LT(text.size() + 1, vex_template_area);
    }
}

// The severity is part of the key: 0xC000003B is found, while 0x8000003B, also number 59, gives
// nullptr.
TEST(Catalogue, LooksUpTheExactCode) {
    struct Case {
        vex_code code;
        const char* text; // nullptr: no entry
    } cases[] = {
        {0xC000003Bu, "list-directed I/O syntax error, unit %d, file %s\r\n"},
        {0xC0000018u, "end-of-file during read, unit %d, file %s\r\n"},
        {0xC0000027u, "error during read, unit %d, file %s\r\n"},
        {0xC000001Cu, "CLOSE error, unit %d, file %s\r\n"},
        {0xC0000008u, "internal consistency check failure, file %s, line %d\r\n"},
        {0xC0000029u, "insufficient virtual memory\r\n"},
        {0xC00000A9u, "Program Exception - noncontinuable exception\r\n"},
        {0xC00000ACu, "Program Exception - exception code = 0x%lx (%ld)\r\n"},
        {0x800000C8u, "program aborting due to %s event\r\n"},
        {0xC00000C9u, "Pentium fdiv flaw detected, please update the processor\r\n"},
        // Same number, other severity: not the same condition.
        {0x8000003Bu, nullptr},
        {0xC00000C8u, nullptr},
        // Floating-point trap conditions and unused numbers are left out.
        {0xC0000041u, nullptr},
        {0xC00000A2u, nullptr},
        {0x00000000u, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const char* found = vex_catalogue_lookup(c.code);
        if (c.text == nullptr)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_STREQ(found, c.text);
    }
}

// The conversions of a template in order, each as its length modifier and letter.
std::vector<std::string> conversions_of(const std::string& text) {
    // "%lx (%ld)" gives "lx" and "ld". The search for the closing letter starts after the percent
    // sign, so length modifiers, and a width if there is one, stay in the result. Each percent
    // sign must be followed by one of the listed letters or by a second percent sign.
    std::vector<std::string> found;
    for (std::size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i)) {
        const std::size_t end = text.find_first_of("diuxXcsp%", i + 1);
        // In "%%" the end is the second percent sign: nothing is recorded, and the scan goes on
        // after both.
        if (text[end] != '%') found.push_back(text.substr(i + 1, end - i));
        i = end + 1;
    }
    return found;
}

// What each shape's entry point hands over, in order.
std::vector<std::string> conversions_of(vex_shape shape) {
    // The order matters as much as the letters: source_line passes the file before the line,
    // unit_file the unit before the file. A new shape needs its case here.
    switch (shape) {
    case vex_shape::none:
        return {};
    case vex_shape::source_line:
        return {"s", "d"};
    case vex_shape::unit_file:
        return {"d", "s"};
    case vex_shape::exception_code:
        return {"lx", "ld"};
    case vex_shape::event_name:
        return {"s"};
    }
    // No template can yield "?", so an entry whose shape has no case above fails the comparison.
    return {"?"};
}

// A template that disagreed with its shape would have a number read as a string pointer, or the
// reverse, when the values are substituted.
TEST(Catalogue, EveryEntrysShapeIsTheConversionsOfItsTemplate) {
    for (std::size_t i = 0; i < vex_catalogue_size(); ++i) {
        const vex_catalogue_entry& entry = vex_catalogue_entries()[i];
        SCOPED_TRACE(vex_number_of(entry.code));
        EXPECT_EQ(conversions_of(entry.text), conversions_of(entry.shape)) << entry.text;
        // Compares addresses, so the lookup must return the table's own entry and not merely an
        // equal one.
        EXPECT_EQ(vex_catalogue_find(entry.code), &entry);
    }
}

// The area starts uninitialised and the returned string is read up to the first null, so the
// composer has to terminate its text.
std::string compose(vex_code code, const vex_message_values& values) {
    char text[vex_text_area];
    vex_compose_message(text, code, values);
    return text;
}

TEST(ComposeMessage, SubstitutesTheValuesTheTemplateAsksFor) {
    EXPECT_EQ(compose(0xC000003Bu, vex_message_values::unit_file(-4, "CONIN$")),
              "list-directed I/O syntax error, unit -4, file CONIN$\r\n");
    EXPECT_EQ(compose(0x800000C8u, vex_message_values::event_name("control-BREAK")),
              "program aborting due to control-BREAK event\r\n");
    // One value fills both conversions: 0x1234 is 4660 in decimal.
    EXPECT_EQ(compose(0xC00000ACu, vex_message_values::exception_code(0x1234L)),
              "Program Exception - exception code = 0x1234 (4660)\r\n");
    EXPECT_EQ(compose(0xC0000008u, vex_message_values::source_line("reporter.cpp", 42)),
              "internal consistency check failure, file reporter.cpp, line 42\r\n");
}

// The conversions stay in the text as they stand, so "unit %d" is what a reader sees when a report
// has no values.
TEST(ComposeMessage, WithoutValuesTheTemplateIsCopiedVerbatim) {
    EXPECT_EQ(compose(0xC0000018u, vex_message_values::none()),
              "end-of-file during read, unit %d, file %s\r\n");
    EXPECT_EQ(compose(0xC00000C9u, vex_message_values::none()),
              "Pentium fdiv flaw detected, please update the processor\r\n");
}

// The values are ignored when the code has no entry, so both calls give the same text.
TEST(ComposeMessage, AnUnknownCodeGivesMessageNotFoundEndingInALineFeedAlone) {
    EXPECT_EQ(compose(0xC00003E7u, vex_message_values::none()), "Message not found\n");
    EXPECT_EQ(compose(0xC00003E7u, vex_message_values::unit_file(-4, "CONIN$")),
              "Message not found\n");
}

TEST(ComposeMessage, ValuesSuitTheTemplatesOfTheirShapeOnly) {
    EXPECT_TRUE(vex_values_suit(0xC000003Bu, vex_message_values::unit_file(-4, "CONIN$")));
    // Having no values does not suit a template that asks for some, although vex_compose_message
    // accepts the pair and copies the template.
    EXPECT_FALSE(vex_values_suit(0xC000003Bu, vex_message_values::none()));
    EXPECT_FALSE(vex_values_suit(0xC000003Bu, vex_message_values::event_name("control-C")));
    EXPECT_FALSE(vex_values_suit(0xC000009Du, vex_message_values::exception_code(5)));
    EXPECT_TRUE(vex_values_suit(0xC00000ACu, vex_message_values::exception_code(5)));
    // Message not found takes any values.
    EXPECT_TRUE(vex_values_suit(0xC00003E7u, vex_message_values::unit_file(-4, "CONIN$")));
}

// A text cut at the end of its area keeps the template's line end, so that the traceback
// heading after it starts on a line of its own.
TEST(ComposeMessage, ALongFileNameIsCutAtTheEndOfTheAreaKeepingTheLineEnd) {
    // Guard bytes on both sides of the area show that nothing is written past it.
    struct {
        char before[8];
        char text[vex_text_area];
        char after[64];
    } areas;
    // Filled once, before the loop, so a guard byte overwritten in one round is still seen in the
    // later ones.
    std::memset(&areas, '#', sizeof areas);
    const std::string start = "list-directed I/O syntax error, unit -4, file ";
    // By how many characters the message is too long. A plain cut would lose the line feed at 1,
    // the whole CR LF at 2 and a character of the name too at 3; 600 runs far beyond the area and
    // its guard.
    for (std::size_t extra : {1, 2, 3, 600}) {
        SCOPED_TRACE(extra);
        // The area less the terminating null, the text before the name and the CR LF is the
        // longest name that fits; extra goes on top of that.
        std::string name(vex_text_area - 1 - start.size() - 2 + extra, 'n');
        vex_compose_message(areas.text, 0xC000003Bu,
                            vex_message_values::unit_file(-4, name.c_str()));
        std::string text = areas.text;
        // The result is the same for every extra: the name gives way and the line end stays whole.
        EXPECT_EQ(text, start + std::string(vex_text_area - 1 - start.size() - 2, 'n') + "\r\n");
        // The guards have no terminating null, so their length is passed explicitly.
        EXPECT_EQ(std::string(areas.after, sizeof areas.after), std::string(64, '#'));
        EXPECT_EQ(std::string(areas.before, sizeof areas.before), std::string(8, '#'));
    }

    // A name that just fits keeps the CR LF.
    std::string fitting(vex_text_area - 1 - start.size() - 2, 'f');
    EXPECT_EQ(compose(0xC000003Bu, vex_message_values::unit_file(-4, fitting.c_str())),
              start + fitting + "\r\n");
}

// The top two bits choose the word: 3 severe, 2 error, 1 info, and 0 no word and no colon before
// the number. The low 16 bits are read as a signed number, so 0xFFFF prints as -1 and 0x8000 as
// -32768. The text is appended as given, without a line end of its own.
TEST(ComposeReport, VexrtlStyleCarriesTheSeverityPrefixAndSignedNumber) {
    struct Case {
        vex_code code;
        const char* text;
        const char* report;
    } cases[] = {
        {0xC000003Bu, "syntax\r\n", "vexrtl: severe (59): syntax\r\n"},
        {0x800000C8u, "abort\r\n", "vexrtl: error (200): abort\r\n"},
        {0x400000C8u, "note\r\n", "vexrtl: info (200): note\r\n"},
        {0x00000007u, "ok\r\n", "vexrtl (7): ok\r\n"},
        {0xC000FFFFu, "x", "vexrtl: severe (-1): x"},
        {0xC0008000u, "x", "vexrtl: severe (-32768): x"},
    };
    for (const Case& c : cases) {
        char out[128];
        std::size_t length = vex_compose_vexrtl(out, sizeof out, c.code, c.text);
        EXPECT_EQ(std::string(out), c.report);
        // The returned length leaves out the terminating null.
        EXPECT_EQ(length, std::string(c.report).size());
    }
}

// A null buffer of size 0 only measures. The report here is 26 characters, so the second call is
// given 27 bytes, the least that holds it with its null.
TEST(ComposeReport, SizeQueryMatchesTheWrittenReport) {
    std::size_t needed = vex_compose_vexrtl(nullptr, 0, 0xC000003Bu, "abc\r\n");
    EXPECT_EQ(needed, std::string("vexrtl: severe (59): abc\r\n").size());
    char exact[64];
    vex_compose_vexrtl(exact, needed + 1, 0xC000003Bu, "abc\r\n");
    EXPECT_EQ(std::string(exact), "vexrtl: severe (59): abc\r\n");
}

// Unlike the vexrtl style, this one adds the line ends itself, before the heading and after the
// message, so the message is passed without one.
TEST(ComposeReport, RunTimeErrorStyle) {
    char out[128];
    std::size_t length = vex_compose_math(out, sizeof out, 6201, "sqrt: DOMAIN error");
    EXPECT_EQ(std::string(out), "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n");
    EXPECT_EQ(length, std::string(out).size());
}

} // namespace
