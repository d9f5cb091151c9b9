#pragma once

#include <optional>
#include <utility>
#include <variant>

// The one shape of a result that can fail, in every library: a CResult is true on
// success and holds the value; false, it holds the failure value that says why (the
// module's own code and detail). Only the front ends turn failures into messages.
//
//     CResult<CImage, CImageFailure> LoadImage(...);
//     if (auto image = LoadImage(...)) Use(*image); else Report(image.Error());
//
// A function returns a failure by `return Failure(error);`.
template <typename E> struct Failure {
    // A constructor rather than an aggregate: clang before 16 cannot initialise an
    // aggregate from parentheses, and `Failure(error)` must build with it.
    explicit Failure(E failure) : error(std::move(failure)) {}
    E error;
};
template <typename E> Failure(E) -> Failure<E>;

template <typename T, typename E> class [[nodiscard]] CResult {
public:
    CResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    CResult(Failure<E> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    explicit operator bool() const { return m_state.index() == 0; }
    bool HasValue() const { return m_state.index() == 0; }

    T& Value() & { return std::get<0>(m_state); }
    const T& Value() const& { return std::get<0>(m_state); }
    T&& Value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    const E& Error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

// A result with no value: success, or the failure that says why.
template <typename E> class [[nodiscard]] CResult<void, E> {
public:
    CResult() = default;
    CResult(Failure<E> failure) : m_error(std::move(failure.error)) {}

    explicit operator bool() const { return !m_error; }
    bool HasValue() const { return !m_error; }
    const E& Error() const { return *m_error; }

private:
    std::optional<E> m_error;
};
