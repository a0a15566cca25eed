// The resource table bramble_add_resources assembles into a program: every file's bytes exactly,
// an empty file as an entry of no bytes, and the files after one of an odd length intact.
#include "toolkit/core/backend/resources.h"
#include "toolkit/core/backend_soft/embedded_resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::vector<uint8_t> fileBytes(const char* name)
{
    std::ifstream file(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResources, EachEntryHoldsItsFilesBytesWhateverItsLength)
{
    struct Case
    {
        int32_t id;
        const char* type;
        const char* file;
    };
    // In the order of the table, so that each file follows one of another length.
    const Case cases[] = {
        {1, "BLOB", "three_bytes.bin"}, {2, "PNG", "half_red_2x1.png"}, {3, "BLOB", "empty.bin"},
        {4, "BLOB", "three_bytes.bin"}, {5, "BLOB", "empty.bin"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> expected = fileBytes(c.file);
        const uint8_t* data = nullptr;
        size_t size = 99;
        ASSERT_TRUE(findResource(c.id, c.type, data, size));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected);
    }
}

TEST(EmbeddedResources, TheTableCountsItsEntriesAndEndsInAnEntryOfZeros)
{
    ASSERT_EQ(kEmbeddedResourceCount, 5u);
    const EmbeddedResource& end = kEmbeddedResources[kEmbeddedResourceCount];
    EXPECT_EQ(end.id, 0);
    EXPECT_EQ(end.type, nullptr);
    EXPECT_EQ(end.data, nullptr);
    EXPECT_EQ(end.size, 0u);
}

} // namespace
