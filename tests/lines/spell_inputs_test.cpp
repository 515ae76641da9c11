/*
 * Checks the rewriting of braced input names in a message, where a callback supplies each name's
 * spelling and text outside the recognised names must come back unchanged.
 */
#include <gtest/gtest.h>

#include "lines/line_family.hpp"

namespace {

// The empty result for "unknown" pairs with the case expecting {unknown} to keep its braces.
std::string as_option(std::string_view name) {
    return name == "unknown" ? "" : "--" + std::string(name);
}

TEST(SpellInputs, ReplacesEveryNamedInputAndLeavesOtherBraces) {
    const struct {
        const char* text;
        const char* spelled;
    } cases[] = {
        {"{w}: the strip width must be above zero", "--w: the strip width must be above zero"},
        {"{w-top} and {etch-angle}: give one", "--w-top and --etch-angle: give one"},
        {"{t} < {s}", "--t < --s"},
        {"{unknown} stays", "{unknown} stays"},
        {"{} {W} {w", "{} {W} {w"},
        {"no names", "no names"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines::spell_inputs(c.text, as_option), c.spelled) << c.text;
}

} // namespace
