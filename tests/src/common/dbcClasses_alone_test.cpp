// Tests that the model's base header stands alone: the object kinds build on it, never the other
// way, so a new kind does not touch the base and the base does not pull in every kind.
#include "src/common/dbcClasses.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace dravik;

namespace {

// Whether T is a complete type at this point of this file (nothing after the includes above
// completes a kind, so the answer cannot change within the file).
template <class T, class = void> struct IsComplete : std::false_type {};
template <class T> struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

} // namespace

TEST(dbcClasses, TheBaseHeaderDefinesNoObjectKind) {
    // The base itself is complete: a kind derives from it.
    EXPECT_TRUE(IsComplete<TDbObj>::value);
    EXPECT_TRUE(IsComplete<TCustomObjs>::value);
    EXPECT_FALSE(IsComplete<TTblData>::value);
    EXPECT_FALSE(IsComplete<TFldData>::value);
    EXPECT_FALSE(IsComplete<TPrcData>::value);
    EXPECT_FALSE(IsComplete<TMemberPrcData>::value);
    EXPECT_FALSE(IsComplete<TViwData>::value);
    EXPECT_FALSE(IsComplete<TTrgData>::value);
    EXPECT_FALSE(IsComplete<TGntData>::value);
}
