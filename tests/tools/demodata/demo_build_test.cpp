// The builder as the build runs it: two runs give the same bytes, and a run
// that cannot write stops with a message and a failing exit rather than leave
// a partial folder to be packed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

#include "DemoManifest.h"

namespace {

namespace fs = std::filesystem;

// Every file below folder by its relative name, with its bytes.
std::map<std::string, std::string> Contents(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), folder).string()] =
                std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        }
    return files;
}

// Runs the program on the folder, its error output going to errors.
int RunBuilder(const fs::path &folder, const fs::path &errors)
{
    const std::string command =
        std::string("\"") + OSTELIN_DEMODATA_EXE + "\" \"" + folder.string() + "\" 2>\"" + errors.string() + "\"";
    return std::system(command.c_str());
}

class DemoBuildTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() /
                   ("demodata_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                    std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
    }
    void TearDown() override { fs::remove_all(m_Folder); }
    fs::path m_Folder;
};

TEST_F(DemoBuildTest, TwoRunsWriteIdenticalBytesForEveryManifestRow)
{
    ASSERT_EQ(RunBuilder(m_Folder / "first", m_Folder / "errors.txt"), 0);
    ASSERT_EQ(RunBuilder(m_Folder / "second", m_Folder / "errors.txt"), 0);
    const auto first = Contents(m_Folder / "first"), second = Contents(m_Folder / "second");
    EXPECT_EQ(first.size(), DemoManifest().size());
    ASSERT_EQ(first.size(), second.size());
    for (const auto &[name, bytes] : first) {
        SCOPED_TRACE(name);
        ASSERT_EQ(second.count(name), 1u);
        EXPECT_TRUE(bytes == second.at(name));
    }
}

TEST_F(DemoBuildTest, AFolderThatCannotBeWrittenStopsTheBuildWithAMessage)
{
    // A plain file where the output folder should be.
    const fs::path blocked = m_Folder / "blocked";
    std::ofstream(blocked) << "not a folder";
    EXPECT_NE(RunBuilder(blocked, m_Folder / "errors.txt"), 0);
    std::ifstream log(m_Folder / "errors.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("demodata: " + DemoManifest().front().m_Name), std::string::npos) << text;
}

} // namespace
