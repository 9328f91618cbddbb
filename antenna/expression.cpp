/*
 * Evaluates an expression by recursive descent, computing each value as it is parsed, without
 * building a tree. evaluate starts Parser::whole, and control goes down through expression, term,
 * unary, power and primary, each level binding tighter than the one before. They share the cursor
 * at_, which moves forward as text is consumed and also gives the place of a problem. A failure is
 * passed up at once, and depth is handed down so that nesting stays bounded.
 */
#include "antenna/expression.h"

#include "antenna/design_text.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <numbers>

namespace kalm::antenna {
namespace {

using Result = Outcome<long double, ExpressionProblem>;

// Radians in one degree: multiplied in before SIN, COS and TAN, divided out after ATN, so ATN(1)
// gives 45.
constexpr long double degree = std::numbers::pi_v<long double> / 180;

// The names are in upper case because they are compared with symbolKey's result. INT cuts towards
// zero: INT(-2.7) is -2.
struct Function {
    std::string_view name;
    long double (*apply)(long double);
};

// The front end's functions; the angles are in degrees.
constexpr std::array functions{
    Function{"SQR", [](long double x) { return std::sqrt(x); }},
    Function{"SQRT", [](long double x) { return std::sqrt(x); }},
    Function{"SIN", [](long double x) { return std::sin(x * degree); }},
    Function{"COS", [](long double x) { return std::cos(x * degree); }},
    Function{"TAN", [](long double x) { return std::tan(x * degree); }},
    Function{"ATN", [](long double x) { return std::atan(x) / degree; }},
    Function{"ABS", [](long double x) { return std::fabs(x); }},
    Function{"EXP", [](long double x) { return std::exp(x); }},
    Function{"LOG", [](long double x) { return std::log(x); }},
    Function{"LOG10", [](long double x) { return std::log10(x); }},
    Function{"INT", [](long double x) { return std::trunc(x); }},
};

// The factor that turns a number with this unit into metres; the name is in upper case, as
// symbolKey gives it.
struct Unit {
    std::string_view name;
    long double metres;
};

constexpr std::array units{
    Unit{"MM", 0.001L},  Unit{"CM", 0.01L},   Unit{"M", 1.0L},
    Unit{"IN", 0.0254L}, Unit{"FT", 0.3048L},
};

// Deeper nesting than any deck needs is refused, so no input can exhaust the stack.
constexpr int maxDepth = 100;

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

class Parser {
public:
    // Both the text and the symbols are referred to, not copied, so they must outlive the parser.
    Parser(std::string_view text, const Symbols& symbols) : text_(text), symbols_(symbols) {}

    Result whole() {
        Result value = expression(0);
        if (!value) {
            return value;
        }
        skipBlanks();
        // Text left over after a complete expression is refused: "2 3" evaluates 2, then fails at
        // the 3.
        if (at_ < text_.size()) {
            return fail(fmt::format("unexpected \"{}\"", text_.substr(at_, 1)));
        }
        return value;
    }

private:
    std::string_view text_;
    const Symbols& symbols_;
    std::size_t at_ = 0;

    // Reports the cursor's present place, so a caller that has already read past the mistake must
    // move at_ back first.
    Result fail(std::string message) const {
        return failure(ExpressionProblem{static_cast<int>(at_), std::move(message)});
    }

    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    // Blanks are skipped even when c is not found, which is harmless because they mean nothing
    // between tokens.
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // Works from left to right: 10-4-3 is 6, then 3. Parentheses, function arguments, signs and
    // exponents raise the depth, but a long chain of sums does not.
    Result expression(int depth) {
        if (depth > maxDepth) {
            return fail("the expression is nested too deeply");
        }
        Result left = term(depth);
        while (left) {
            if (take('+')) {
                Result right = term(depth);
                if (!right) {
                    return right;
                }
                *left += *right;
            } else if (take('-')) {
                Result right = term(depth);
                if (!right) {
                    return right;
                }
                *left -= *right;
            } else {
                break;
            }
        }
        return left;
    }

    Result term(int depth) {
        Result left = unary(depth);
        while (left) {
            if (take('*')) {
                Result right = unary(depth);
                if (!right) {
                    return right;
                }
                *left *= *right;
            } else if (take('/')) {
                // The place just after the slash. By the time the divisor is known to be zero the
                // cursor is past it, so it is put back: "1/0" is reported at offset 2.
                const std::size_t place = at_;
                Result right = unary(depth);
                if (!right) {
                    return right;
                }
                if (*right == 0) {
                    at_ = place;
                    return fail("division by zero");
                }
                *left /= *right;
            } else {
                break;
            }
        }
        return left;
    }

    // Signs are taken before the power, so -2^2 is -4. Each sign adds a level, which bounds a long
    // run of them too.
    Result unary(int depth) {
        if (depth > maxDepth) {
            return fail("the expression is nested too deeply");
        }
        if (take('-')) {
            Result value = unary(depth + 1);
            if (value) {
                *value = -*value;
            }
            return value;
        }
        if (take('+')) {
            return unary(depth + 1);
        }
        return power(depth);
    }

    Result power(int depth) {
        Result base = primary(depth);
        if (base && take('^')) {
            // Reading the exponent through unary allows a sign and makes powers group from the
            // right: 2^-1 is 0.5 and 2^3^2 is 2^9, or 512.
            Result exponent = unary(depth + 1);
            if (!exponent) {
                return exponent;
            }
            *base = std::pow(*base, *exponent);
        }
        return base;
    }

    Result primary(int depth) {
        skipBlanks();
        if (at_ >= text_.size()) {
            return fail("the expression ends where a number, name or ( was expected");
        }
        const char c = text_[at_];
        if (take('(')) {
            Result inner = expression(depth + 1);
            if (inner && !take(')')) {
                return fail("expected )");
            }
            return inner;
        }
        if (isDigit(c) || c == '.') {
            return number();
        }
        if (isLetter(c)) {
            return named(depth);
        }
        return fail(fmt::format("unexpected \"{}\" where a number, name or ( was expected",
                                text_.substr(at_, 1)));
    }

    std::string_view word() {
        const std::size_t start = at_;
        while (at_ < text_.size() && (isLetter(text_[at_]) || isDigit(text_[at_]))) {
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }

    // 12, 1.5, .5, 2e-3, then an optional unit: 6.35mm
    Result number() {
        const std::size_t start = at_;
        // Takes every digit and point in a row, so "1.2.3" is refused whole by plainNumber instead
        // of being split after 1.2.
        while (at_ < text_.size() && (isDigit(text_[at_]) || text_[at_] == '.')) {
            ++at_;
        }
        if (at_ + 1 < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            std::size_t exponent = at_ + 1;
            if (text_[exponent] == '+' || text_[exponent] == '-') {
                ++exponent;
            }
            // An e counts as an exponent only when a digit follows, perhaps after a sign.
            // Otherwise the cursor stays on it and it is read as the start of a unit: 2e3 is 2000,
            // but 2em has the unknown unit "em".
            if (exponent < text_.size() && isDigit(text_[exponent])) {
                at_ = exponent;
                while (at_ < text_.size() && isDigit(text_[at_])) {
                    ++at_;
                }
            }
        }
        const auto value = plainNumber(text_.substr(start, at_ - start));
        if (!value) {
            const std::string_view digits = text_.substr(start, at_ - start);
            at_ = start;
            return fail(fmt::format("\"{}\" is not a number", digits));
        }
        // A unit must touch its number: 6.35mm gives 0.00635, while in "5 mm" the m is left over
        // and refused.
        if (at_ < text_.size() && isLetter(text_[at_])) {
            const std::size_t unitStart = at_;
            const std::string key = symbolKey(word());
            for (const Unit& unit : units) {
                if (key == unit.name) {
                    return *value * unit.metres;
                }
            }
            at_ = unitStart;
            // symbolKey keeps the length of the word, so key.size() cuts out the unit as it was
            // written.
            return fail(fmt::format("unknown unit \"{}\" (expected mm, cm, m, in or ft)",
                                    text_.substr(unitStart, key.size())));
        }
        return *value;
    }

    Result named(int depth) {
        const std::size_t start = at_;
        const std::string key = symbolKey(word());
        skipBlanks();
        // An opening parenthesis, even after blanks, makes the name a function. Without one it is
        // looked up as a symbol, so a symbol may share a function's name.
        if (at_ < text_.size() && text_[at_] == '(') {
            for (const Function& function : functions) {
                if (key == function.name) {
                    ++at_;
                    Result argument = expression(depth + 1);
                    if (argument && !take(')')) {
                        return fail("expected )");
                    }
                    if (argument) {
                        *argument = function.apply(*argument);
                    }
                    return argument;
                }
            }
            at_ = start;
            return fail(fmt::format("unknown function {}", key));
        }
        // Tested before the table, so a symbol called PI cannot replace the constant.
        if (key == "PI") {
            return std::numbers::pi_v<long double>;
        }
        const auto found = symbols_.find(key);
        if (found == symbols_.end()) {
            at_ = start;
            return fail(fmt::format("unknown symbol {}", key));
        }
        return found->second;
    }
};

} // namespace

Outcome<long double, ExpressionProblem> evaluate(std::string_view text, const Symbols& symbols) {
    Result value = Parser(text, symbols).whole();
    // Catches what the steps let through, such as SQR(-1), LOG(0) or an overflow. The place where
    // it arose is no longer known, so the offset is 0.
    if (value && !std::isfinite(*value)) {
        return failure(ExpressionProblem{0, "the value is not a finite number"});
    }
    return value;
}

std::string symbolKey(std::string_view name) {
    if (name.empty() || !isLetter(name.front())) {
        return {};
    }
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        if (!isLetter(c) && !isDigit(c)) {
            return {};
        }
        // Changes letters one for one: "Boom_2" becomes BOOM_2. Symbols must be stored under such
        // keys, or named will not find them.
        key += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return key;
}

} // namespace kalm::antenna
