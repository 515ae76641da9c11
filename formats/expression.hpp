// Arithmetic expressions of a stackup file's numeric values: "-(s/2 + w)", "2*h + 35um",
// over named parameters and numbers with a unit, evaluated by muparser.
//
// muparser knows no units: every number of the text, with its unit when it has one, is read
// by the command line's rules (read_quantity: "0.1mm" is the nearest double to 1e-4 m, as a
// value "0.1mm" alone is) and handed to muparser as a variable, so that muparser parses no
// number. A length literal is a length; a number without a unit, or an angle ("70deg", read
// in degrees), is a plain number. Whether a result is a length or a plain number is found by
// evaluating it twice, the second time with every length twice as long: a length doubles, a
// plain number stays, and anything else ("w + 1": a number added to a length) is neither.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mline {

// Whether this build has the expression library (muparser). Without it a value that is an
// expression, and a [parameters] table, are refused with a message that says so.
bool expressions_available();

// The most characters an expression may hold.
inline constexpr std::size_t max_expression_length = 1000;

// What a value is by its dimension: a length (in metres), a plain number, or either (zero).
enum class dimension { length, plain, either, neither };

// A value at the two scales of lengths: at1 as written, at2 with every length doubled.
struct scaled_value {
    double at1 = 0, at2 = 0;
};
dimension dimension_of(const scaled_value& v);

struct expression_error {
    std::string message;
};

// One expression, compiled once; its value at any values of the parameters it names.
// Evaluating is not for several threads at once on one expression (muparser keeps its stack
// in the parser).
class expression {
  public:
    // The text over the names given (the parameters, index = position); an unknown name, a
    // number muparser would not read, an unknown unit or a syntax error is an error.
    static std::variant<expression, expression_error> compile(std::string_view text,
                                                              std::span<const std::string> names);

    expression(expression&&) noexcept;
    expression& operator=(expression&&) noexcept;
    ~expression();

    // The indices of the names it uses, each once, in the order of their first use.
    const std::vector<std::size_t>& uses() const;

    // Its value at both scales, every name's value at both scales given by index.
    scaled_value evaluate(std::span<const scaled_value> values) const;

  private:
    struct state;
    explicit expression(std::unique_ptr<state> s);
    std::unique_ptr<state> state_;
};

// Whether the text is meant as an expression rather than as one number with its unit: it
// names something or holds an operator after its first character.
bool looks_like_expression(std::string_view text);

} // namespace mline
