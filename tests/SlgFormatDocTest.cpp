// The example documents of the SLG format page read without a caution, so the page stays true.
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "model/Utility.h"

namespace {

class SlgFormatDocTest : public test::SongTest {};

TEST_F(SlgFormatDocTest, EveryExampleDocumentReadsWithoutACaution) {
    std::ifstream in(std::string(KADENZO_DOCS) + "/slg-format.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/slg-format.md";
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    int examples = 0;
    for (size_t start = page.find("```slg\n"); start != std::string::npos;
         start = page.find("```slg\n", start)) {
        start += 7;
        const size_t end = page.find("```", start);
        ASSERT_NE(end, std::string::npos);
        const std::string document = page.substr(start, end - start);
        SCOPED_TRACE(document);
        Messages().clear();
        EXPECT_TRUE(ReadBytes(document, "example.slg"));
        EXPECT_TRUE(Messages().empty()) << Messages().front().message;
        ++examples;
        // Written again and read again, it is the same song.
        WriteOptions options;
        options.format = gMThd->Format == 0 ? 0 : 1;
        options.fileType = WriteOptions::FileType::SLG;
        ASSERT_TRUE(Prepare(options));
        const std::string written = SLGText();
        ASSERT_TRUE(ReadBytes(written, "example.slg"));
        EXPECT_TRUE(Messages().empty());
        ASSERT_TRUE(Prepare(options));
        EXPECT_EQ(SLGText(), written);
    }
    EXPECT_GE(examples, 3);
}

}  // namespace
