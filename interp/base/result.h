// Result<T> and Status: how expected failures travel in C++ code, in every
// layer of the interpreter and in the job runner and toolbox above it.
//
//   goi::Result<int> parse(std::string_view s);
//   goi::Status run() {
//       int n = GOI_TRY(parse("42"));   // returns the error to our caller
//       ...
//       return {};                       // success
//   }
//
// A Go panic is not a Result (it unwinds goroutine frames in the VM), and an
// internal bug aborts; a Result is for failures the caller is meant to handle.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace goi {

// The error half of a Result: a message in the fixed wording users see.
class Error {
public:
    explicit Error(std::string message) : m_message(std::move(message)) {}
    const std::string& message() const { return m_message; }

private:
    std::string m_message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_v); }
    const T& value() const& { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const Error& error() const { return std::get<1>(m_v); }

private:
    std::variant<T, Error> m_v;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    void value() const {}
    const Error& error() const { return m_error; }

private:
    Error m_error{""};
    bool m_failed = false;
};

using Status = Result<void>;

}  // namespace goi

// Evaluates expr (a Result); on failure returns its error from the enclosing
// function, otherwise yields the value.
#define GOI_TRY(expr)                                \
    ({                                               \
        auto goi_try_result_ = (expr);               \
        if (!goi_try_result_.ok())                   \
            return goi::Error(goi_try_result_.error()); \
        std::move(goi_try_result_).value();          \
    })

// For a Result that cannot fail unless there is a bug: aborts with the message.
#define GOI_MUST(expr)                                                              \
    ({                                                                              \
        auto goi_must_result_ = (expr);                                             \
        if (!goi_must_result_.ok()) {                                               \
            std::fprintf(stderr, "internal error: %s\n",                            \
                         goi_must_result_.error().message().c_str());               \
            std::abort();                                                           \
        }                                                                           \
        std::move(goi_must_result_).value();                                        \
    })
