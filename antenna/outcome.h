#pragma once
// The one error style of antenna/ and cli/: a function that can fail returns an Outcome, which
// holds its value or the reason there is none (by default a message that names the input and
// what was expected). It mirrors the library's Result<T>, whose error is the library's own.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kalm::antenna {

template <class E>
struct Failure {
    E reason;
};

template <class E>
Failure<std::decay_t<E>> failure(E&& reason) {
    return {std::forward<E>(reason)};
}

template <class T, class E = std::string>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {} // NOLINT: implicit
    Outcome(Failure<E> failure)                                            // NOLINT: implicit
        : state_(std::in_place_index<1>, std::move(failure.reason)) {}

    explicit operator bool() const { return state_.index() == 0; }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// Success without a value, or the reason for the failure.
template <class E>
class [[nodiscard]] Outcome<void, E> {
public:
    Outcome() = default;
    Outcome(Failure<E> failure) : error_(std::move(failure.reason)) {} // NOLINT: implicit

    explicit operator bool() const { return !error_.has_value(); }
    const E& error() const { return *error_; }

private:
    std::optional<E> error_;
};

} // namespace kalm::antenna
