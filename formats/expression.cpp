/*
 * Compiles a formula over named parameters and evaluates it twice, once with the lengths as they
 * are and once with them doubled, so that dimension_of can tell a length from a plain number by
 * comparing the two results. compile splits the text into tokens, checks the names and ties each
 * variable to a slot; evaluate fills those slots and runs the parser, and needs its values in the
 * order of the names given to compile. Without muparser the same interface still builds, but
 * compile returns an error for every text.
 */
#include "formats/expression.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/inputs/nearest_name.hpp"
#include "engine/inputs/quantity.hpp"

#ifdef MLINE_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace mline {

namespace {

// Plain ASCII ranges: isalpha would depend on the locale and is undefined for negative char
// values, which UTF-8 bytes can be.
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_name_char(char c) {
    return is_letter(c) || is_digit(c) || c == '_';
}
bool starts_micro(std::string_view t, std::size_t i) { // µ in UTF-8
    return i + 1 < t.size() && t[i] == '\xC2' && t[i + 1] == '\xB5';
}
// The characters of muparser's operators that an expression may use: arithmetic, the
// comparisons and the conditional (a ? b : c), and the commas of a function's arguments.
bool is_operator_char(char c) {
    // Tests single characters only; whether they form a valid operator or order is left to
    // muparser.
    return std::string_view("+-*/^(),<>=!&|?:").find(c) != std::string_view::npos;
}

// The length flag decides whether evaluate doubles the value in its second pass.
struct literal {
    double value;
    bool length;
};

// The text as muparser reads it: each number (with its unit) replaced by a variable _qN, the
// names kept; the names are checked against the parameters and muparser's functions.
struct tokens {
    std::string rewritten;
    std::vector<literal> literals;
    std::vector<std::string> literal_texts;
    std::vector<std::string> names; // each once
    std::vector<std::string> functions;
};

// Returns the index just past the number at i, or i itself if there is none; a sign is not taken.
// An e counts as an exponent only if digits follow: "1e-3mm" ends at 4, but "2em" ends at 1 and
// leaves "em" as the unit.
std::size_t number_end(std::string_view t, std::size_t i) {
    while (i < t.size() && is_digit(t[i]))
        ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i]))
            ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        if (j < t.size() && is_digit(t[j])) {
            while (j < t.size() && is_digit(t[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// A number with its unit: a length, or else an angle in degrees, or a plain number.
std::variant<literal, expression_error> read_literal(std::string_view text, bool has_unit) {
    // Length is tried first, and a number without a unit also goes through this call but is marked
    // plain. If both readings fail, the message is the one from the length.
    const auto as_length = read_quantity(text, quantity_kind::length);
    if (auto* v = std::get_if<quantity_value>(&as_length)) return literal{v->value, has_unit};
    if (has_unit) {
        const auto as_angle = read_quantity(text, quantity_kind::angle);
        if (auto* v = std::get_if<quantity_value>(&as_angle)) return literal{v->value, false};
    }
    return expression_error{std::get<parse_error>(as_length).message};
}

std::variant<tokens, expression_error> tokenise(std::string_view t) {
    tokens out;
    for (std::size_t i = 0; i < t.size();) {
        const char c = t[i];
        if (c == ' ' || c == '\t') {
            out.rewritten += ' ';
            ++i;
        } else if (is_digit(c) || (c == '.' && i + 1 < t.size() && is_digit(t[i + 1]))) {
            const std::size_t end_of_number = number_end(t, i);
            std::size_t j = end_of_number;
            // The unit is the run of letters right after the number; a micro sign takes two bytes,
            // hence the step of 2.
            while (j < t.size() && (is_letter(t[j]) || starts_micro(t, j)))
                j += is_letter(t[j]) ? 1 : 2;
            // A digit, point or underscore after the number or unit would otherwise start a new
            // token: "3mm2" would become two numbers side by side. The text quoted includes the
            // offending character.
            if (j < t.size() && (is_digit(t[j]) || t[j] == '.' || t[j] == '_'))
                return expression_error{"malformed number '" + std::string(t.substr(i, j + 1 - i)) +
                                        "'"};
            const std::string_view text = t.substr(i, j - i);
            auto lit = read_literal(text, j > end_of_number);
            if (auto* e = std::get_if<expression_error>(&lit)) return *e;
            out.rewritten += "_q" + std::to_string(out.literals.size());
            out.literals.push_back(std::get<literal>(lit));
            out.literal_texts.emplace_back(text);
            i = j;
        } else if (is_letter(c) || c == '_') {
            std::size_t j = i;
            while (j < t.size() && is_name_char(t[j]))
                ++j;
            const std::string name(t.substr(i, j - i));
            // Keeps the user's names apart from the _qN variables made for the literals.
            if (c == '_')
                return expression_error{"the name '" + name +
                                        "' begins with '_'; a name "
                                        "begins with a letter"};
            // Blanks may stand between a function and its parenthesis, so "sin (x)" still puts sin
            // among the functions.
            std::size_t k = j;
            while (k < t.size() && (t[k] == ' ' || t[k] == '\t'))
                ++k;
            auto& list = k < t.size() && t[k] == '(' ? out.functions : out.names;
            if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
            out.rewritten += name;
            i = j;
        } else if (is_operator_char(c)) {
            out.rewritten += c;
            ++i;
        } else {
            // Bytes outside printable ASCII are shown in hex, as \xc2, since one byte of a UTF-8
            // character would make the message itself invalid text.
            return expression_error{
                std::string("unexpected character '") +
                (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f
                     ? "\\x" + std::string(1, "0123456789abcdef"[(c >> 4) & 15]) +
                           "0123456789abcdef"[c & 15]
                     : std::string(1, c)) +
                "'"};
        }
    }
    return out;
}

std::string quoted_list(std::span<const std::string> names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i ? ", " : "") + names[i];
    return list;
}

// An unknown name: the nearest parameter, or the rule that a unit joins its number.
[[maybe_unused]] std::string unknown_name(const std::string& name,
                                          std::span<const std::string> names) {
    std::string m = "unknown name '" + name + "'";
    // If "1" plus the name reads as a length, the name is a unit set apart from its number: in "2
    // mm" the tokens are the number 2 and the name mm.
    if (std::holds_alternative<quantity_value>(read_quantity("1" + name, quantity_kind::length)))
        return m + " (a unit is written next to its number, as 2" + name + ")";
    m += did_you_mean(name, names);
    return names.empty() ? m + "; the file has no [parameters]"
                         : m + "; the parameters are " + quoted_list(names);
}

} // namespace

dimension dimension_of(const scaled_value& v) {
    // Zero stays zero when doubled, so it fits both a length and a plain number and must be
    // settled before the ratio tests.
    if (v.at1 == 0 && v.at2 == 0) return dimension::either;
    // Doubling every length doubles a length and keeps a plain number. muparser's pow and
    // the like may round the doubled value apart by an ulp or so: a relative 1e-9 separates
    // the cases (a number added to a length moves it by far more).
    const auto near = [](double a, double b) {
        return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
    };
    if (near(v.at2, 2 * v.at1)) return dimension::length;
    if (near(v.at2, v.at1)) return dimension::plain;
    // With w = 0.001, w + 1 gives 1.001 and 1.002, and w*w gives 1e-6 and 4e-6: neither ratio is 1
    // or 2. NaN also ends here, since its comparisons are false.
    return dimension::neither;
}

// Tells a formula from a single quantity without parsing it. "0.2mm", "-3" and "1e-3mm" give
// false, the last because number_end takes the exponent's minus; "-w", "(2)", "2*3" and also "2
// mm", for its space, give true.
bool looks_like_expression(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i < text.size() && (is_letter(text[i]) || text[i] == '_' || text[i] == '(')) return true;
    const std::size_t end = number_end(text, i);
    for (std::size_t j = end; j < text.size(); ++j)
        if (is_operator_char(text[j]) || text[j] == ' ') return true;
    return false;
}

#ifdef MLINE_HAVE_MUPARSER

bool expressions_available() {
    return true;
}

struct expression::state {
    mu::Parser parser;
    std::vector<literal> literals;
    std::vector<std::size_t> uses;
    // The variables muparser reads: the literals, then the names used. A unique_ptr keeps
    // their addresses when the expression moves.
    std::unique_ptr<double[]> slots;
};

namespace {

std::string syntax_message(const mu::ParserError& e, const tokens& tk) {
    std::string token = e.GetToken();
    // Gives the user back the text they wrote: _q1 becomes the second literal, such as 0.2mm, as
    // the rewritten name means nothing to them.
    if (token.size() > 2 && token[0] == '_' && token[1] == 'q') {
        const std::size_t k = std::strtoul(token.c_str() + 2, nullptr, 10);
        if (k < tk.literal_texts.size()) token = tk.literal_texts[k];
    }
    const std::string near = token.empty() ? "" : " near '" + token + "'";
    switch (e.GetCode()) {
    case mu::ecUNEXPECTED_EOF:
        return "the expression ends too early";
    case mu::ecMISSING_PARENS:
        return "a parenthesis is not closed";
    case mu::ecUNEXPECTED_PARENS:
        return "unexpected parenthesis" + near;
    case mu::ecEMPTY_EXPRESSION:
        return "the expression is empty";
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        return "wrong number of arguments" + near;
    case mu::ecUNEXPECTED_ARG_SEP:
        return "unexpected ','";
    case mu::ecMISSING_ELSE_CLAUSE:
    case mu::ecMISPLACED_COLON:
    case mu::ecUNEXPECTED_CONDITIONAL:
        return "a conditional is a ? b : c";
    default:
        return "syntax error" + near;
    }
}

} // namespace

std::variant<expression, expression_error> expression::compile(std::string_view text,
                                                               std::span<const std::string> names) {
    if (text.size() > max_expression_length)
        return expression_error{"an expression may hold at most " +
                                std::to_string(max_expression_length) + " characters"};
    auto tk = tokenise(text);
    if (auto* e = std::get_if<expression_error>(&tk)) return *e;
    const tokens& t = std::get<tokens>(tk);
    auto s = std::make_unique<state>();
    const auto& functions = s->parser.GetFunDef();
    // Functions and names are checked before muparser sees the text, so that the messages can
    // suggest a near match.
    for (const std::string& f : t.functions)
        if (!functions.count(f)) {
            std::vector<std::string> known;
            for (const auto& entry : functions)
                known.push_back(entry.first);
            return expression_error{"unknown function '" + f + "'" + did_you_mean(f, known)};
        }
    for (const std::string& n : t.names) {
        const auto at = std::find(names.begin(), names.end(), n);
        if (at == names.end()) return expression_error{unknown_name(n, names)};
        // Stores the position in the caller's names, which evaluate uses to pick from its values.
        s->uses.push_back(static_cast<std::size_t>(at - names.begin()));
    }
    s->literals = t.literals;
    s->slots = std::make_unique<double[]>(t.literals.size() + t.names.size());
    try {
        // The literals take the first slots and the names follow: with two literals and one name,
        // the name is slot 2. evaluate fills them in the same order, so the two must change
        // together. DefineVar can throw too, so it belongs inside the try.
        for (std::size_t k = 0; k < t.literals.size(); ++k)
            s->parser.DefineVar("_q" + std::to_string(k), &s->slots[k]);
        for (std::size_t k = 0; k < t.names.size(); ++k)
            s->parser.DefineVar(t.names[k], &s->slots[t.literals.size() + k]);
        s->parser.SetExpr(t.rewritten);
        s->parser.Eval(); // compiles it: a syntax error shows here
    } catch (const mu::ParserError& e) {
        return expression_error{syntax_message(e, t)};
    }
    return expression(std::move(s));
}

// values must reach at least the highest index in uses; this is not checked. The method is const
// but overwrites the slots behind state_, so calls on one expression must not overlap between
// threads.
scaled_value expression::evaluate(std::span<const scaled_value> values) const {
    state& s = *state_;
    const std::size_t n = s.literals.size();
    scaled_value out;
    // For "w + 0.2mm" with w at 1 mm and 2 mm, the passes give 1.2 mm and 2.4 mm, which
    // dimension_of reads as a length. Plain literals keep their value in both passes.
    for (int scale = 1; scale <= 2; ++scale) {
        for (std::size_t k = 0; k < n; ++k)
            s.slots[k] = s.literals[k].length ? scale * s.literals[k].value : s.literals[k].value;
        for (std::size_t k = 0; k < s.uses.size(); ++k) {
            const scaled_value& v = values[s.uses[k]];
            s.slots[n + k] = scale == 1 ? v.at1 : v.at2;
        }
        double x;
        try {
            x = s.parser.Eval();
        } catch (const mu::ParserError&) {
            x = NAN; // compiled once already: only a value out of a function's domain
        }
        (scale == 1 ? out.at1 : out.at2) = x;
    }
    return out;
}

#else

bool expressions_available() {
    return false;
}

struct expression::state {
    std::vector<std::size_t> uses;
};

std::variant<expression, expression_error> expression::compile(std::string_view text,
                                                               std::span<const std::string>) {
    // Runs even though nothing can be compiled, so that a malformed number or a stray character is
    // still reported as such.
    auto tk = tokenise(text);
    if (auto* e = std::get_if<expression_error>(&tk)) return *e;
    return expression_error{"an expression needs a build of mline with muparser (this one has "
                            "none): write the value out"};
}

scaled_value expression::evaluate(std::span<const scaled_value>) const {
    // compile never yields an expression in this build; NaN in both values would be classed as
    // neither.
    return {NAN, NAN};
}

#endif

// The special members are defined here, where state is a complete type, as unique_ptr needs that
// to delete it. A moved-from expression holds a null state_, so evaluate and uses must not be
// called on it.
expression::expression(std::unique_ptr<state> s) : state_(std::move(s)) {}
expression::expression(expression&&) noexcept = default;
expression& expression::operator=(expression&&) noexcept = default;
expression::~expression() = default;

// The parameters used, each once, in order of first appearance: with names a and b, "b + a*b"
// gives 1, 0.
const std::vector<std::size_t>& expression::uses() const {
    return state_->uses;
}

} // namespace mline
