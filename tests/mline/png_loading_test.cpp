// PNG rendering loads librsvg and cairo when it is first asked for: the library that cannot
// be loaded is named, and the loaded one renders.
#include <gtest/gtest.h>

#include <string>

#include "plot/png_render.hpp"

namespace {

using namespace mline;

TEST(PngLoading, ALibraryThatCannotBeLoadedIsNamed) {
    const std::string why = shared_library_failure("libmline-absent.so.9");
    // The advice to fall back to SVG stands outside the #ifdef because the message must carry it
    // in both builds, whether or not PNG rendering is built in.
    EXPECT_NE(why.find("write an .svg file"), std::string::npos) << why;
#ifdef MLINE_TEST_PNG
    const std::size_t named = why.find("libmline-absent.so.9");
    EXPECT_NE(named, std::string::npos) << why;
    // Searching from one past the first hit finds a repeated name. Had the name been absent, named
    // + 1 wraps to 0 and this check passes, leaving the previous one to report it.
    EXPECT_EQ(why.find("libmline-absent.so.9", named + 1), std::string::npos) << "once: " << why;
    EXPECT_NE(why.find("cannot be loaded"), std::string::npos) << why;
#else
    EXPECT_NE(why.find("MICROSTRIP_PNG=OFF"), std::string::npos) << why;
#endif
}

#ifdef MLINE_TEST_PNG

unsigned be32(const std::string& s, std::size_t at) {
    unsigned v = 0;
    // Most significant byte first, as PNG stores integers: 00 00 00 3c gives 60. The cast keeps
    // bytes of 0x80 and above from being sign-extended over the bits already gathered.
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

TEST(PngLoading, TheLoadedLibrariesRenderAPictureAtItsScale) {
    EXPECT_EQ(shared_library_failure("librsvg-2.so.2"), "");
    EXPECT_EQ(shared_library_failure("libcairo.so.2"), "");
    ASSERT_TRUE(png_rendering_available()) << png_unavailable_reason();
    std::string error;
    const auto png = render_png("<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                                "<rect width='30' height='20' fill='#000'/></svg>",
                                2, error);
    ASSERT_TRUE(png) << error;
    // be32 reads up to index 23 without a bounds check, so a shorter result must stop the test
    // here.
    ASSERT_GT(png->size(), 24u);
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(be32(*png, 16), 60u); // the IHDR chunk's width and height
    EXPECT_EQ(be32(*png, 20), 40u);
    EXPECT_FALSE(render_png("not a picture", 2, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

#endif

} // namespace
