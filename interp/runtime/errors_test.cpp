// Run-time error texts and panic values, as Go prints them.
#include "interp/runtime/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interp/runtime/heap.h"

namespace go {
namespace {

// Raises errors and checks what reaches the catch block: the exception type, the text and the name
// of the value's Go type. A table covers the Go panics through both error_message and raise, and
// separate tests cover fatal errors and unusual argument lists. The last test forces collections
// between throw and catch, using the destructor of CollectOnUnwind, to show that the panic value
// stays reachable during unwinding.
struct ErrorCase {
    ErrorCode code;
    std::initializer_list<ErrorArg> args;
    const char* message;  // Error() text of the panic value
    const char* type;     // Go's %T of the value
};

TEST(RuntimeErrors, MessagesAndTypesMatchGo) {
    // Each args list refers to an array of ErrorArg that lives as long as cases, because the rows
    // are brace-initialised in place. An ErrorCase copied to somewhere that outlives this function
    // would refer to dead elements.
    const ErrorCase cases[] = {
        {ErrorCode::IndexOutOfRange, {5, 3}, "runtime error: index out of range [5] with length 3",
         "runtime.boundsError"},
        {ErrorCode::IndexNegative, {-1}, "runtime error: index out of range [-1]", "runtime.boundsError"},
        {ErrorCode::SliceAcap, {5, 3}, "runtime error: slice bounds out of range [:5] with capacity 3",
         "runtime.boundsError"},
        {ErrorCode::SliceB, {5, 3}, "runtime error: slice bounds out of range [5:3]", "runtime.boundsError"},
        {ErrorCode::Slice3Acap, {5, 3}, "runtime error: slice bounds out of range [::5] with capacity 3",
         "runtime.boundsError"},
        {ErrorCode::Slice3B, {2, 1}, "runtime error: slice bounds out of range [:2:1]", "runtime.boundsError"},
        {ErrorCode::Slice3C, {2, 1}, "runtime error: slice bounds out of range [2:1:]", "runtime.boundsError"},
        {ErrorCode::SliceBNegative, {-1}, "runtime error: slice bounds out of range [-1:]",
         "runtime.boundsError"},
        {ErrorCode::ConvertSliceToArray, {3, 4},
         "runtime error: cannot convert slice with length 3 to array or pointer to array with length 4",
         "runtime.boundsError"},
        {ErrorCode::DivideByZero, {}, "runtime error: integer divide by zero", "runtime.errorString"},
        {ErrorCode::NilDereference, {}, "runtime error: invalid memory address or nil pointer dereference",
         "runtime.errorString"},
        {ErrorCode::NilMapAssign, {}, "assignment to entry in nil map", "runtime.plainError"},
        {ErrorCode::CloseOfNil, {}, "close of nil channel", "runtime.plainError"},
        {ErrorCode::SendOnClosed, {}, "send on closed channel", "runtime.plainError"},
        {ErrorCode::MakeChanSize, {}, "makechan: size out of range", "runtime.plainError"},
        {ErrorCode::MakeSliceCap, {}, "runtime error: makeslice: cap out of range", "runtime.errorString"},
        {ErrorCode::UncomparableCompare, {"[]int"}, "runtime error: comparing uncomparable type []int",
         "runtime.errorString"},
        {ErrorCode::UnhashableHash, {"map[int]int"}, "runtime error: hash of unhashable type map[int]int",
         "runtime.errorString"},
        {ErrorCode::AssertWrongType, {"interface {}", "string", "int"},
         "interface conversion: interface {} is string, not int", "*runtime.TypeAssertionError"},
        {ErrorCode::AssertNil, {"interface {}", "int"}, "interface conversion: interface {} is nil, not int",
         "*runtime.TypeAssertionError"},
        {ErrorCode::AssertMissingMethod, {"string", "fmt.Stringer", "String"},
         "interface conversion: string is not fmt.Stringer: missing method String",
         "*runtime.TypeAssertionError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The text is checked twice, here straight from error_message and below as read back out
        // of the raised value, so a mistake in boxing shows up apart from one in formatting.
        EXPECT_EQ(error_message(c.code, c.args), c.message);
        try {
            raise(c.code, c.args);
            ADD_FAILURE() << "raise returned";
        } catch (const Panic& p) {
            // ASSERT rather than EXPECT, because the next line dereferences the type.
            ASSERT_NE(p.value.type, nullptr);
            EXPECT_STREQ(p.value.type->name, c.type);
            std::string text;
            ASSERT_TRUE(runtime_error_text(p.value, &text));
            EXPECT_EQ(text, c.message);
        }
    }
}

TEST(RuntimeErrors, FatalErrorsAreNotPanics) {
    try {
        raise(ErrorCode::ConcurrentMapWrites);
        ADD_FAILURE() << "raise returned";
    } catch (const Panic&) {
        ADD_FAILURE() << "a fatal error must not be recoverable";
    } catch (const Fatal& f) {
        // The message has no prefix: raise passes the result of format_error to Fatal, not that of
        // error_message.
        EXPECT_EQ(f.message, "concurrent map writes");
    }
    EXPECT_EQ(format_error(ErrorCode::Deadlock), "all goroutines are asleep - deadlock!");
}

TEST(RuntimeErrors, UnsignedAndMissingArguments) {
    // The first argument is 2^64-1, which a signed conversion would print as -1. The second is a
    // plain int, so one list mixes both tags.
    EXPECT_EQ(format_error(ErrorCode::IndexOutOfRange, {18446744073709551615ULL, 3}),
              "index out of range [18446744073709551615] with length 3");
    // The format has two placeholders but gets one argument, so the second keeps its letter after
    // the %! mark.
    EXPECT_EQ(format_error(ErrorCode::IndexOutOfRange, {1}), "index out of range [1] with length %!d");
    std::string text;
    // An empty interface has a null type, which matches none of the error descriptors.
    EXPECT_FALSE(runtime_error_text(Interface{}, &text));
}

// Collects and reuses memory while a panic unwinds: the value must survive
// although the exception object itself is not scanned by the collector.
struct CollectOnUnwind {
    // Runs while the exception is in flight. Each round collects and then fills 20000 blocks of 48
    // bytes with 'x', so if the panic's text had been freed, its memory would probably be reused
    // and the final comparison would see the damage. Nothing here may throw, since an exception
    // leaving a destructor ends the program.
    ~CollectOnUnwind() {
        for (int round = 0; round < 3; ++round) {
            collect();
            for (int i = 0; i < 20000; ++i) std::memset(alloc(48), 'x', 48);
        }
    }
};

// Being kept out of line gives the raise a stack frame of its own, separate from the loop that
// catches the panic.
[[gnu::noinline]] void raise_with_collection(int i) {
    // Must be constructed before the raise so that unwinding destroys it. By then the Panic
    // constructor has already stored the value in the per-thread root.
    CollectOnUnwind c;
    raise(ErrorCode::IndexOutOfRange, {i, 3});
}

TEST(RuntimeErrors, PanicValueSurvivesCollectionDuringUnwinding) {
    // The index runs from 10 to 29 and differs in each pass, so a text left over from the previous
    // panic would not match.
    for (int i = 0; i < 20; ++i) {
        try {
            raise_with_collection(i + 10);
        } catch (const Panic& p) {
            std::string text;
            ASSERT_TRUE(runtime_error_text(p.value, &text));
            EXPECT_EQ(text, "runtime error: index out of range [" + std::to_string(i + 10) + "] with length 3");
        }
    }
}

}  // namespace
}  // namespace go
