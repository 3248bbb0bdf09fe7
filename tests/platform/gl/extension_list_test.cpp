#include "gl/extension_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The names a reader finds by splitting at spaces, in order.
std::vector<std::string> namesOf(const std::string& list) {
    std::istringstream in(list);
    std::vector<std::string> names;
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

struct Join {
    const char* name;
    const char* list; // as a driver gives it
    std::vector<std::string> expected;
};

void PrintTo(const Join& join, std::ostream* out) {
    *out << join.name;
}

class ExtensionListJoin : public testing::TestWithParam<Join> {};

// The driver's own string is kept as it is, and the added name stands on its own.
TEST_P(ExtensionListJoin, AddsTheNameAsAWordOfItsOwn) {
    const std::string joined = layer::extensionListWith(GetParam().list, "WGL_EXT_swap_control");
    EXPECT_EQ(joined.compare(0, std::string(GetParam().list).size(), GetParam().list), 0) << joined;
    EXPECT_EQ(namesOf(joined), GetParam().expected) << '"' << joined << '"';
    // Single spaces between the names, as readers that split at each space expect.
    EXPECT_EQ(joined.find("  "), std::string::npos) << '"' << joined << '"';
    EXPECT_NE(joined.front(), ' ') << '"' << joined << '"';
}

INSTANTIATE_TEST_SUITE_P(
    DriverStrings, ExtensionListJoin,
    testing::Values(
        // Mesa ends its list with a space.
        Join{"trailingSpace",
             "GL_ARB_multitexture GL_EXT_bgra ",
             {"GL_ARB_multitexture", "GL_EXT_bgra", "WGL_EXT_swap_control"}},
        Join{"noTrailingSpace",
             "GL_ARB_multitexture GL_EXT_bgra",
             {"GL_ARB_multitexture", "GL_EXT_bgra", "WGL_EXT_swap_control"}},
        Join{"oneName", "GL_EXT_bgra", {"GL_EXT_bgra", "WGL_EXT_swap_control"}},
        Join{"empty", "", {"WGL_EXT_swap_control"}},
        // Already there: nothing is added.
        Join{"alreadyLast",
             "GL_EXT_bgra WGL_EXT_swap_control",
             {"GL_EXT_bgra", "WGL_EXT_swap_control"}},
        Join{"alreadyFirst",
             "WGL_EXT_swap_control GL_EXT_bgra",
             {"WGL_EXT_swap_control", "GL_EXT_bgra"}},
        // A longer name that starts with it is another extension.
        Join{"onlyALongerName",
             "WGL_EXT_swap_control_tear",
             {"WGL_EXT_swap_control_tear", "WGL_EXT_swap_control"}}),
    [](const testing::TestParamInfo<Join>& join) { return std::string(join.param.name); });

struct Lookup {
    const char* list;
    bool named;
};

void PrintTo(const Lookup& lookup, std::ostream* out) {
    *out << '"' << (lookup.list ? lookup.list : "(null)") << '"';
}

class ExtensionListNames : public testing::TestWithParam<Lookup> {};

TEST_P(ExtensionListNames, FindsWholeNamesOnly) {
    EXPECT_EQ(layer::extensionListNames(GetParam().list, "GLX_EXT_swap_control"), GetParam().named)
        << (GetParam().list ? GetParam().list : "(null)");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ExtensionListNames,
    testing::Values(Lookup{nullptr, false}, Lookup{"", false}, Lookup{"GLX_EXT_swap_control", true},
                    Lookup{"GLX_ARB_create_context GLX_EXT_swap_control ", true},
                    Lookup{"GLX_EXT_swap_control_tear", false},
                    Lookup{"XGLX_EXT_swap_control", false},
                    Lookup{"GLX_EXT_swap_control_tear GLX_EXT_swap_control", true}));

} // namespace
